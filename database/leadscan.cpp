// The skip of the tree-file look-up: findLeadPlace tests sixteen (with AVX2
// thirty-two) positions at once, the same tests in every lane, where the processor has vector instructions,
// and falls back to the plain byte loop elsewhere; both give the same answer.
#include "database/leadscan.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#define VOK_LEADSCAN_VECTOR 1
#endif

namespace {

// Whether a byte may end the component before the place: the separator, or a
// line end (a CR may stand for one, as the readers drop it).
inline bool before(unsigned char c) { return c == '/' || c == '\n' || c == '\r'; }

// Bytes the readers treat apart, or that may change what a name begins
// with: those above 0x7F, and the controls below 0x0E (NUL, CR among them).
inline bool apart(unsigned char c) { return c >= 0x80 || c < 0x0E; }

inline bool among(unsigned char c, const unsigned char* bytes, int count) {
  for (int k = 0; k < count; ++k)
    if (c == bytes[k]) return true;
  return false;
}

// The test of one position whose previous byte is prev.
inline bool place(const unsigned char* b, size_t i, unsigned char prev, const LeadBytes& lead) {
  if (!before(prev)) return false;
  if (apart(b[i]) || apart(b[i + 1])) return true;
  if (!among(b[i], lead.bytes, lead.count)) return false;
  return lead.secondCount < 0 || among(b[i + 1], lead.second, lead.secondCount) || apart(b[i + 2]);
}

#if defined(VOK_LEADSCAN_VECTOR)
// One vector step: the mask of the places among the 16 positions from p.
inline unsigned stepMask16(const unsigned char* p, const __m128i* first, int firstCount,
                           const __m128i* second, int secondCount) {
  const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
  const __m128i sep = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(prev, _mm_set1_epi8('/')), _mm_cmpeq_epi8(prev, _mm_set1_epi8('\n'))),
      _mm_cmpeq_epi8(prev, _mm_set1_epi8('\r')));
  if (_mm_movemask_epi8(sep) == 0) return 0;
  const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  // Signed: the bytes above 0x7F are negative, so one compare finds them and the low controls.
  const __m128i limit = _mm_set1_epi8(0x0E);
  const __m128i apart = _mm_or_si128(_mm_cmplt_epi8(cur, limit), _mm_cmplt_epi8(next, limit));
  __m128i lead = _mm_setzero_si128();
  for (int k = 0; k < firstCount; ++k) lead = _mm_or_si128(lead, _mm_cmpeq_epi8(cur, first[k]));
  if (secondCount >= 0) {
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    __m128i follow = _mm_cmplt_epi8(after, limit);
    for (int k = 0; k < secondCount; ++k) follow = _mm_or_si128(follow, _mm_cmpeq_epi8(next, second[k]));
    lead = _mm_and_si128(lead, follow);
  }
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(sep, _mm_or_si128(apart, lead))));
}

__attribute__((target("avx2"))) inline unsigned stepMask32(const unsigned char* p, const __m256i* first,
                                                           int firstCount, const __m256i* second,
                                                           int secondCount) {
  const __m256i prev = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
  const __m256i cur = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  const __m256i sep = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(prev, _mm256_set1_epi8('/')),
                                                      _mm256_cmpeq_epi8(prev, _mm256_set1_epi8('\n'))),
                                      _mm256_cmpeq_epi8(prev, _mm256_set1_epi8('\r')));
  const __m256i limit = _mm256_set1_epi8(0x0E);
  const __m256i apart = _mm256_or_si256(_mm256_cmpgt_epi8(limit, cur), _mm256_cmpgt_epi8(limit, next));
  __m256i lead = _mm256_setzero_si256();
  for (int k = 0; k < firstCount; ++k) lead = _mm256_or_si256(lead, _mm256_cmpeq_epi8(cur, first[k]));
  if (secondCount >= 0) {
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
    __m256i follow = _mm256_cmpgt_epi8(limit, after);
    for (int k = 0; k < secondCount; ++k)
      follow = _mm256_or_si256(follow, _mm256_cmpeq_epi8(next, second[k]));
    lead = _mm256_and_si256(lead, follow);
  }
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(sep, _mm256_or_si256(apart, lead))));
}

// The vector loop from position i (> 0) on; end when no place lies before end.
__attribute__((target("avx2"))) size_t scan32(const unsigned char* b, size_t i, size_t end,
                                              const LeadBytes& lead) {
  __m256i first[4], second[4];
  for (int k = 0; k < lead.count; ++k) first[k] = _mm256_set1_epi8(static_cast<char>(lead.bytes[k]));
  for (int k = 0; k < lead.secondCount; ++k) second[k] = _mm256_set1_epi8(static_cast<char>(lead.second[k]));
  for (; i < end; i += 32) {
    const unsigned mask = stepMask32(b + i, first, lead.count, second, lead.secondCount);
    if (mask != 0) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      return at < end ? at : end;
    }
  }
  return end;
}

size_t scan16(const unsigned char* b, size_t i, size_t end, const LeadBytes& lead) {
  __m128i first[4], second[4];
  for (int k = 0; k < lead.count; ++k) first[k] = _mm_set1_epi8(static_cast<char>(lead.bytes[k]));
  for (int k = 0; k < lead.secondCount; ++k) second[k] = _mm_set1_epi8(static_cast<char>(lead.second[k]));
  for (; i < end; i += 16) {
    const unsigned mask = stepMask16(b + i, first, lead.count, second, lead.secondCount);
    if (mask != 0) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      return at < end ? at : end;
    }
  }
  return end;
}

bool hasAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

}  // namespace

size_t findLeadPlacePlain(const unsigned char* b, size_t from, size_t end, const LeadBytes& lead) {
  for (size_t i = from; i < end; ++i) {
    if (place(b, i, i == from ? '\n' : b[i - 1], lead)) return i;
  }
  return end;
}

size_t findLeadPlace(const unsigned char* b, size_t from, size_t end, const LeadBytes& lead) {
  if (from >= end) return end;
  if (place(b, from, '\n', lead)) return from;
#if defined(VOK_LEADSCAN_VECTOR)
  // Positions at or beyond end are read (the caller leaves room) but never given.
  return hasAvx2() ? scan32(b, from + 1, end, lead) : scan16(b, from + 1, end, lead);
#else
  for (size_t i = from + 1; i < end; ++i)
    if (place(b, i, b[i - 1], lead)) return i;
  return end;
#endif
}
