// Wildcard matching. One grammar (*, ?, [sets] with ! or ^ and ranges,
// backslash escapes) is written once as a template over the character unit and
// a key policy; the byte matcher, the code-page folded matcher and the wide
// (UTF-16, NFKC) matcher are its three instances. matchUnicode, the tree-file
// matcher of the Unicode editions, runs for every line of a tree file, so it
// takes shortcuts that give the same results: when text and pattern are both
// ASCII it runs the wide instance directly on the bytes, it converts
// well-formed UTF-8 itself, and it does not hand the library a text that is
// already in NFKC. For the tree-file search it also matches against a pattern
// normalised beforehand, and tells how the NFKC form of a text begins. The
// byte-text editions have no wide matcher: the folded byte matcher is their
// tree-file matcher.
#include "database/wildcard.h"

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "config/edition.h"
#include "containers/utf.h"
#include "database/foldtables.h"
#include "platform/platform.h"

#if defined(VOK_UNICODE)
#include <uninorm.h>

#include <cwctype>
#include <string>
#endif

namespace {

constexpr int kNoMatch = 0;
constexpr int kMatch = 1;
constexpr int kAbort = 2;  // text ran out at a star: no later start can match either

// How the byte keys lower bytes: tolower at every comparison under ignore
// case...
struct CalledByteLowering {
  bool ignoreCase;

  unsigned lower(unsigned c) const {
    return ignoreCase ? static_cast<unsigned char>(std::tolower(static_cast<int>(c))) : c;
  }
  bool exact() const { return !ignoreCase; }
};

// ... or, under ignore case, through tolower's answers asked once (a ByteFold).
struct TableByteLowering {
  const unsigned char* lowered;

  unsigned lower(unsigned c) const { return lowered[c]; }
  bool exact() const { return false; }
};

// Keys of recmatch: bytes compared directly, lowered under ignore case.
template <class Lowering>
struct ByteKeysOf : Lowering {
  explicit ByteKeysOf(const Lowering& l) : Lowering(l) {}
  using Lowering::exact;
  using Lowering::lower;

  // What a set compares its candidates with: the text character's key, and the
  // candidate value that is sure to equal it (used to skip walking a range).
  struct Probe {
    unsigned self;
    unsigned key;
  };
  Probe probe(unsigned c) const { return {c, lower(c)}; }
  bool candidate(unsigned m, const Probe& x) const { return lower(m) == x.key; }
  // A pattern character's half of the literal rule, worked out once per star.
  struct Literal {
    unsigned key;
  };
  Literal literal(unsigned p) const { return {lower(p)}; }
  bool holds(const Literal& p, unsigned c) const { return p.key == lower(c); }
  // exact(): true when a key is the value itself, so that a range test alone decides.
};

// Keys of the folded byte matcher: bytes through a 256-entry code-page table.
struct FoldedKeys {
  bool ignoreCase;
  const unsigned char* table;

  unsigned lower(unsigned c) const {
    return ignoreCase ? static_cast<unsigned char>(std::tolower(static_cast<int>(c))) : c;
  }
  struct Probe {
    unsigned self;
    unsigned key;
  };
  // A set compares with the table entry of the lowered text character.
  Probe probe(unsigned c) const {
    unsigned x = lower(c);
    return {x, lower(table[x])};
  }
  bool candidate(unsigned m, const Probe& x) const { return lower(table[m]) == x.key; }
  struct Literal {
    unsigned key;
  };
  Literal literal(unsigned p) const { return {lower(table[p])}; }
  bool holds(const Literal& p, unsigned c) const { return p.key == lower(table[c]); }
  bool exact() const { return !ignoreCase && table == foldTableIdentity; }
};

template <class Unit, class Text, class Keys>
int matchFrom(const Unit* p, const Text* t, const Keys& keys);

// Whether some candidate from lo to hi (inclusive, none when hi < lo) equals the probed text character.
template <class Keys>
bool rangeHolds(unsigned lo, unsigned hi, const typename Keys::Probe& x, const Keys& keys) {
  if (hi < lo) return false;
  // The candidate equal to the probe's own value always compares equal.
  if (x.self >= lo && x.self <= hi) return true;
  if (keys.exact()) return false;
  for (unsigned long v = lo; v <= hi; ++v) {
    if (keys.candidate(static_cast<unsigned>(v), x)) return true;
  }
  return false;
}

// The set opening at p ('['): the position after its ']' when it takes the text character c, else NULL.
template <class Unit, class Keys>
const Unit* matchSet(const Unit* p, unsigned c, const Keys& keys) {
  if (c == 0) return nullptr;
  const Unit* first = p + 1;
  const bool negated = *first == '!' || *first == '^';
  if (negated) ++first;
  const Unit* close = first;
  while (*close != ']') {
    if (*close == 0) return nullptr;  // unterminated set
    if (*close == '\\' && *++close == 0) return nullptr;
    ++close;
  }

  const typename Keys::Probe x = keys.probe(c);
  bool found = false;
  bool literal = *first == '-';  // a leading '-' is an ordinary member
  const Unit* rangeStart = nullptr;
  for (const Unit* m = first; m < close && !found; ++m) {
    if (!literal && *m == '\\') {
      literal = true;
      continue;
    }
    if (!literal && *m == '-') {
      rangeStart = m - 1;
      continue;
    }
    if (m[1] != '-') {  // else m only opens a coming range
      const unsigned lo = rangeStart ? static_cast<unsigned>(*rangeStart) : static_cast<unsigned>(*m);
      found = rangeHolds(lo, static_cast<unsigned>(*m), x, keys);
    }
    literal = false;
    rangeStart = nullptr;
  }
  return found != negated ? close + 1 : nullptr;
}

// Whether the text character c equals the ordinary pattern character p. Equal
// characters have equal keys, which saves working the keys out.
template <class Keys>
bool literalHolds(unsigned p, unsigned c, const Keys& keys) {
  return c != 0 && (p == c || keys.holds(keys.literal(p), c));
}

// Whether c is a pattern character with a meaning of its own.
bool isSpecial(unsigned c) { return c == 0 || c == '*' || c == '?' || c == '[' || c == '\\'; }

// A star at the pattern position before rest: try rest at every text position that is not the end.
template <class Unit, class Text, class Keys>
int matchStar(const Unit* rest, const Text* t, const Keys& keys) {
  if (*rest == 0) return kMatch;
  if (*t == 0) return kAbort;
  if (!isSpecial(*rest)) {
    // The common case of an ordinary character after the star: its key is
    // worked out once, and positions it does not match are passed over.
    const unsigned first = *rest;
    const typename Keys::Literal key = keys.literal(first);
    for (; *t != 0; ++t) {
      if (*t != first && !keys.holds(key, *t)) continue;
      const int r = matchFrom(rest + 1, t + 1, keys);
      if (r != kNoMatch) return r;
    }
    return kAbort;
  }
  for (; *t != 0; ++t) {
    const int r = matchFrom(rest, t, keys);
    if (r != kNoMatch) return r;
  }
  return kAbort;
}

// The grammar: pattern p against text t, giving 1, 0 or 2. Pattern and text
// units may differ in width (wide pattern units against ASCII bytes).
template <class Unit, class Text, class Keys>
int matchFrom(const Unit* p, const Text* t, const Keys& keys) {
  for (;;) {
    unsigned pc = *p;
    switch (pc) {
      case 0: return *t == 0 ? kMatch : kNoMatch;
      case '?':
        if (*t == 0) return kNoMatch;
        break;
      case '*': return matchStar(p + 1, t, keys);
      case '[': {
        const Unit* after = matchSet(p, *t, keys);
        if (after == nullptr) return kNoMatch;
        p = after;
        ++t;
        continue;
      }
      case '\\':
        if (p[1] == 0) return kNoMatch;
        pc = *++p;
        [[fallthrough]];
      default:
        if (!literalHolds(pc, *t, keys)) return kNoMatch;
        break;
    }
    ++p;
    ++t;
  }
}

}  // namespace

// Byte matcher: 1, 0 or 2.
int recmatch(const unsigned char* pattern, const unsigned char* text, int ignoreCase) {
  if (pattern == nullptr || text == nullptr) return kNoMatch;
  return matchFrom(pattern, text, ByteKeysOf<CalledByteLowering>(CalledByteLowering{ignoreCase != 0}));
}

// Every byte as tolower gives it now.
ByteFold::ByteFold() {
  for (int c = 0; c < 256; ++c) lowered[c] = static_cast<unsigned char>(std::tolower(c));
}

// wildcardMatch(text, pattern, 1) through a fold made beforehand.
int wildcardMatchNoCase(const char* text, const char* pattern, const ByteFold& fold) {
  if (pattern == nullptr || text == nullptr) return 0;
  return matchFrom(reinterpret_cast<const unsigned char*>(pattern),
                   reinterpret_cast<const unsigned char*>(text),
                   ByteKeysOf<TableByteLowering>(TableByteLowering{fold.lowered})) == kMatch;
}

// Byte matcher with the text first, giving 1 for a match and 0 otherwise.
int wildcardMatch(const char* text, const char* pattern, int ignoreCase) {
  return recmatch(reinterpret_cast<const unsigned char*>(pattern),
                  reinterpret_cast<const unsigned char*>(text), ignoreCase) == kMatch;
}

// Whether the pattern holds an unescaped '*', '?' or '['.
int hasWildcardChars(const char* pattern) {
  if (pattern == nullptr) return 0;
  for (const char* p = pattern; *p != 0; ++p) {
    if (*p == '\\') {
      if (p[1] == 0) return 0;  // a trailing backslash is an ordinary character
      ++p;
    } else if (*p == '*' || *p == '?' || *p == '[') {
      return 1;
    }
  }
  return 0;
}

// Folded byte matcher through a 256-entry table: 1, 0 or 2.
int wildcardMatchFoldedCore(const unsigned char* pattern, const unsigned char* text, int ignoreCase,
                            const unsigned char* table) {
  if (pattern == nullptr || text == nullptr) return kNoMatch;
  return matchFrom(pattern, text, FoldedKeys{ignoreCase != 0, table ? table : foldTableIdentity});
}

// The fold table for a code page number.
const unsigned char* foldTableForCodePage(unsigned codePage) {
  switch (codePage & 0xFFFFu) {
    case 437: return foldTable437;
    case 850: return foldTable850;
    case 852: return foldTable852;
    case 1250: return foldTable1250;
    case 1252: return foldTable1252;
    case 8591: return foldTable8591;
    case 8592: return foldTable8592;
    default: return foldTableIdentity;
  }
}

// Folded byte matcher with the table of the current code page under ignore diacritics.
int wildcardMatchFolded(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics) {
  // The code page is asked on every call, not cached.
  const unsigned char* table =
      ignoreDiacritics != 0 ? foldTableForCodePage(query_con_codepage()) : foldTableIdentity;
  return wildcardMatchFoldedCore(reinterpret_cast<const unsigned char*>(pattern),
                                 reinterpret_cast<const unsigned char*>(text), ignoreCase, table) == kMatch;
}

namespace {

// Whether path is "*", then name, then "*" when starAfter is set.
template <class Unit>
bool isStarThen(const Unit* path, std::size_t pathLength, const Unit* name, std::size_t nameLength,
                bool starAfter) {
  const std::size_t want = 1 + nameLength + (starAfter ? 1 : 0);
  if (pathLength != want || path[0] != '*') return false;
  for (std::size_t i = 0; i < nameLength; ++i)
    if (path[1 + i] != name[i]) return false;
  return !starAfter || path[want - 1] == '*';
}

// Whether none of the units has a meaning of its own in a pattern.
template <class Unit>
bool isOrdinary(const Unit* s, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (isSpecial(s[i])) return false;
  return true;
}

}  // namespace

#if defined(VOK_BYTE_TEXT)
// Whether every text whose last component the name pattern takes is taken by
// the path pattern; on the patterns' bytes, as the byte matcher sees them.
int pathFollowsName(const char* path, const char* name, int ordinaryName) {
  if (path == nullptr || name == nullptr) return 0;
  const std::size_t nameLength = std::strlen(name);
  if (ordinaryName != 0 && !isOrdinary(name, nameLength)) return 0;
  return isStarThen(path, std::strlen(path), name, nameLength, ordinaryName != 0);
}
#endif

#if defined(VOK_UNICODE)

namespace {

// How the wide keys lower units: towlower at every comparison, for matchers
// that are called once...
struct CalledLowering {
  bool ignoreCase;
  const uint16_t* table;

  unsigned lower(unsigned u) const { return ignoreCase ? static_cast<unsigned>(std::towlower(u)) : u; }
  // The lowered table entry of a unit of the table.
  unsigned tableKey(unsigned u) const { return lower(table[u]); }
};

// ... or through the answers for the units of the table worked out once by a
// WideFold, for a pattern matched against many texts. The answers are
// towlower's, so the keys are the same.
struct FoldLowering {
  const WideFold* fold;
  bool ignoreCase;
  const uint16_t* table;

  explicit FoldLowering(const WideFold& f) : fold(&f), ignoreCase(f.ignoreCase), table(f.table) {}
  unsigned lower(unsigned u) const {
    if (u < static_cast<unsigned>(kWideFoldSize)) return fold->lower[u];
    return ignoreCase ? static_cast<unsigned>(std::towlower(u)) : u;
  }
  unsigned tableKey(unsigned u) const { return fold->key[u]; }
};

// Keys of the wide matcher: units through the 592-entry table, but only when
// both units of a comparison lie in it; towlower under ignore case.
template <class Lowering>
struct WideKeysOf : Lowering {
  explicit WideKeysOf(const Lowering& l) : Lowering(l) {}
  using Lowering::lower;
  using Lowering::tableKey;

  static bool inTable(unsigned u) { return u < static_cast<unsigned>(kWideFoldSize); }
  struct Probe {
    unsigned self;      // the lowered text unit
    unsigned tableKey;  // its key through the table (when it lies in the table)
    unsigned rawKey;    // its key without the table
  };
  Probe probe(unsigned c) const {
    unsigned x = lower(c);
    return {x, inTable(x) ? tableKey(x) : 0, lower(x)};
  }
  bool candidate(unsigned m, const Probe& x) const {
    if (inTable(m) && inTable(x.self)) return tableKey(m) == x.tableKey;
    return lower(m) == x.rawKey;
  }
  struct Literal {
    bool inTable;
    unsigned tableKey;
    unsigned rawKey;
  };
  Literal literal(unsigned p) const { return {inTable(p), inTable(p) ? tableKey(p) : 0, lower(p)}; }
  bool holds(const Literal& p, unsigned c) const {
    if (p.inTable && inTable(c)) return p.tableKey == tableKey(c);
    return p.rawKey == lower(c);
  }
  bool exact() const { return !this->ignoreCase && this->table == wideFoldIdentity; }
};

using WideKeys = WideKeysOf<CalledLowering>;

// The wide keys of the flags, lowering at every call.
WideKeys wideKeys(int ignoreCase, const uint16_t* table) {
  return WideKeys(CalledLowering{ignoreCase != 0, table});
}

// The UTF-16 forms of text and pattern and their NFKC forms; every call overwrites them.
char16_t textUnits[DD_MAXPATH];
char16_t patternUnits[DD_MAXPATH];
char16_t textNfkc[DD_MAXPATH];
char16_t patternNfkc[DD_MAXPATH];

// Length of s when every byte of it is ASCII, else -1. The library's strlen
// finds the end; the high bits are then gathered eight bytes at a time.
std::ptrdiff_t asciiLength(const char* s) {
  const std::size_t n = std::strlen(s);
  uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, s + i, 8);
    high |= word;
  }
  for (; i < n; ++i) high |= static_cast<unsigned char>(s[i]);
  return (high & 0x8080808080808080ULL) != 0 ? -1 : static_cast<std::ptrdiff_t>(n);
}

// The longest text (in UTF-16 units, without its NUL) that matchUnicode takes.
constexpr std::ptrdiff_t kMaxUnits = DD_MAXPATH - 1;

// Whether NFKC leaves the text as it is: every unit is one that stays itself
// wherever it stands (the quick check of the Unicode normalisation forms).
bool alreadyNfkc(const char16_t* s, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (!nfkcStableUnit(s[i])) return false;
  }
  return true;
}

using vok::utf::decodeUtf8;
using vok::utf::encodeUtf16;

// The first unit of a normal form (NFKC or NFKD) of one code point (not
// NUL), or -1 when the library fails.
long firstUnitOfForm(char32_t cp, uninorm_t form) {
  char16_t units[2];
  const int n = encodeUtf16(cp, units);
  char16_t buffer[32];
  std::size_t length = sizeof buffer / sizeof buffer[0];
  uint16_t* r = u16_normalize(form, reinterpret_cast<const uint16_t*>(units), static_cast<std::size_t>(n),
                              reinterpret_cast<uint16_t*>(buffer), &length);
  if (r == nullptr) return -1;
  const long first = length > 0 ? r[0] : -1;
  if (r != reinterpret_cast<uint16_t*>(buffer)) std::free(r);
  return first;
}

// The first unit of the NFKC form of one code point (not NUL), or -1 when the
// library fails. Lines share few leading characters that NFKC changes, so
// the answers are kept in a small table by code point.
long nfkcFirstUnitOf(char32_t cp) {
  struct Slot {
    char32_t cp;  // 0: empty
    char16_t first;
  };
  static Slot slots[256];
  Slot& slot = slots[cp & 255];
  if (slot.cp == cp) return slot.first;
  const long first = firstUnitOfForm(cp, UNINORM_NFKC);
  if (first < 0) return -1;
  slot = {cp, static_cast<char16_t>(first)};
  return first;
}

// Whether a character (not NUL) settles the NFKC form of the text before it:
// one whose NFKD form begins with a starter that no composition takes as its
// second character, such as a stable unit, a fullwidth letter or a ligature
// (no mark after that starter reorders across it, and what follows it
// composes with it or later starters). The BMP's answers are a table; the
// library is asked for a character beyond it.
bool settlesTextBefore(char32_t cp) {
  if (cp < static_cast<char32_t>(kNfkcStableSize)) return ((nfkcSettlingBits[cp >> 6] >> (cp & 63)) & 1) != 0;
  const long first = firstUnitOfForm(cp, UNINORM_NFKD);
  // (A surrogate begins a character outside the BMP, none of which is stable.)
  return first >= 0 && !vok::utf::isSurrogate(static_cast<char32_t>(first)) &&
         nfkcStableUnit(static_cast<unsigned>(first));
}

// Whether a normalisation may be skipped for a text that is already in NFKC.
enum class Shortcut { allowed, never };

// The NFKC form of a NUL-terminated text: the text itself when it is already
// normalised, else the library's result in the given static buffer when it
// fits, or in memory the library allocated, which this releases.
class Nfkc {
 public:
  Nfkc(const char16_t* units, std::size_t length, char16_t* buffer, Shortcut shortcut) {
    if (shortcut == Shortcut::allowed && alreadyNfkc(units, length)) {
      result_ = units;
      return;
    }
    std::size_t resultLength = DD_MAXPATH;
    // The NUL goes through too, so that the result ends with one.
    uint16_t* r = u16_normalize(UNINORM_NFKC, reinterpret_cast<const uint16_t*>(units), length + 1,
                                reinterpret_cast<uint16_t*>(buffer), &resultLength);
    result_ = reinterpret_cast<const char16_t*>(r);
    if (r != nullptr && r != reinterpret_cast<uint16_t*>(buffer)) allocated_ = r;
  }
  ~Nfkc() { std::free(allocated_); }
  Nfkc(const Nfkc&) = delete;
  Nfkc& operator=(const Nfkc&) = delete;
  const char16_t* get() const { return result_; }

 private:
  const char16_t* result_ = nullptr;
  void* allocated_ = nullptr;
};

// Number of units before the NUL.
std::size_t unitLength(const char16_t* s) {
  std::size_t n = 0;
  while (s[n] != 0) ++n;
  return n;
}

// Normalises text and pattern of known lengths and matches them.
int matchNormalizedLengths(const char16_t* text, std::size_t textLength, const char16_t* pattern,
                           std::size_t patternLength, int ignoreCase, int ignoreDiacritics,
                           Shortcut shortcut) {
  const Nfkc normText(text, textLength, textNfkc, shortcut);
  if (normText.get() == nullptr) return 0;
  const Nfkc normPattern(pattern, patternLength, patternNfkc, shortcut);
  if (normPattern.get() == nullptr) return 0;
  const uint16_t* table = ignoreDiacritics != 0 ? wideFoldTable : wideFoldIdentity;
  return wildcardMatchWideCore(normPattern.get(), normText.get(), ignoreCase, table) == kMatch;
}

// The two roads of matchUnicode: the general one converts with utf8ToUtf16
// and normalises through the library every time; the quick one converts with
// quickUtf8ToUtf16 and skips the library for texts already in NFKC.
enum class Road { general, quick };

// Converts both to UTF-16 (both always), then normalises and matches.
int matchConverted(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics, Road road) {
  if (text == nullptr || pattern == nullptr) return 0;
  const auto convert = road == Road::quick ? quickUtf8ToUtf16 : utf8ToUtf16;
  const int textLength = convert(textUnits, text, DD_MAXPATH);
  const int patternLength = convert(patternUnits, pattern, DD_MAXPATH);
  if (textLength < 0 || patternLength < 0) return 0;
  return matchNormalizedLengths(textUnits, static_cast<std::size_t>(textLength), patternUnits,
                                static_cast<std::size_t>(patternLength), ignoreCase, ignoreDiacritics,
                                road == Road::quick ? Shortcut::allowed : Shortcut::never);
}

}  // namespace

// Wide matcher on UTF-16 units through a 592-entry table: 1, 0 or 2.
int wildcardMatchWideCore(const char16_t* pattern, const char16_t* text, int ignoreCase,
                          const uint16_t* table) {
  if (pattern == nullptr || text == nullptr) return kNoMatch;
  return matchFrom(pattern, text, wideKeys(ignoreCase, table ? table : wideFoldIdentity));
}

// Wide matcher over the NFKC forms of text and pattern: 1 or 0.
int matchNormalized(const char16_t* text, const char16_t* pattern, int ignoreCase, int ignoreDiacritics) {
  if (text == nullptr || pattern == nullptr) return 0;
  return matchNormalizedLengths(text, unitLength(text), pattern, unitLength(pattern), ignoreCase,
                                ignoreDiacritics, Shortcut::allowed);
}

// matchUnicode the long way: convert both, normalise both through the library, match.
int matchUnicodeGeneral(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics) {
  return matchConverted(text, pattern, ignoreCase, ignoreDiacritics, Road::general);
}

// matchUnicode when both are ASCII, else -1. ASCII converts unit for unit and
// NFKC leaves it as it is, so the wide grammar runs on the bytes themselves,
// with the wide keys and table: the result is that of the long way.
int matchUnicodeAscii(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics) {
  if (text == nullptr || pattern == nullptr) return 0;
  const std::ptrdiff_t textLength = asciiLength(text);
  if (textLength < 0) return -1;
  const std::ptrdiff_t patternLength = asciiLength(pattern);
  if (patternLength < 0) return -1;
  if (textLength > kMaxUnits || patternLength > kMaxUnits) return 0;  // would not fit the UTF-16 buffers
  const WideKeys keys = wideKeys(ignoreCase, ignoreDiacritics != 0 ? wideFoldTable : wideFoldIdentity);
  return matchFrom(reinterpret_cast<const unsigned char*>(pattern),
                   reinterpret_cast<const unsigned char*>(text), keys) == kMatch;
}

// UTF-8 text against UTF-8 pattern through NFKC and the wide table: 1 or 0.
// Texts that are already in NFKC (all ASCII ones, most Latin ones) skip the library.
int matchUnicode(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics) {
  const int quick = matchUnicodeAscii(text, pattern, ignoreCase, ignoreDiacritics);
  if (quick >= 0) return quick;
  return matchConverted(text, pattern, ignoreCase, ignoreDiacritics, Road::quick);
}

namespace {

// matchUnicodePrepared with the keys of its flags. An ASCII text converts
// unit for unit and is its own NFKC form, so the grammar runs on its bytes
// (as matchUnicodeAscii does); any other is converted and normalised.
template <class Keys>
int matchPreparedWith(const char* text, const char16_t* patternNfkc, const Keys& keys) {
  if (text == nullptr || patternNfkc == nullptr) return 0;
  const std::ptrdiff_t ascii = asciiLength(text);
  if (ascii >= 0) {
    if (ascii > kMaxUnits) return 0;  // would not fit the UTF-16 buffer
    return matchFrom(patternNfkc, reinterpret_cast<const unsigned char*>(text), keys) == kMatch;
  }
  const int length = quickUtf8ToUtf16(textUnits, text, DD_MAXPATH);
  if (length < 0) return 0;
  const Nfkc normText(textUnits, static_cast<std::size_t>(length), textNfkc, Shortcut::allowed);
  if (normText.get() == nullptr) return 0;
  return matchFrom(patternNfkc, normText.get(), keys) == kMatch;
}

}  // namespace

// matchUnicode(text, pattern, ...) for a pattern given as its NFKC form, for
// the tree-file search, which matches one pattern against many lines: the
// text is converted and normalised as matchUnicode does it.
int matchUnicodePrepared(const char* text, const char16_t* patternNfkc, int ignoreCase,
                         int ignoreDiacritics) {
  return matchPreparedWith(text, patternNfkc,
                           wideKeys(ignoreCase, ignoreDiacritics != 0 ? wideFoldTable : wideFoldIdentity));
}

// The keys of every unit of the table under the flags, asked of towlower now.
WideFold::WideFold(int ignoreCaseFlag, int ignoreDiacritics)
    : ignoreCase(ignoreCaseFlag != 0), table(ignoreDiacritics != 0 ? wideFoldTable : wideFoldIdentity) {
  const CalledLowering called{ignoreCase, table};
  for (unsigned u = 0; u < static_cast<unsigned>(kWideFoldSize); ++u) {
    lower[u] = called.lower(u);
    key[u] = called.tableKey(u);
  }
}

// matchUnicodePrepared with the flags and keys of a fold made beforehand.
int matchUnicodePrepared(const char* text, const char16_t* patternNfkc, const WideFold& fold) {
  return matchPreparedWith(text, patternNfkc, WideKeysOf<FoldLowering>(FoldLowering(fold)));
}

// The beginning of the NFKC form of a UTF-8 text (n bytes, no NUL among
// them), as far as its first characters settle it.
//
// NFKC works on the canonical decomposition, and a unit marked NFKC-stable
// decomposes to a starter that nothing composes with as the second of a pair:
// nothing after it reaches back over it. So the form of a text cut before
// such a unit, or before a character whose decomposition begins with one
// (settlesTextBefore), is the form of the part before the cut followed by the
// form of the rest; the form of a stable unit alone is the unit. Each
// character whose next character settles it (or that ends the text) has its
// own form there: a stable one contributes itself, and the first other one
// the first unit of its form, which ends the units given (the rest of that
// form is not looked at).
NfkcStart nfkcStart(const char* s, std::size_t n, char16_t* out, int room) {
  if (s == nullptr || room <= 0) return {0, false};
  if (n == 0) return {0, true};
  const unsigned char* b = reinterpret_cast<const unsigned char*>(s);
  char32_t cp;
  int length = decodeUtf8(b, n, cp);
  if (length == 0) return {0, false};  // malformed: the conversion replaces it
  std::size_t at = static_cast<std::size_t>(length);
  int units = 0;
  for (;;) {
    // cp, the character before position at, is settled when the next one settles it or there is none.
    char32_t next = 0;
    if (at < n) {
      length = decodeUtf8(b + at, n - at, next);
      if (length == 0 || !settlesTextBefore(next)) return {units, false};
    }
    if (!nfkcStableUnit(cp)) {
      const long first = nfkcFirstUnitOf(cp);
      if (first < 0) return {units, false};
      out[units++] = static_cast<char16_t>(first);
      return {units, false};
    }
    out[units++] = static_cast<char16_t>(cp);
    if (at >= n) return {units, true};
    if (units == room) return {units, false};
    cp = next;
    at += static_cast<std::size_t>(length);
  }
}

// utf8ToUtf16 with its results: well-formed text is converted here, any
// other by utf8ToUtf16, which replaces what is malformed. A well-formed
// beginning gives the same units either way, so a text whose beginning does
// not fit fails on both.
int quickUtf8ToUtf16(char16_t* out, const char* in, int units) {
  if (out == nullptr || in == nullptr || units <= 0) return utf8ToUtf16(out, in, units);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(in);
  const std::size_t n = std::strlen(in);
  int written = 0;
  for (std::size_t i = 0; i < n;) {
    char32_t cp = s[i];
    int length = 1;
    if (cp >= 0x80) {
      length = decodeUtf8(s + i, n - i, cp);
      if (length == 0) return utf8ToUtf16(out, in, units);
    }
    const int need = cp >= 0x10000 ? 2 : 1;
    if (written + need >= units) {  // no room for it and the NUL
      out[0] = 0;
      return -1;
    }
    written += encodeUtf16(cp, out + written);
    i += static_cast<std::size_t>(length);
  }
  out[written] = 0;
  return written;
}

namespace {

// The NFKC form of a UTF-8 pattern as the tree-file search makes it (UTF-16
// of at most DD_MAXPATH units, normalised by the library); empty when it
// cannot be made.
std::u16string patternForm(const char* pattern) {
  char16_t units[DD_MAXPATH];
  const int n = utf8ToUtf16(units, pattern, DD_MAXPATH);
  if (n < 0) return std::u16string();
  std::size_t length = 0;
  uint16_t* form = u16_normalize(UNINORM_NFKC, reinterpret_cast<const uint16_t*>(units),
                                 static_cast<std::size_t>(n), nullptr, &length);
  if (form == nullptr) return std::u16string();
  std::u16string out(reinterpret_cast<const char16_t*>(form), length);
  std::free(form);
  return out;
}

}  // namespace

// Whether every text whose last component the name pattern takes is taken by
// the path pattern; on the NFKC forms, which the matcher compares.
int pathFollowsName(const char* path, const char* name, int ordinaryName) {
  if (path == nullptr || name == nullptr) return 0;
  const std::u16string p = patternForm(path), n = patternForm(name);
  if (p.empty() || n.empty()) return 0;
  if (ordinaryName != 0 && !isOrdinary(n.data(), n.size())) return 0;
  return isStarThen(p.data(), p.size(), n.data(), n.size(), ordinaryName != 0);
}

#endif
