// The skip of the tree-file look-up: findLeadPlace tests sixteen (with AVX2
// thirty-two) positions at once, the same tests in every lane, where the processor has vector instructions,
// and falls back to the plain byte loop elsewhere; both give the same answer.
#include "database/leadscan.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#define VOK_LEADSCAN_VECTOR 1
#endif

namespace {

// Whether a byte may end the component before the place: the separator, or a
// line end (a CR may stand for one, as the readers drop it).
inline bool before(unsigned char c) { return c == '/' || c == '\n' || c == '\r'; }

// Bytes the readers treat apart, or that may change what a name begins
// with: the controls below 0x0E (NUL, CR among them), and those above 0x7F
// unless the lead set says none of them can matter.
inline bool apart(unsigned char c, const LeadBytes& lead) {
  return c < 0x0E || (c >= 0x80 && lead.highApart);
}

inline bool among(unsigned char c, const unsigned char* bytes, int count) {
  for (int k = 0; k < count; ++k)
    if (c == bytes[k]) return true;
  return false;
}

// The code point of the well-formed two- or three-byte UTF-8 character at
// b[j], or -1.
inline int bmpCharAt(const unsigned char* b, size_t j) {
  const unsigned c = b[j];
  const unsigned c1 = b[j + 1];
  if ((c1 & 0xC0) != 0x80) return -1;
  if ((c & 0xE0) == 0xC0) return c < 0xC2 ? -1 : static_cast<int>(((c & 0x1F) << 6) | (c1 & 0x3F));
  if ((c & 0xF0) != 0xE0 || (b[j + 2] & 0xC0) != 0x80) return -1;
  if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return -1;  // too long a form, or a surrogate
  return static_cast<int>(((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (b[j + 2] & 0x3F));
}

// Whether the character at b[j] settles the one before it (see LeadBytes::settling).
inline bool settles(const unsigned char* b, size_t j, const LeadBytes& lead) {
  const unsigned c = b[j];
  if (c < 0x80) return c >= 0x0E || c == '\n';
  if (!lead.highApart) return true;
  if (lead.settling == nullptr) return false;
  const int cp = bmpCharAt(b, j);
  return cp >= 0 && ((lead.settling[cp >> 6] >> (cp & 63)) & 1) != 0;
}

// The quiet test at b[i] but for the block's answer: the block of the
// character at b[i] when that answer decides, -1 when position i is not
// quiet whatever it is, -2 when it is quiet whatever it is.
inline int quietBlockAt(const unsigned char* b, size_t i, const LeadBytes& lead) {
  const unsigned c = b[i];
  if (c < 0x80) {
    const bool quiet = c >= 0x0E && b[i + 1] >= 0x80 &&
                       !among(static_cast<unsigned char>(c), lead.bytes, lead.count) &&
                       settles(b, i + 1, lead);
    return quiet ? -2 : -1;
  }
  if (c < 0xC0 || lead.quietBlock == nullptr) return -1;
  const int cp = bmpCharAt(b, i);
  if (cp < 0 || !settles(b, i + (cp < 0x800 ? 2 : 3), lead)) return -1;
  return cp >> 6;
}

// Whether position i begins a character that cannot begin a candidate's
// component: one of a block lead's quietBlock rules out, or an ASCII byte
// that is none of its bytes, each followed by a character that settles it.
inline bool quiet(const unsigned char* b, size_t i, const LeadBytes& lead) {
  const int block = quietBlockAt(b, i, lead);
  return block == -2 || (block >= 0 && lead.quietBlock(lead.context, static_cast<unsigned>(block)));
}

// The test of one position after a separator that does not begin a quiet character.
inline bool placeAfterSeparator(const unsigned char* b, size_t i, const LeadBytes& lead) {
  if (apart(b[i], lead) || apart(b[i + 1], lead)) return true;
  if (!among(b[i], lead.bytes, lead.count)) return false;
  return lead.secondCount < 0 || among(b[i + 1], lead.second, lead.secondCount) || apart(b[i + 2], lead);
}

// The test of one position whose previous byte is prev.
inline bool place(const unsigned char* b, size_t i, unsigned char prev, const LeadBytes& lead) {
  return before(prev) && !quiet(b, i, lead) && placeAfterSeparator(b, i, lead);
}

#if defined(VOK_LEADSCAN_VECTOR)
// Whether a and b are one ASCII letter in its two cases.
bool casePair(unsigned char a, unsigned char b) {
  const unsigned char lower = a | 0x20;
  return (a ^ b) == 0x20 && lower >= 'a' && lower <= 'z';
}

// The lead set in the form the vector steps take.
LeadLanes lanesOf(const LeadBytes& lead) {
  LeadLanes l{};
  for (int k = 0; k < lead.count && k < 4; ++k) l.first[k] = static_cast<char>(lead.bytes[k]);
  for (int k = 0; k < lead.secondCount && k < 4; ++k) l.second[k] = static_cast<char>(lead.second[k]);
  l.anySecond = lead.secondCount < 0 ? static_cast<char>(0xFF) : 0;
  if (lead.count == 2 && casePair(lead.bytes[0], lead.bytes[1]) && lead.secondCount == 2 &&
      casePair(lead.second[0], lead.second[1])) {
    l.firstFolded = static_cast<char>(lead.bytes[0] | 0x20);
    l.secondFolded = static_cast<char>(lead.second[0] | 0x20);
  }
  l.highApart = lead.highApart;
  return l;
}

// The lanes whose byte is treated apart: signed, the bytes above 0x7F are
// negative, so one compare finds them and the low controls; without
// kHighApart they are taken out again.
template <bool kHighApart>
__attribute__((target("avx2"))) inline __m256i apart32(__m256i x) {
  const __m256i low = _mm256_cmpgt_epi8(_mm256_set1_epi8(0x0E), x);
  if (kHighApart) return low;
  return _mm256_and_si256(low, _mm256_cmpgt_epi8(x, _mm256_set1_epi8(-1)));
}

template <bool kHighApart>
inline __m128i apart16(__m128i x) {
  const __m128i low = _mm_cmplt_epi8(x, _mm_set1_epi8(0x0E));
  if (kHighApart) return low;
  return _mm_and_si128(low, _mm_cmpgt_epi8(x, _mm_set1_epi8(-1)));
}

// scan32 for the lanes of a letter in both cases followed by a letter in
// both cases: each byte is compared once, with bit 0x20 set.
template <bool kHighApart>
__attribute__((target("avx2"))) size_t scan32Folded(const unsigned char* b, size_t i, size_t end,
                                                    const LeadLanes& l, uint32_t* found) {
  const __m256i slash = _mm256_set1_epi8('/'), lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
  const __m256i bit = _mm256_set1_epi8(0x20);
  const __m256i f = _mm256_set1_epi8(l.firstFolded), s = _mm256_set1_epi8(l.secondFolded);
  for (; i < end; i += 32) {
    const unsigned char* p = b + i;
    const __m256i prev = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
    const __m256i cur = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
    const __m256i sep =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(prev, slash), _mm256_cmpeq_epi8(prev, lf)),
                        _mm256_cmpeq_epi8(prev, cr));
    const __m256i apart = _mm256_or_si256(apart32<kHighApart>(cur), apart32<kHighApart>(next));
    const __m256i lead = _mm256_cmpeq_epi8(_mm256_or_si256(cur, bit), f);
    const __m256i follow =
        _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(next, bit), s), apart32<kHighApart>(after));
    const __m256i hit = _mm256_and_si256(sep, _mm256_or_si256(apart, _mm256_and_si256(lead, follow)));
    const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
    if (mask != 0) {
      *found = mask;
      return i;
    }
  }
  *found = 0;
  return end;
}

// The vector loop from position i (> 0) on, 32 positions a step: the start of
// the first step with a place, and the mask of the places of those 32
// positions; end (mask 0) when no step before end has one.
template <bool kHighApart>
__attribute__((target("avx2"))) size_t scan32(const unsigned char* b, size_t i, size_t end,
                                              const LeadLanes& l, uint32_t* found) {
  const __m256i slash = _mm256_set1_epi8('/'), lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
  const __m256i f0 = _mm256_set1_epi8(l.first[0]), f1 = _mm256_set1_epi8(l.first[1]);
  const __m256i f2 = _mm256_set1_epi8(l.first[2]), f3 = _mm256_set1_epi8(l.first[3]);
  const __m256i s0 = _mm256_set1_epi8(l.second[0]), s1 = _mm256_set1_epi8(l.second[1]);
  const __m256i s2 = _mm256_set1_epi8(l.second[2]), s3 = _mm256_set1_epi8(l.second[3]);
  const __m256i any = _mm256_set1_epi8(l.anySecond);
  for (; i < end; i += 32) {
    const unsigned char* p = b + i;
    const __m256i prev = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
    const __m256i cur = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
    const __m256i sep =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(prev, slash), _mm256_cmpeq_epi8(prev, lf)),
                        _mm256_cmpeq_epi8(prev, cr));
    const __m256i apart = _mm256_or_si256(apart32<kHighApart>(cur), apart32<kHighApart>(next));
    const __m256i lead =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(cur, f0), _mm256_cmpeq_epi8(cur, f1)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(cur, f2), _mm256_cmpeq_epi8(cur, f3)));
    const __m256i follow = _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(next, s0), _mm256_cmpeq_epi8(next, s1)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(next, s2), _mm256_cmpeq_epi8(next, s3))),
        _mm256_or_si256(apart32<kHighApart>(after), any));
    const __m256i hit = _mm256_and_si256(sep, _mm256_or_si256(apart, _mm256_and_si256(lead, follow)));
    const unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(hit));
    if (mask != 0) {
      *found = mask;
      return i;
    }
  }
  *found = 0;
  return end;
}

// The same, 16 positions a step, with the instructions every x86-64 has.
template <bool kHighApart>
size_t scan16(const unsigned char* b, size_t i, size_t end, const LeadLanes& l, uint32_t* found) {
  const __m128i slash = _mm_set1_epi8('/'), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  const __m128i f0 = _mm_set1_epi8(l.first[0]), f1 = _mm_set1_epi8(l.first[1]);
  const __m128i f2 = _mm_set1_epi8(l.first[2]), f3 = _mm_set1_epi8(l.first[3]);
  const __m128i s0 = _mm_set1_epi8(l.second[0]), s1 = _mm_set1_epi8(l.second[1]);
  const __m128i s2 = _mm_set1_epi8(l.second[2]), s3 = _mm_set1_epi8(l.second[3]);
  const __m128i any = _mm_set1_epi8(l.anySecond);
  for (; i < end; i += 16) {
    const unsigned char* p = b + i;
    const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
    const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    const __m128i sep = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(prev, slash), _mm_cmpeq_epi8(prev, lf)),
                                     _mm_cmpeq_epi8(prev, cr));
    const __m128i apart = _mm_or_si128(apart16<kHighApart>(cur), apart16<kHighApart>(next));
    const __m128i lead = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(cur, f0), _mm_cmpeq_epi8(cur, f1)),
                                      _mm_or_si128(_mm_cmpeq_epi8(cur, f2), _mm_cmpeq_epi8(cur, f3)));
    const __m128i follow =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(next, s0), _mm_cmpeq_epi8(next, s1)),
                                  _mm_or_si128(_mm_cmpeq_epi8(next, s2), _mm_cmpeq_epi8(next, s3))),
                     _mm_or_si128(apart16<kHighApart>(after), any));
    const __m128i hit = _mm_and_si128(sep, _mm_or_si128(apart, _mm_and_si128(lead, follow)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) {
      *found = mask;
      return i;
    }
  }
  *found = 0;
  return end;
}

bool narrowOnly = false;  // for the tests: the 16-lane loop even where AVX2 is there

bool hasAvx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes && !narrowOnly;
}
#endif

}  // namespace

size_t findLeadPlacePlain(const unsigned char* b, size_t from, size_t end, const LeadBytes& lead) {
  for (size_t i = from; i < end; ++i) {
    if (place(b, i, i == from ? '\n' : b[i - 1], lead)) return i;
  }
  return end;
}

LeadFinder::LeadFinder(const LeadBytes& lead) : lead_(lead) {
#if defined(VOK_LEADSCAN_VECTOR)
  lanes_ = lanesOf(lead);
#endif
}

// The first place at or after from (where from counts as following a line
// end), from the mask of the last vector step when it covers from.
size_t LeadFinder::find(const unsigned char* b, size_t from, size_t end) {
  if (from >= end) return end;
  if (!quietHere(b, from) && placeAfterSeparator(b, from, lead_)) return from;
#if defined(VOK_LEADSCAN_VECTOR)
  // The vector steps find the places but for the quiet characters, which
  // their masks' positions are checked for one by one.
  const bool wide = hasAvx2();
  for (size_t i = from + 1;;) {
    size_t base;
    uint32_t mask;
    if (b == base_ && i >= windowStart_ && i < windowEnd_) {
      base = windowStart_;
      mask = mask_ & (~0u << (i - windowStart_));
    } else {
      if (i >= end) return end;
      base = scan(wide, b, i, end, &mask);
      if (mask == 0) return end;
      base_ = b;
      windowStart_ = base;
      windowEnd_ = base + (wide ? 32 : 16);
      mask_ = mask;
    }
    for (; mask != 0; mask &= mask - 1) {
      const size_t at = base + static_cast<size_t>(__builtin_ctz(mask));
      if (at >= end) return end;
      if (!quietHere(b, at)) return at;
    }
    i = base + (wide ? 32 : 16);
  }
#else
  for (size_t i = from + 1; i < end; ++i)
    if (place(b, i, b[i - 1], lead_)) return i;
  return end;
#endif
}

#if defined(VOK_LEADSCAN_VECTOR)
// The vector loop for this lead set.
size_t LeadFinder::scan(bool wide, const unsigned char* b, size_t i, size_t end, uint32_t* mask) const {
  const bool folded = lanes_.firstFolded != 0;
  if (lanes_.highApart) {
    if (!wide) return scan16<true>(b, i, end, lanes_, mask);
    return folded ? scan32Folded<true>(b, i, end, lanes_, mask) : scan32<true>(b, i, end, lanes_, mask);
  }
  if (!wide) return scan16<false>(b, i, end, lanes_, mask);
  return folded ? scan32Folded<false>(b, i, end, lanes_, mask) : scan32<false>(b, i, end, lanes_, mask);
}
#endif

// quiet(b, i, lead_), each block asked of the lead set once.
bool LeadFinder::quietHere(const unsigned char* b, size_t i) {
  const int block = quietBlockAt(b, i, lead_);
  if (block < 0) return block == -2;
  unsigned char& known = blockQuiet_[block];
  if (known == 0) known = lead_.quietBlock(lead_.context, static_cast<unsigned>(block)) ? 1 : 2;
  return known == 1;
}

void LeadFinder::forget() { base_ = nullptr; }

size_t findLeadPlace(const unsigned char* b, size_t from, size_t end, const LeadBytes& lead) {
  LeadFinder finder(lead);
  return finder.find(b, from, end);
}

namespace vok::leadscan {
void useNarrowVectors(bool on) {
#if defined(VOK_LEADSCAN_VECTOR)
  narrowOnly = on;
#else
  (void)on;
#endif
}
}  // namespace vok::leadscan
