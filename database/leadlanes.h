// The vector loops of the tree-file skip, written once for 16 and 32 lanes:
// included by the unit of each instruction set, which instantiates its own
// (the names have internal linkage, so no unit takes another's code).
#pragma once
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "database/leadscan.h"

namespace vok::leadscan::lanes {
namespace {

// The separator test of a vector of bytes in two steps: the three
// separators differ in their low four bits, so a table indexed by them holds
// the separator each could be (0xFF for the other values, which no byte with
// those bits is after the table's look-up; bytes above 0x7F look up 0).
inline constexpr char kSeparatorByNibble[16] = {-1, -1, -1,   -1, -1, -1,   -1, -1,
                                                -1, -1, '\n', -1, -1, '\r', -1, '/'};

// Vector forms of the tests: 32 lanes (AVX2, in the unit compiled for it)
// and 16 lanes (the SSE2 every x86-64 has).
#if defined(__AVX2__)
struct Lanes32 {
  using V = __m256i;
  static constexpr int kWidth = 32;
  static V load(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static V splat(char c) { return _mm256_set1_epi8(c); }
  static V eq(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  static V gt(V a, V b) { return _mm256_cmpgt_epi8(a, b); }
  static V orV(V a, V b) { return _mm256_or_si256(a, b); }
  static V andV(V a, V b) { return _mm256_and_si256(a, b); }
  static V minS(V a, V b) { return _mm256_min_epi8(a, b); }
  static V minU(V a, V b) { return _mm256_min_epu8(a, b); }
  static unsigned mask(V a) { return static_cast<unsigned>(_mm256_movemask_epi8(a)); }
  static V separators(V prev) {
    const V table =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kSeparatorByNibble)));
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, prev), prev);
  }
};

#endif

struct Lanes16 {
  using V = __m128i;
  static constexpr int kWidth = 16;
  static V load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static V splat(char c) { return _mm_set1_epi8(c); }
  static V eq(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  static V gt(V a, V b) { return _mm_cmpgt_epi8(a, b); }
  static V orV(V a, V b) { return _mm_or_si128(a, b); }
  static V andV(V a, V b) { return _mm_and_si128(a, b); }
  // (SSE2 has the signed minimum for 16-bit lanes only: the byte one by compare and select.)
  static V minS(V a, V b) {
    const V less = _mm_cmpgt_epi8(b, a);
    return _mm_or_si128(_mm_and_si128(less, a), _mm_andnot_si128(less, b));
  }
  static V minU(V a, V b) { return _mm_min_epu8(a, b); }
  static unsigned mask(V a) { return static_cast<unsigned>(_mm_movemask_epi8(a)); }
  static V separators(V prev) {
    return _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(prev, _mm_set1_epi8('/')), _mm_cmpeq_epi8(prev, _mm_set1_epi8('\n'))),
        _mm_cmpeq_epi8(prev, _mm_set1_epi8('\r')));
  }
};

// The lanes where a or b is a byte treated apart. With kHighApart, the
// signed minimum of the two is below 0x0E (the bytes above 0x7F are
// negative); without, the unsigned one is.
template <class L, bool kHighApart>
inline typename L::V eitherApart(typename L::V a, typename L::V b) {
  if (kHighApart) return L::gt(L::splat(0x0E), L::minS(a, b));
  const typename L::V low = L::minU(L::minU(a, b), L::splat(0x0D));
  return L::eq(low, L::minU(a, b));
}

// The lanes where a is a byte treated apart.
template <class L, bool kHighApart>
inline typename L::V isApart(typename L::V a) {
  if (kHighApart) return L::gt(L::splat(0x0E), a);
  return L::eq(L::minU(a, L::splat(0x0D)), a);
}

// The vector loop from position i (> 0) on, L::kWidth positions a step: the
// start of the first step with a place, and the mask of the places of those
// positions; end (mask 0) when no step before end has one. kFolded: the
// lanes' letters in both cases, compared once each with the case bit set.
template <class L, bool kHighApart, bool kFolded>
inline size_t scanWith(const unsigned char* b, size_t i, size_t end, const LeadLanes& l, uint32_t* found) {
  using V = typename L::V;
  const V bit = L::splat(0x20);
  const V f0 = L::splat(kFolded ? l.firstFolded : l.first[0]), f1 = L::splat(l.first[1]);
  const V f2 = L::splat(l.first[2]), f3 = L::splat(l.first[3]);
  const V s0 = L::splat(kFolded ? l.secondFolded : l.second[0]), s1 = L::splat(l.second[1]);
  const V s2 = L::splat(l.second[2]), s3 = L::splat(l.second[3]);
  const V any = L::splat(l.anySecond);
  for (; i < end; i += L::kWidth) {
    const unsigned char* p = b + i;
    const V prev = L::load(p - 1), cur = L::load(p), next = L::load(p + 1), after = L::load(p + 2);
    V lead, follow;
    if (kFolded) {
      lead = L::eq(L::orV(cur, bit), f0);
      follow = L::eq(L::orV(next, bit), s0);
      if (kHighApart) follow = L::orV(follow, isApart<L, kHighApart>(after));
    } else {
      lead = L::orV(L::orV(L::eq(cur, f0), L::eq(cur, f1)), L::orV(L::eq(cur, f2), L::eq(cur, f3)));
      follow = L::orV(
          L::orV(L::orV(L::eq(next, s0), L::eq(next, s1)), L::orV(L::eq(next, s2), L::eq(next, s3))), any);
      if (kHighApart) follow = L::orV(follow, isApart<L, kHighApart>(after));
    }
    const V sep = L::separators(prev);
    const V apart = eitherApart<L, kHighApart>(cur, next);
    const V led = L::andV(lead, follow);
    unsigned mask = L::mask(L::andV(sep, L::orV(apart, led)));
    if (mask != 0 && l.tailCount > 0) {
      // The tail bytes, for the steps with a place only.
      V ok = L::eq(bit, bit), unknown = L::andV(ok, L::splat(0));
      for (int k = 0; k < l.tailCount; ++k) {
        const V at = L::load(p + 2 + k), after = L::load(p + 3 + k);
        unknown =
            L::orV(unknown, kHighApart ? eitherApart<L, kHighApart>(at, after) : isApart<L, kHighApart>(at));
        ok = L::andV(ok, L::orV(unknown, L::eq(L::orV(at, L::splat(l.tailFold[k])), L::splat(l.tail[k]))));
      }
      mask = L::mask(L::andV(sep, L::orV(apart, L::andV(led, ok))));
    }
    if (mask != 0) {
      *found = mask;
      return i;
    }
  }
  *found = 0;
  return end;
}

// scanWith for the lead set's kind: high bytes apart or not, letters folded or not.
template <class L>
inline size_t scanLanes(const unsigned char* b, size_t i, size_t end, const LeadLanes& l, uint32_t* found) {
  const bool folded = l.firstFolded != 0;
  if (l.highApart)
    return folded ? scanWith<L, true, true>(b, i, end, l, found)
                  : scanWith<L, true, false>(b, i, end, l, found);
  return folded ? scanWith<L, false, true>(b, i, end, l, found)
                : scanWith<L, false, false>(b, i, end, l, found);
}

}  // namespace

// The 32-lane loop (the unit compiled for AVX2); only called where the
// processor has AVX2.
size_t scan32(const unsigned char* b, size_t i, size_t end, const LeadLanes& l, uint32_t* found);
}  // namespace vok::leadscan::lanes
