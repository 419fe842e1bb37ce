// The tree-file search: every line of a tree file that a pattern names goes to
// the perfect or the wild match list, after the ban, duplicate and filter tests;
// the alias-file search; the splitting of the ;-separated environment lists.
//
// The look-up decides how fast the program answers, so it avoids work that
// cannot change a result. Byte tree files are read in large blocks, with the
// line cutting of vok_getline. In the Unicode editions the patterns are
// normalised once per call, and a line whose last component cannot begin as
// the pattern does, once NFKC and the case and diacritic folding are applied,
// is passed over before it is copied. The duplicate test uses a hash index of
// the target list. The direct form (setReferencePath) gives the same lists;
// the tests compare the two.
#include "database/treefile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/i18n.h"
#include "containers/guards.h"
#include "containers/utf.h"
#include "database/foldtables.h"
#include "database/leadscan.h"
#include "database/listfile.h"
#include "database/wildcard.h"
#include "platform/hostfile.h"
#include "platform/platform.h"

#if defined(VOK_UNICODE)
#include <uninorm.h>

#include <cstdlib>
#endif

namespace {

constexpr int kLineMax = DD_MAXPATH - 1;                    // characters of a line
constexpr int kPatternMax = DD_MAXPATH - 3;                 // leaves room for the stars of the path pattern
constexpr int kItemMax = vok::edition::environmentItemMax;  // one item of an environment list
constexpr int kAliasWordMax = 255;
constexpr size_t kBlockSize = 64 * 1024;  // larger reads copy slower: the block no longer stays in the cache

bool referencePath = false;

using File = vok::FileGuard;

// The matcher of tree-file lines: NFKC matching in the Unicode editions, the
// code-page folding byte matcher in the byte-text editions.
int matchTreeLine(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics) {
#if defined(VOK_UNICODE)
  return matchUnicode(text, pattern, ignoreCase, ignoreDiacritics);
#else
  return wildcardMatchFolded(text, pattern, ignoreCase, ignoreDiacritics);
#endif
}

// Reports a line cut at the line limit, as vok_getline does.
void reportLongLine() {
  fprintf(stderr, _("Vok: error: line too long in vok_getline() ( > %d). Fix: increase DD_MAXPATH.\n"),
          kLineMax);
}

// Letter-case folding of one byte, the comparison of the platform's _stricmp.
inline int foldByte(unsigned char c) { return tolower(c); }

// Equality of two texts ignoring letter case.
bool sameNoCase(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    if (foldByte(*x) != foldByte(*y)) return false;
    if (*x == 0) return true;
  }
}

// A hash index over the texts of a list under sameNoCase, so that the
// duplicate test of a candidate does not walk a list of many thousand matches.
// It is filled from the list on first use and told about every text added.
// A slot holds a text's position in the list and the high half of its hash,
// which also chooses the slot: the slots of many thousand texts stay small
// enough for the cache, a text is hashed once (the table grows by the halves
// it holds), and texts are compared only when their halves are equal.
class CaselessIndex {
 public:
  explicit CaselessIndex(nameset list) : list_(list) {}

  // The hash of a text under sameNoCase, for contains and add.
  size_t hash(const char* t) {
    if (!built_) build();
    return hashOf(t);
  }

  // listHasNoCase(t, list), for the hash h of t.
  bool contains(const char* t, size_t h) {
    if (!built_) build();
    const uint32_t tag = tagOf(h);
    for (size_t i = tag & mask(); slots_[i].place != 0; i = (i + 1) & mask()) {
      if (slots_[i].tag == tag && same(namesetAt(slots_[i].place - 1, list_), t)) return true;
    }
    return false;
  }

  // Records the text just appended to the list (its last slot), with its hash.
  void add(size_t h) {
    if (built_) insert(namesetCount(list_) - 1, tagOf(h));
  }

 private:
  struct Slot {
    uint32_t tag;    // the high half of the text's hash
    uint32_t place;  // its position in the list plus one; 0: empty
  };

  size_t mask() const { return slots_.size() - 1; }
  static uint32_t tagOf(size_t h) { return static_cast<uint32_t>(static_cast<uint64_t>(h) >> 32); }

  // sameNoCase through the folding table.
  bool same(const char* a, const char* b) const {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
      if (fold_[*x] != fold_[*y]) return false;
      if (*x == 0) return true;
    }
  }

  // The folded bytes, eight at a time, each word mixed in with one multiply.
  size_t hashOf(const char* t) const {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(t);
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (;;) {
      uint64_t word = 0;
      int n = 0;
      for (; n < 8 && p[n] != 0; ++n) word |= static_cast<uint64_t>(fold_[p[n]]) << (8 * n);
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
      if (n < 8) break;
      p += 8;
    }
    h *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<size_t>(h ^ (h >> 32));
  }

  void build() {
    built_ = true;
    for (int c = 0; c < 256; ++c)
      fold_[c] = static_cast<unsigned char>(foldByte(static_cast<unsigned char>(c)));
    slots_.assign(64, Slot{0, 0});
    unsigned n = namesetCount(list_);
    for (unsigned i = 0; i < n; ++i) {
      if (const char* t = namesetAt(i, list_)) insert(i, tagOf(hashOf(t)));
    }
  }

  // Records the text at a position of the list (not NULL), with its tag.
  void insert(unsigned position, uint32_t tag) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    size_t i = tag & mask();
    while (slots_[i].place != 0) i = (i + 1) & mask();
    slots_[i] = Slot{tag, position + 1};
    ++used_;
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2, Slot{0, 0});
    old.swap(slots_);
    used_ = 0;
    for (const Slot& s : old) {
      if (s.place != 0) insert(s.place - 1, s.tag);
    }
  }

  nameset list_;
  bool built_ = false;
  unsigned char fold_[256];
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// The ban and filter tests of a search's candidates, with the lists' patterns
// made ready on first use: the ban test's patterns below each entry made
// once, and the bytes lowered through a table asked of tolower once. They give
// firstBanHitOrNone(path, banned) != -1 and rejectedByFilters(path, filters).
class CandidateTests {
 public:
  CandidateTests(nameset banned, nameset filters) : banned_(banned), filters_(filters) {}

  bool banned(const char* path) {
    if (banned_ == nullptr) return false;
    if (!ready_) prepare();
    for (const Ban& b : bans_) {
      if (wildcardMatchNoCase(path, b.entry, fold_) || wildcardMatchNoCase(path, b.below.c_str(), fold_))
        return true;
    }
    return false;
  }

  bool filteredOut(const char* path) {
    if (namesetIsEmpty(filters_)) return false;
    if (!ready_) prepare();
    for (const char* f : filterEntries_) {
      if (wildcardMatchNoCase(path, f, fold_)) return false;
    }
    return true;
  }

 private:
  struct Ban {
    const char* entry;
    std::string below;  // the entry and "/*"
  };

  void prepare() {
    ready_ = true;
    for (unsigned i = 0; i < namesetCount(banned_); ++i) {
      if (const char* e = namesetAt(i, banned_)) bans_.push_back({e, std::string(e) + "/*"});
    }
    for (unsigned i = 0; i < namesetCount(filters_); ++i) {
      if (const char* f = namesetAt(i, filters_)) filterEntries_.push_back(f);
    }
  }

  nameset banned_;
  nameset filters_;
  bool ready_ = false;
  std::vector<Ban> bans_;
  std::vector<const char*> filterEntries_;
  ByteFold fold_;
};

#if defined(VOK_UNICODE)
// One pattern of a look-up, ready to be matched against many texts: its NFKC
// form is made once, so that a line is only converted and normalised itself,
// and a text whose NFKC form cannot begin as the pattern does is passed over.
class LinePattern {
 public:
  LinePattern(const char* pattern, int ignoreCase, int ignoreDiacritics)
      : pattern_(pattern), ignoreCase_(ignoreCase), ignoreDiacritics_(ignoreDiacritics) {
    prepare();
  }

  // False when a text that begins with these n bytes (the whole text, or at
  // least its first kPrefix + 1 characters) cannot match; true when it may.
  bool mayMatch(const char* text, size_t n) const {
    // The grammar compares the ordinary characters at the start of the
    // pattern one by one with the first units of the text's NFKC form.
    if (prefix_ == 0) return true;
    // Most texts fail at once: an ASCII character that an ASCII character
    // (or the end) follows is the first unit (the empty text has none).
    const unsigned char c0 = n > 0 ? static_cast<unsigned char>(text[0]) : 0;
    const unsigned char c1 = n > 1 ? static_cast<unsigned char>(text[1]) : 0;
    if (c0 < 0x80 && c1 < 0x80 && !ok_[0][c0]) return false;
    return startMayMatch(text, n);
  }

  // Whether mayMatch can be false at all: the pattern begins with an ordinary character.
  bool hasLead() const { return prefix_ > 0; }

  // Whether mayMatch may be true for a text whose first pos + 2 bytes are
  // ASCII and whose byte at pos (0 to 7) is c, an ASCII byte. (Every ASCII
  // character is its own NFKC form wherever it stands, so such a text's form
  // begins with these bytes; asciiSecondHolds checks the tables.)
  bool asciiAt(int pos, unsigned char c) const { return prefix_ <= pos || ok_[pos][c]; }

  // Whether mayMatch tests a second character, and one at pos (2 to 7), for
  // such a text.
  bool hasSecond() const { return hasAt(1); }
  bool hasAt(int pos) const { return prefix_ > pos && asciiSecondHolds(); }

  // The characters of the given block of 64 code points (U+0080 to U+FFFF)
  // for which mayMatch is false for every text that begins with the
  // character, well-formed, and goes on with a character that settles it
  // (one of nfkcSettlingBits, or none): the first unit of the character's NFKC form
  // is one that the first ordinary character of the pattern does not take.
  // Bit k for code point block * 64 + k. (What follows the settling
  // character cannot change that unit; an 'a' stands for them all.)
  uint64_t quietChars(unsigned block) const {
    if (prefix_ == 0 || block < 2 || block >= 1024 || !asciiSecondHolds()) return 0;
    uint64_t quiet = 0;
    for (unsigned k = 0; k < 64; ++k) {
      const char32_t cp = (block << 6) + k;
      if (cp >= 0xD800 && cp < 0xE000) continue;
      char text[4];
      const int n = vok::utf::encodeUtf8(cp, text);
      text[n] = 'a';
      char16_t first;
      if (nfkcStart(text, static_cast<size_t>(n) + 1, &first, 1).units == 1 && !takes(0, first))
        quiet |= uint64_t{1} << k;
    }
    return quiet;
  }

  // Whether a byte above 0x7F may begin or follow the first byte of a text mayMatch may pass.
  bool highMayLead() const { return true; }

  // matchTreeLine(text, pattern, ...) == 1.
  bool matches(const char* text) const {
    if (referencePath || !normalised_)
      return matchTreeLine(text, pattern_, ignoreCase_, ignoreDiacritics_) == 1;
    if (!mayMatch(text, strnlen(text, 4 * (kPrefix + 1)))) return false;
    return matchUnicodePrepared(text, normalised_.get(), fold_) == 1;
  }

  // The pattern as given.
  const char* source() const { return pattern_; }

 private:
  struct FreeUnits {
    void operator()(char16_t* p) const { free(p); }
  };

  static bool asciiSecondHolds() {
    static const bool holds = [] {
      for (unsigned c = 1; c < 0x80; ++c)
        if (!nfkcStableUnit(c)) return false;
      return true;
    }();
    return holds;
  }

  // mayMatch over all the ordinary characters the pattern begins with.
  bool startMayMatch(const char* text, size_t n) const {
    char16_t units[kPrefix];
    NfkcStart start{0, false};
    size_t ascii = 0;  // ASCII characters stay as they are, and cut the text before them
    while (ascii < n && ascii <= static_cast<size_t>(kPrefix) &&
           static_cast<unsigned char>(text[ascii]) < 0x80)
      ++ascii;
    if (ascii == n || ascii > static_cast<size_t>(kPrefix)) {
      start.units = static_cast<int>(std::min(ascii, static_cast<size_t>(kPrefix)));
      start.whole = ascii == n && ascii <= static_cast<size_t>(kPrefix);
      for (int i = 0; i < start.units; ++i) units[i] = static_cast<unsigned char>(text[i]);
    } else {
      start = nfkcStart(text, n, units, kPrefix);
    }
    const int known = std::min(start.units, prefix_);
    for (int i = 0; i < known; ++i) {
      if (!takes(i, units[i])) return false;
    }
    // A form that ends before the ordinary characters do cannot match.
    return !(start.whole && start.units < prefix_);
  }

  // Whether the ordinary pattern character at position i takes the text unit u there.
  bool takes(int i, char16_t u) const {
    if (u < (i < kTabled ? kWideFoldSize : 0x80)) return ok_[i][u];
    const char16_t one[2] = {u, 0};
    return wildcardMatchWideCore(head_[i], one, ignoreCase_, table_) == 1;
  }

  // Makes the pattern's NFKC form the way the tree-line matcher makes it, and,
  // for each of the ordinary characters it begins with (at most kPrefix), the
  // table of the units of the fold tables' range (ASCII only after the first
  // kTabled) that it takes, found by asking the matcher's core about each.
  void prepare() {
    char16_t wide[DD_MAXPATH];
    int n = utf8ToUtf16(wide, pattern_, DD_MAXPATH);
    if (n < 0) return;  // the matcher goes its own way (and matches nothing)
    size_t length = 0;
    uint16_t* form = u16_normalize(UNINORM_NFKC, reinterpret_cast<const uint16_t*>(wide),
                                   static_cast<size_t>(n) + 1, nullptr, &length);
    if (form == nullptr || length == 0 || form[length - 1] != 0) {
      free(form);
      return;
    }
    normalised_.reset(reinterpret_cast<char16_t*>(form));
    table_ = ignoreDiacritics_ ? wideFoldTable : wideFoldIdentity;
    const char16_t* p = normalised_.get();
    for (; prefix_ < kPrefix; ++prefix_) {
      const char16_t c = p[prefix_];
      if (c == 0 || c == u'*' || c == u'?' || c == u'[' || c == u'\\') break;
      head_[prefix_][0] = c;
      ok_[prefix_][0] = false;  // the end of the text
      const int tabled = prefix_ < kTabled ? kWideFoldSize : 0x80;
      for (int u = 1; u < tabled; ++u) {
        const char16_t one[2] = {static_cast<char16_t>(u), 0};
        ok_[prefix_][u] = wildcardMatchWideCore(head_[prefix_], one, ignoreCase_, table_) == 1;
      }
    }
  }

  // Ordinary characters looked at: a name like "photos12" among many
  // "photos…" is told apart before its line is read.
  static constexpr int kPrefix = 8;
  static constexpr int kTabled = 3;  // of them, those with a table beyond ASCII

  std::unique_ptr<char16_t, FreeUnits> normalised_;  // NUL-terminated, made by the library
  const uint16_t* table_ = nullptr;
  int prefix_ = 0;                        // ordinary characters the NFKC form begins with
  char16_t head_[kPrefix][2] = {};        // each alone
  bool ok_[kPrefix][kWideFoldSize] = {};  // whether each takes a unit
  const char* pattern_;
  int ignoreCase_;
  int ignoreDiacritics_;
  WideFold fold_{ignoreCase_, ignoreDiacritics_};  // the keys of matches, made once
};
#else
// One pattern of a look-up. Byte lines are matched as they stand by the
// code-page folding matcher; the fold table of the code page is taken once,
// when the pattern is made, and for the ordinary characters the pattern
// begins with, a table of the bytes each takes, asked of the matcher.
class LinePattern {
 public:
  LinePattern(const char* pattern, int ignoreCase, int ignoreDiacritics)
      : pattern_(pattern), ignoreCase_(ignoreCase), ignoreDiacritics_(ignoreDiacritics) {
    prepare();
  }

  // False when a text of these n bytes (no NUL among them) cannot match.
  bool mayMatch(const char* text, size_t n) const {
    for (int i = 0; i < prefix_; ++i) {
      if (static_cast<size_t>(i) >= n || !ok_[i][static_cast<unsigned char>(text[i])]) return false;
    }
    return true;
  }

  bool hasLead() const { return prefix_ > 0; }

  // Whether mayMatch may be true for a text whose byte at pos (0 to 7) is c.
  bool asciiAt(int pos, unsigned char c) const { return prefix_ <= pos || ok_[pos][c]; }

  // Whether mayMatch tests the second byte; and the byte at pos (2 to 7),
  // which must not be one above 0x7F (the skip compares no such byte there).
  bool hasSecond() const { return prefix_ >= 2; }
  bool hasAt(int pos) const {
    if (prefix_ <= pos) return false;
    for (int c = 0x80; c < 256; ++c)
      if (ok_[pos][c]) return false;
    return true;
  }

  // The characters of the block of 64 code points for which mayMatch is
  // false for every text that begins with the first byte of their UTF-8
  // form (see the other form): all of them or none.
  uint64_t quietChars(unsigned block) const {
    const unsigned lead = block < 32 ? 0xC0 + block : 0xE0 + (block >> 6);
    return prefix_ > 0 && lead < 256 && !ok_[0][lead] ? ~uint64_t{0} : 0;
  }

  // Whether a byte above 0x7F may begin a text mayMatch may pass, or follow its first byte.
  bool highMayLead() const {
    if (prefix_ == 0) return true;
    for (int c = 0x80; c < 256; ++c)
      if (ok_[0][c] || (prefix_ >= 2 && ok_[1][c])) return true;
    return false;
  }

  // matchTreeLine(text, pattern, ...) == 1.
  bool matches(const char* text) const {
    if (referencePath) return matchTreeLine(text, pattern_, ignoreCase_, ignoreDiacritics_) == 1;
    return wildcardMatchFoldedCore(reinterpret_cast<const unsigned char*>(pattern_),
                                   reinterpret_cast<const unsigned char*>(text), ignoreCase_, table_) == 1;
  }

  // The pattern as given.
  const char* source() const { return pattern_; }

 private:
  // The table of the code page (asked once here, not at every comparison),
  // and the bytes the leading ordinary characters take, one at a time.
  void prepare() {
    table_ = ignoreDiacritics_ != 0 ? foldTableForCodePage(query_con_codepage()) : foldTableIdentity;
    for (; prefix_ < kPrefix; ++prefix_) {
      const unsigned char c = static_cast<unsigned char>(pattern_[prefix_]);
      if (c == 0 || c == '*' || c == '?' || c == '[' || c == '\\') break;
      const unsigned char head[3] = {c, '*', 0};
      ok_[prefix_][0] = false;  // the end of the text
      for (int b = 1; b < 256; ++b) {
        const unsigned char one[2] = {static_cast<unsigned char>(b), 0};
        ok_[prefix_][b] = wildcardMatchFoldedCore(head, one, ignoreCase_, table_) == 1;
      }
    }
  }

  static constexpr int kPrefix = 8;  // ordinary characters looked at

  const char* pattern_;
  int ignoreCase_;
  int ignoreDiacritics_;
  const unsigned char* table_ = nullptr;
  int prefix_ = 0;
  bool ok_[kPrefix][256] = {};
};
#endif

// The three patterns a look-up derives from the user's pattern.
struct DerivedPatterns {
  std::string name;
  std::string pathPattern;
  std::string wildName;
  bool perfectTest;
};

// Makes the name, the path pattern and the wild name; false when the pattern
// is too long for them.
bool derivePatterns(const char* pattern, int wildOnly, DerivedPatterns& d) {
  size_t length = strlen(pattern);
  if (length > static_cast<size_t>(kPatternMax)) return false;
  const char* slash = strrchr(pattern, '/');
  d.name = slash ? slash + 1 : pattern;
  bool wild = hasWildcardChars(d.name.c_str()) != 0;
  if (length > 1 && wildcardMatch(pattern, "[a-z]:*", 1)) {
    // The star goes between the drive and the rest, so the pattern may stand
    // anywhere below the drive's root.
    d.pathPattern.assign(pattern, 2).append("*").append(length > 3 ? pattern + 3 : "");
  } else {
    d.pathPattern.assign("*").append(pattern);
  }
  if (!wild) d.pathPattern += '*';
  d.wildName = d.name + (wild ? "" : "*");
  d.perfectTest = !wild && wildOnly == 0;
  return true;
}

// The first CR or NUL among n bytes, or nullptr: eight bytes at a time.
const char* firstCrOrNul(const char* s, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    memcpy(&word, s + i, 8);
    const uint64_t cr = word ^ (kOnes * '\r');
    if ((((word - kOnes) & ~word) | ((cr - kOnes) & ~cr)) & kHigh) break;
  }
  for (; i < n; ++i) {
    if (s[i] == '\r' || s[i] == '\0') return s + i;
  }
  return nullptr;
}

// Reads the lines of a byte tree file exactly as repeated vok_getline calls
// do (CRs dropped, lines cut at the limit, one empty line after a final line
// feed), from large blocks. A line that lies whole in the block is handed out
// where it lies; any other is gathered byte by byte into a line buffer. The
// reader can also pass over lines that cannot hold a candidate (skipHopeless).
class ByteLineReader {
 public:
  explicit ByteLineReader(FILE* stream)
      : stream_(stream),
        fd_(fileno(stream)),
        at_(fd_ >= 0 ? ftello(stream) : -1),
        block_(kBlockSize + kPadding),
        done_(feof(stream) != 0) {}

  // The next line (bytes and length, valid until the next call, not
  // NUL-terminated, cut at a NUL byte as a text is); false when no line is left.
  bool next(const char** line, int* length) {
    if (done_) return false;
    if (pos_ < end_) {
      const char* start = block_.data() + pos_;
      size_t window = std::min(end_ - pos_, static_cast<size_t>(kLineMax) + 1);
      const char* lf = static_cast<const char*>(memchr(start, '\n', window));
      if (lf != nullptr) {
        int n = static_cast<int>(lf - start);
        if (n > 0 && start[n - 1] == '\r') --n;
        const char* odd = firstCrOrNul(start, static_cast<size_t>(n));
        // A CR in the line is dropped: the line is gathered.
        bool plain = odd == nullptr ||
                     (*odd == '\0' && memchr(odd, '\r', static_cast<size_t>(start + n - odd)) == nullptr);
        if (plain && n < kLineMax) {
          pos_ += static_cast<size_t>(lf - start) + 1;
          if (odd != nullptr) n = static_cast<int>(odd - start);
          *line = start;
          *length = n;
          return true;
        }
      }
    }
    gather();
    *line = gathered_;
    *length = static_cast<int>(strlen(gathered_));
    return true;
  }

  // Passes over the whole lines of the block, from the next one on, that
  // cannot be a candidate: lines in which no place that findLeadPlace finds
  // begins a last component that mayMatch(component, length) leaves
  // possible. It stops at the first line that may be one, at a line the
  // limit would cut, and before the block's last, unfinished line; next
  // reads on from there.
  template <class MayMatch>
  void skipHopeless(LeadFinder& finder, const MayMatch& mayMatch) {
    finder_ = &finder;
    if (done_ || pos_ >= end_) return;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(block_.data());
    size_t from = pos_;
    size_t target = pos_;  // the start of the line to stop at
    for (;;) {
      const size_t i = finder.find(b, from, end_);
      if (i == end_) {
        const void* lf = memrchr(b + pos_, '\n', end_ - pos_);
        target = lf ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - b) + 1 : pos_;
        break;
      }
      const size_t resume = lookAt(b, i, mayMatch);
      if (resume == 0) {
        const void* lf = memrchr(b + pos_, '\n', i - pos_);
        target = lf ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - b) + 1 : pos_;
        break;
      }
      from = resume;
    }
    // Every line passed over is shorter than the limit; a longer one is read
    // by next, which cuts it and reports the cut.
    size_t q = pos_;
    while (target - q > static_cast<size_t>(kLineMax)) {
      const void* lf = memrchr(b + q, '\n', static_cast<size_t>(kLineMax));
      if (lf == nullptr) {
        target = q;
        break;
      }
      q = static_cast<size_t>(static_cast<const unsigned char*>(lf) - b) + 1;
    }
    pos_ = target;
  }

 private:
  // The place i (from findLeadPlace) looked at more closely: 0 when its line
  // may hold a candidate, else the position to search on from (after the
  // '/' that ends the component at i, or after the line when the component
  // is its last and cannot match).
  template <class MayMatch>
  size_t lookAt(const unsigned char* b, size_t i, const MayMatch& mayMatch) const {
    if (i > pos_ && b[i - 1] == '\r') return 0;  // the CR is dropped: let the line be read
    size_t j = i;
    for (;; ++j) {
      if (j >= end_) return 0;  // the line goes on into the next block
      const unsigned char c = b[j];
      if (c == '\n') break;
      if (c == '\r' || c == '\0') return 0;
      if (c == '/') {
        if (j + 1 >= end_ || b[j + 1] == '\r') return 0;
        if (b[j + 1] != '\n') return j + 1;  // a later component follows
        break;                               // the slash at the end is cut
      }
    }
    if (mayMatch(reinterpret_cast<const char*>(b + i), j - i)) return 0;
    const void* lf = memchr(b + j, '\n', end_ - j);
    return lf ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - b) + 1 : end_;
  }

  // One vok_getline call over the blocks.
  void gather() {
    int n = 0;
    for (;;) {
      if (n == kLineMax) {
        reportLongLine();
        break;
      }
      if (pos_ == end_ && !refill()) {
        done_ = true;
        break;
      }
      char c = block_[pos_++];
      if (c == '\n') break;
      if (c == '\r') continue;
      gathered_[n++] = c;
    }
    gathered_[n] = '\0';
  }

  bool refill() {
    pos_ = 0;
    end_ = read(block_.data());
    if (finder_ != nullptr) finder_->forget();
    // The bytes after the block read as ones the skip treats apart.
    memset(block_.data() + end_, 0x80, kPadding);
    return end_ != 0;
  }

  // The next bytes of the file, up to a block; 0 at its end or on an error.
  // Once the mark has been read through the stream, the file is read at its
  // offset straight into the block: through the stream's buffer every block
  // was copied once more, as the mark leaves the reads off the buffer's
  // boundaries.
  size_t read(char* into) {
    if (at_ < 0) return fread(into, 1, kBlockSize, stream_);
    const long long got = hostReadAt(fd_, into, kBlockSize, at_);
    if (got <= 0) return 0;
    at_ += got;
    return static_cast<size_t>(got);
  }

  static constexpr size_t kPadding = 64;  // findLeadPlace reads beyond the end

  FILE* stream_;
  int fd_;
  long long at_;  // the file's offset of the next read; -1: read through the stream
  std::vector<char> block_;
  LeadFinder* finder_ = nullptr;  // the skip's, told when the block changes
  size_t pos_ = 0;
  size_t end_ = 0;
  bool done_;
  char gathered_[DD_MAXPATH];
};

// One matchTreeFile call: the patterns, the lists and the tests of a line.
class TreeFileSearch {
 public:
  TreeFileSearch(const DerivedPatterns& d, const char* treefile, int ignoreCase, nameset perfect,
                 nameset wild, nameset banned, nameset filters, int relative, int ignoreDiacritics)
      : name_(d.name.c_str(), ignoreCase, ignoreDiacritics),
        path_(d.pathPattern.c_str(), ignoreCase, ignoreDiacritics),
        wildName_(d.wildName.c_str(), ignoreCase, ignoreDiacritics),
        perfectTest_(d.perfectTest),
        perfect_(perfect),
        wild_(wild),
        banned_(banned),
        filters_(filters),
        perfectIndex_(perfect),
        wildIndex_(wild),
        perfectEmpty_(namesetIsEmpty(perfect) != 0) {
    if (relative == 1) {
      const char* slash = strrchr(treefile, '/');
      if (slash) prefix_.assign(treefile, static_cast<size_t>(slash - treefile) + 1);
    }
  }

  // False when a line (bytes and length, not NUL-terminated) can be neither a
  // perfect nor a wild candidate; true when consider must decide.
  bool mayTake(const char* line, int length) const {
    if (length > 1 && line[length - 1] == '/' && line[length - 2] != ':') --length;
    const char* slash = static_cast<const char*>(memrchr(line, '/', static_cast<size_t>(length)));
    const char* component = slash ? slash + 1 : line;
    return componentMayMatch(component, static_cast<size_t>(line + length - component));
  }

  // False when a line whose last component is these n bytes (no NUL among
  // them) can be neither a perfect nor a wild candidate.
  bool componentMayMatch(const char* component, size_t n) const {
    if (perfectTest_ && name_.mayMatch(component, n)) return true;
    return perfectEmpty_ && wildName_.mayMatch(component, n);
  }

  // The ASCII bytes a last component of a candidate may begin with (when its
  // second byte is ASCII too); false when they are too many to skip by, or
  // any may do. Fixed when the search starts: the wild name is tested only
  // while the perfect list is empty, which it stays or stops being.
  bool leadBytes(LeadBytes& lead) const {
    lead.count = 0;
    lead.secondCount = 0;
    if ((perfectTest_ && !name_.hasLead()) || !wildName_.hasLead()) return false;
    const bool second = (!perfectTest_ || name_.hasSecond()) && wildName_.hasSecond();
    for (int c = 1; c < 0x80; ++c) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (takesAscii(0, u)) {
        if (lead.count == 4) return false;
        lead.bytes[lead.count++] = u;
      }
      if (second && takesAscii(1, u)) {
        if (lead.secondCount == 4) return false;
        lead.second[lead.secondCount++] = u;
      }
    }
    if (!second) lead.secondCount = -1;
    if (second) tailBytes(lead);
    lead.quietChars = quietCharsOf;
    lead.context = this;
    lead.highApart = (perfectTest_ && name_.highMayLead()) || wildName_.highMayLead();
#if defined(VOK_UNICODE)
    lead.settling = nfkcSettlingBits;
#endif
    return true;
  }

  // Whether a candidate's last component may hold the ASCII byte u at pos
  // while its bytes up to pos + 1 are ASCII.
  bool takesAscii(int pos, unsigned char u) const {
    return (perfectTest_ && name_.asciiAt(pos, u)) || wildName_.asciiAt(pos, u);
  }

  // The tail of the lead set: for each position from 2 on, as long as the
  // ASCII bytes a candidate may have there are one byte or one letter in its
  // two cases.
  void tailBytes(LeadBytes& lead) const {
    lead.tailCount = 0;
    for (int pos = 2; pos < 8 && lead.tailCount < 6; ++pos) {
      if ((perfectTest_ && !name_.hasAt(pos)) || !wildName_.hasAt(pos)) return;
      unsigned char taken[2];
      int n = 0;
      for (int c = 1; c < 0x80; ++c) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!takesAscii(pos, u)) continue;
        if (n == 2) return;
        taken[n++] = u;
      }
      const unsigned char lower = taken[0] | 0x20;
      if (n == 1) {
        lead.tail[lead.tailCount] = taken[0];
        lead.tailFold[lead.tailCount] = 0;
      } else if (n == 2 && (taken[0] ^ taken[1]) == 0x20 && lower >= 'a' && lower <= 'z') {
        lead.tail[lead.tailCount] = lower;
        lead.tailFold[lead.tailCount] = 0x20;
      } else {
        return;
      }
      ++lead.tailCount;
    }
  }

  // LeadBytes::quietChars: the characters of the block no candidate begins with.
  static uint64_t quietCharsOf(const void* context, unsigned block) {
    const TreeFileSearch& s = *static_cast<const TreeFileSearch*>(context);
    return (s.perfectTest_ ? s.name_.quietChars(block) : ~uint64_t{0}) & s.wildName_.quietChars(block);
  }

  // The tests of one line: a NUL-terminated text in a buffer of DD_MAXPATH.
  // The path pattern is not matched where the name's match implies it.
  void consider(char* line) {
    cutTrailingSlash(line, static_cast<int>(strlen(line)), 1);
    const char* slash = strrchr(line, '/');
    const char* component = slash ? slash + 1 : line;
    const bool implied = !referencePath && *component != '\0';
    if (perfectTest_ && name_.matches(component) && ((implied && pathFollowsName_) || path_.matches(line))) {
      add(line, perfect_, perfectIndex_);
      perfectEmpty_ = namesetIsEmpty(perfect_) != 0;
      return;
    }
    if (perfectEmpty_ && wildName_.matches(component) &&
        ((implied && pathFollowsWildName_) || path_.matches(line)))
      add(line, wild_, wildIndex_);
  }

 private:
  // Appends a copy of a candidate to its list unless it is banned, already
  // there or filtered out.
  void add(const char* line, nameset target, CaselessIndex& index) {
    if (target == nullptr) return;
    char joined[DD_MAXPATH];
    const char* entry = line;
    if (!prefix_.empty()) {
      size_t length = strlen(line);
      if (prefix_.size() + length > static_cast<size_t>(kLineMax)) return;  // too long to be a path
      memcpy(joined, prefix_.data(), prefix_.size());
      memcpy(joined + prefix_.size(), line, length + 1);
      entry = joined;
    }
    if (referencePath ? firstBanHitOrNone(entry, banned_) != -1 : tests_.banned(entry)) return;
    const size_t hash = referencePath ? 0 : index.hash(entry);
    if (referencePath ? listHasNoCase(entry, target) != 0 : index.contains(entry, hash)) return;
    if (referencePath ? rejectedByFilters(entry, filters_) != 0 : tests_.filteredOut(entry)) return;
    text copy = textNew(entry);
    addToNamesetArray(copy, target);
    index.add(hash);
  }

  LinePattern name_;
  LinePattern path_;
  LinePattern wildName_;
  bool perfectTest_;
  nameset perfect_;
  nameset wild_;
  nameset banned_;
  nameset filters_;
  CaselessIndex perfectIndex_;
  CaselessIndex wildIndex_;
  bool perfectEmpty_;
  std::string prefix_;
  // Whether a match of the name, of the wild name, implies the path's (for a last component that is not
  // empty).
  const bool pathFollowsName_ = pathFollowsName(path_.source(), name_.source(), 1) != 0;
  const bool pathFollowsWildName_ = pathFollowsName(path_.source(), wildName_.source(), 0) != 0;
  CandidateTests tests_{banned_, filters_};
};

// Every line of a byte tree file.
void searchByteLines(FILE* stream, TreeFileSearch& search) {
  char line[DD_MAXPATH];
  if (referencePath) {
    while (!feof(stream) && !ferror(stream)) {
      vok_getline(line, DD_MAXPATH, stream);
      search.consider(line);
    }
    return;
  }
  ByteLineReader reader(stream);
  LeadBytes lead;
  const bool skip = search.leadBytes(lead);
  LeadFinder finder(lead);
  auto mayMatch = [&search](const char* component, size_t n) {
    return search.componentMayMatch(component, n);
  };
  const char* bytes;
  int length;
  for (;;) {
    if (skip) reader.skipHopeless(finder, mayMatch);
    if (!reader.next(&bytes, &length)) break;
    if (!search.mayTake(bytes, length)) continue;
    memcpy(line, bytes, static_cast<size_t>(length));
    line[length] = '\0';
    search.consider(line);
  }
}

#if defined(VOK_UNICODE)
// Every line of a UTF-16 tree file, converted to UTF-8.
void searchUtf16Lines(FILE* stream, bool bigEndian, TreeFileSearch& search) {
  char16_t units[DD_MAXPATH];
  char line[DD_MAXPATH];
  while (!feof(stream) && !ferror(stream)) {
    if (bigEndian) {
      getlineUtf16Be(units, DD_MAXPATH, stream);
    } else {
      getlineUtf16Le(units, DD_MAXPATH, stream);
    }
    // A line whose UTF-8 form does not fit a line buffer cannot be a stored
    // path; it matches nothing.
    if (utf16ToUtf8(line, units, DD_MAXPATH) < 0) continue;
    search.consider(line);
  }
}

// Every line of a tree file, by the encoding its mark names.
void searchTreeLines(FILE* stream, int code, TreeFileSearch& search) {
  if (code == kEncodingUtf16Le || code == kEncodingUtf16Be) {
    searchUtf16Lines(stream, code == kEncodingUtf16Be, search);
  } else {
    searchByteLines(stream, search);
  }
}
#else
// Every line of a tree file as bytes, whatever mark it began with: a UTF-16
// line ends, as a text, at its first zero byte.
void searchTreeLines(FILE* stream, int, TreeFileSearch& search) { searchByteLines(stream, search); }
#endif

// Splits a ;-separated value into the list; with stars, each item stands
// between two stars.
void splitList(nameset list, const char* value, bool stars) {
  if (value == nullptr || list == nullptr) return;
  for (const char* item = value;;) {
    const char* end = strchr(item, ';');
    size_t length = end ? static_cast<size_t>(end - item) : strlen(item);
    if (length > 0 && length <= static_cast<size_t>(kItemMax)) {
      char buffer[DD_MAXPATH];
      snprintf(buffer, sizeof buffer, stars ? "*%.*s*" : "%.*s", static_cast<int>(length), item);
      vok_fixpath(buffer, DD_MAXPATH);
      addToNamesetArray(textNew(buffer), list);
    }
    if (end == nullptr) break;
    item = end + 1;
  }
}

bool isCSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One line of the alias file.
struct AliasLine {
  char word[kAliasWordMax + 1];
  char path[DD_MAXPATH];
  bool usable;  // a word of at most 255 bytes and a path that fits
};

// Reads the next alias line: white space, the word, spaces, the path up to the
// line end (CRs dropped). A line whose word is too long, that holds no path or
// whose path is too long is read whole and marked unusable, so that it cannot
// take the next line as its path, nor its rest be read as another alias line;
// a path cut at the limit would name another directory (the cut is reported
// as the line readers report it). False at the end of the file.
bool readAliasLine(FILE* f, AliasLine& entry) {
  int c;
  do c = getc(f);
  while (c != EOF && isCSpace(c));
  if (c == EOF) return false;
  int n = 0;
  bool wordTooLong = false;
  for (; c != EOF && !isCSpace(c); c = getc(f)) {
    if (n < kAliasWordMax) {
      entry.word[n++] = static_cast<char>(c);
    } else {
      wordTooLong = true;
    }
  }
  entry.word[n] = '\0';
  while (c == ' ') c = getc(f);
  int m = 0;
  bool pathTooLong = false;
  for (; c != EOF && c != '\n'; c = getc(f)) {
    if (c == '\r') continue;
    if (m < kLineMax) {
      entry.path[m++] = static_cast<char>(c);
    } else {
      pathTooLong = true;
    }
  }
  entry.path[m] = '\0';
  if (pathTooLong && !wordTooLong) reportLongLine();
  entry.usable = !wordTooLong && !pathTooLong && entry.path[0] != '\0';
  return true;
}

}  // namespace

namespace vok::treefile {
void setReferencePath(bool on) { referencePath = on; }
}  // namespace vok::treefile

// Adds the stored paths of one tree file that the pattern names to the perfect
// or the wild list.
void matchTreeFile(const char* pattern, const char* treefile, int ignoreCase, nameset perfect, nameset wild,
                   nameset banned, nameset filters, int relative, int wildOnly, int ignoreDiacritics) {
  if (pattern == nullptr || treefile == nullptr) return;
  int code = 0;
  File stream(openWithCheckBom(treefile, "rb", 0, &code));
  if (!stream) return;
  DerivedPatterns derived;
  if (!derivePatterns(pattern, wildOnly, derived)) {
    fprintf(stderr, _("Vok: error: pattern too long ( > %d).\n"), kPatternMax);
    return;
  }
  TreeFileSearch search(derived, treefile, ignoreCase, perfect, wild, banned, filters, relative,
                        ignoreDiacritics);
  searchTreeLines(stream.get(), code, search);
}

// Adds the paths of the alias lines whose alias is the pattern.
void matchAliasFile(const char* pattern, const char* aliasFile, nameset perfect, nameset wild, int wildOnly) {
  if (pattern == nullptr || aliasFile == nullptr) return;
  if (*pattern == '/') ++pattern;
  File stream(openWithCheck(aliasFile, "r", 1));
  if (!stream) return;
  nameset target = wildOnly ? wild : perfect;
  if (target == nullptr) return;
  AliasLine entry;
  while (readAliasLine(stream.get(), entry)) {
    if (!entry.usable || strcmp(entry.word, pattern) != 0) continue;
    // Against the perfect list even under wild only, as the alias list always was.
    if (listHasNoCase(entry.path, perfect)) continue;
    addToNamesetArray(textNew(entry.path), target);
  }
}

// Index of the first entry that names the path or a directory above it.
int firstBanHit(const char* path, nameset list) {
  if (path == nullptr) return -1;
  unsigned n = namesetCount(list);
  std::string below;
  for (unsigned i = 0; i < n; ++i) {
    const char* entry = namesetAt(i, list);
    if (entry == nullptr) continue;
    if (wildcardMatch(path, entry, 1)) return static_cast<int>(i);
    below.assign(entry).append("/*");
    if (wildcardMatch(path, below.c_str(), 1)) return static_cast<int>(i);
  }
  return -1;
}

// firstBanHit that accepts a missing path or list.
int firstBanHitOrNone(const char* path, nameset list) {
  if (path == nullptr || list == nullptr) return -1;
  return firstBanHit(path, list);
}

// 1 when the list holds the text in any letter case.
int listHasNoCase(const char* t, nameset list) {
  if (t == nullptr || list == nullptr) return 0;
  unsigned n = namesetCount(list);
  for (unsigned i = 0; i < n; ++i) {
    const char* entry = namesetAt(i, list);
    if (entry && sameNoCase(entry, t)) return 1;
  }
  return 0;
}

// 1 when there are filters and the path passes none of them.
int rejectedByFilters(const char* path, nameset filters) {
  if (namesetIsEmpty(filters) || path == nullptr) return 0;
  unsigned n = namesetCount(filters);
  for (unsigned i = 0; i < n; ++i) {
    const char* entry = namesetAt(i, filters);
    if (entry && wildcardMatch(path, entry, 1)) return 0;
  }
  return 1;
}

// Appends the items of a ;-separated path list.
void splitPathList(nameset list, const char* value) { splitList(list, value, false); }

// Appends the items of a ;-separated filter list, each between two stars.
void splitFilterList(nameset list, const char* value) { splitList(list, value, true); }
