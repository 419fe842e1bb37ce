// The skip of the tree-file look-up: findLeadPlace tests sixteen (with AVX2
// thirty-two) positions at once, the same tests in every lane, where the processor has vector instructions,
// and falls back to the plain byte loop elsewhere; both give the same answer.
#include "database/leadscan.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__SSE2__)
#include "database/leadlanes.h"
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

// The quiet test at b[i] but for the answer of quietChars: the code point of
// the character at b[i] when that answer decides, -1 when position i is not
// quiet whatever it is, -2 when it is quiet whatever it is.
inline int quietCharAt(const unsigned char* b, size_t i, const LeadBytes& lead) {
  const unsigned c = b[i];
  if (c < 0x80) {
    const bool quiet = c >= 0x0E && b[i + 1] >= 0x80 &&
                       !among(static_cast<unsigned char>(c), lead.bytes, lead.count) &&
                       settles(b, i + 1, lead);
    return quiet ? -2 : -1;
  }
  if (c < 0xC0 || lead.quietChars == nullptr) return -1;
  const int cp = bmpCharAt(b, i);
  if (cp < 0 || !settles(b, i + (cp < 0x800 ? 2 : 3), lead)) return -1;
  return cp;
}

// Whether position i begins a character that cannot begin a candidate's
// component: one that lead's quietChars rules out, or an ASCII byte that is
// none of its bytes, each followed by a character that settles it.
inline bool quiet(const unsigned char* b, size_t i, const LeadBytes& lead) {
  const int cp = quietCharAt(b, i, lead);
  if (cp < 0) return cp == -2;
  return ((lead.quietChars(lead.context, static_cast<unsigned>(cp) >> 6) >> (cp & 63)) & 1) != 0;
}

// The test of one position after a separator that does not begin a quiet character.
inline bool placeAfterSeparator(const unsigned char* b, size_t i, const LeadBytes& lead) {
  if (apart(b[i], lead) || apart(b[i + 1], lead)) return true;
  if (!among(b[i], lead.bytes, lead.count)) return false;
  if (lead.secondCount < 0) return true;
  // (A byte treated apart may change the character before it, by joining
  // it, only where high bytes are treated apart: the others are controls.)
  const bool joins = lead.highApart;
  if (!among(b[i + 1], lead.second, lead.secondCount) && !(joins && apart(b[i + 2], lead))) return false;
  // The tail bytes, up to the first one that is, or is followed by, a byte
  // treated apart: from there on the characters are not known.
  for (int k = 0; k < lead.tailCount; ++k) {
    const size_t j = i + 2 + static_cast<size_t>(k);
    if (apart(b[j], lead) || (joins && apart(b[j + 1], lead))) return true;
    if ((b[j] | lead.tailFold[k]) != lead.tail[k]) return false;
  }
  return true;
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
  l.tailCount = lead.secondCount < 0 ? 0 : lead.tailCount;
  for (int k = 0; k < l.tailCount && k < 6; ++k) {
    l.tail[k] = static_cast<char>(lead.tail[k]);
    l.tailFold[k] = static_cast<char>(lead.tailFold[k]);
  }
  return l;
}

// The 16-lane loop for a lead set.
size_t scan16(const unsigned char* b, size_t i, size_t end, const LeadLanes& l, uint32_t* found) {
  return vok::leadscan::lanes::scanLanes<vok::leadscan::lanes::Lanes16>(b, i, end, l, found);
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

// quiet(b, i, lead_), each block asked of the lead set once.
inline bool LeadFinder::quietHere(const unsigned char* b, size_t i) {
  const int cp = quietCharAt(b, i, lead_);
  if (cp < 0) return cp == -2;
  const unsigned block = static_cast<unsigned>(cp) >> 6;
  if (((asked_[block >> 6] >> (block & 63)) & 1) == 0) ask(block);
  return ((quietChars_[block] >> (cp & 63)) & 1) != 0;
}

// Asks the lead set for the quiet characters of a block.
void LeadFinder::ask(unsigned block) {
  quietChars_[block] = lead_.quietChars(lead_.context, block);
  asked_[block >> 6] |= uint64_t{1} << (block & 63);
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
  return wide ? vok::leadscan::lanes::scan32(b, i, end, lanes_, mask) : scan16(b, i, end, lanes_, mask);
}
#endif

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
