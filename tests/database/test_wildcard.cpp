// Tests of the wildcard matchers: the grammar in all three cores from one
// table, code-page and Unicode folding, NFKC, the length limit, and the ASCII
// shortcut of matchUnicode against its general road.
#include <gtest/gtest.h>
#include <uninorm.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/foldtables.h"
#include "database/wildcard.h"
#include "platform/platform.h"

namespace {

// Sets a locale for one test and puts the previous one back.
class LocaleScope {
 public:
  explicit LocaleScope(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_;
};

std::u16string widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.c_str()); }

struct GrammarCase {
  const char* pattern;
  const char* text;
  int ignoreCase;
  int result;  // of the cores: 1, 0 or 2
};

// ASCII patterns on which the three cores must agree.
const GrammarCase kGrammar[] = {
    {"", "", 0, 1},
    {"", "a", 0, 0},
    {"a", "", 0, 0},
    {"abc", "abc", 0, 1},
    {"abc", "abcd", 0, 0},
    {"ABC", "abc", 0, 0},
    {"ABC", "abc", 1, 1},
    {"?", "", 0, 0},
    {"?", "a", 0, 1},
    {"a?c", "abc", 0, 1},
    {"*", "", 0, 1},
    {"*", "anything", 0, 1},
    {"a*", "a", 0, 1},
    {"a**", "a", 0, 2},
    {"a**", "ab", 0, 1},
    {"**a", "ba", 0, 1},
    {"*?", "", 0, 2},
    {"*a*b", "xaxxx", 0, 2},
    {"*x*y", "axb", 0, 2},
    {"a*c", "abbbc", 0, 1},
    {"a*c", "abbb", 0, 2},
    {"*.txt", "notes.txt", 0, 1},
    {"*/src*", "c:/home/user/src/project", 0, 1},
    {"*[ab", "xa", 0, 2},
    // sets
    {"[!]", "x", 0, 1},
    {"[]", "x", 0, 0},
    {"[!a]", "", 0, 0},
    {"[!a]", "b", 0, 1},
    {"[!a]", "a", 0, 0},
    {"[^a]", "b", 0, 1},
    {"[^a]", "a", 0, 0},
    {"[a-z]", "m", 0, 1},
    {"[a-z]", "-", 0, 0},
    {"[a-z]", "M", 0, 0},
    {"[a-z]", "M", 1, 1},
    {"[A-Z]", "q", 1, 1},
    {"[A-Z]", "q", 0, 0},
    {"[a-cx-z]", "y", 0, 1},
    {"[a-cx-z]", "m", 0, 0},
    {"[!a-c]", "d", 0, 1},
    {"[!a-c]", "b", 0, 0},
    {"[a-c]x", "bx", 0, 1},
    {"[a-]", "a", 0, 0},
    {"[a-]", "-", 0, 0},
    {"[!a-]", "a", 0, 1},
    {"[-a]", "-", 0, 1},
    {"[-a]", "a", 0, 1},
    {"[\\-a]", "-", 0, 1},
    {"[\\-a]", "a", 0, 1},
    {"[\\-a]", "b", 0, 0},
    {"[a\\-z]", "-", 0, 1},
    {"[a\\-z]", "z", 0, 1},
    {"[a\\-z]", "m", 0, 0},
    {"[a-\\]]", "a", 0, 0},
    {"[a-\\]]", "]", 0, 0},
    {"[a-\\]]", "b", 0, 0},
    {"[\\]]", "]", 0, 1},
    {"[\\]-a]", "_", 0, 1},  // ']' (0x5D) to 'a' (0x61)
    {"[z-a]", "m", 0, 0},
    {"[]abc]", "xabc]", 0, 0},
    {"[!]abc]", "xabc]", 0, 1},
    {"[ab", "a", 0, 0},
    {"[ab\\", "a", 0, 0},
    {"[A-z]", "_", 0, 1},  // the range runs over code values, punctuation included
    // escapes
    {"abc\\", "abc\\", 0, 0},
    {"a\\", "a", 0, 0},
    {"\\a", "a", 0, 1},
    {"a\\*", "a*", 0, 1},
    {"a\\*", "ab", 0, 0},
    {"a\\?", "ab", 0, 0},
    {"\\[a]", "[a]", 0, 1},
    {"\\A", "a", 1, 1},
};

// Grammar cases through the byte core, the folded core and the wide core.
TEST(WildcardGrammar, AllCoresAgreeOnTheTable) {
  const unsigned char* byteTables[] = {foldTableIdentity, foldTable437,  foldTable850,  foldTable852,
                                       foldTable1250,     foldTable1252, foldTable8591, foldTable8592};
  for (const GrammarCase& c : kGrammar) {
    SCOPED_TRACE(std::string("pattern '") + c.pattern + "' text '" + c.text + "' ignore case " +
                 std::to_string(c.ignoreCase));
    const std::string p = c.pattern, t = c.text;
    EXPECT_EQ(recmatch(bytes(p), bytes(t), c.ignoreCase), c.result);
    EXPECT_EQ(wildcardMatch(c.text, c.pattern, c.ignoreCase), c.result == 1 ? 1 : 0);
    for (const unsigned char* table : byteTables) {
      EXPECT_EQ(wildcardMatchFoldedCore(bytes(p), bytes(t), c.ignoreCase, table), c.result);
    }
    const std::u16string wp = widen(p), wt = widen(t);
    EXPECT_EQ(wildcardMatchWideCore(wp.c_str(), wt.c_str(), c.ignoreCase, wideFoldIdentity), c.result);
    EXPECT_EQ(wildcardMatchWideCore(wp.c_str(), wt.c_str(), c.ignoreCase, wideFoldTable), c.result);
    for (int diacritics = 0; diacritics <= 1; ++diacritics) {
      EXPECT_EQ(matchNormalized(wt.c_str(), wp.c_str(), c.ignoreCase, diacritics), c.result == 1 ? 1 : 0);
      EXPECT_EQ(matchUnicode(c.text, c.pattern, c.ignoreCase, diacritics), c.result == 1 ? 1 : 0);
      EXPECT_EQ(matchUnicodeGeneral(c.text, c.pattern, c.ignoreCase, diacritics), c.result == 1 ? 1 : 0);
    }
  }
}

// Ranges reach the highest value of each core.
TEST(WildcardGrammar, RangesIncludeTheTopValue) {
  EXPECT_EQ(recmatch(bytes("[\x80-\xff]"), bytes("\xff"), 0), 1);
  EXPECT_EQ(recmatch(bytes("[\x80-\xff]"), bytes("\xff"), 1), 1);
  EXPECT_EQ(recmatch(bytes("[\x80-\xff]"), bytes("\x7f"), 1), 0);
  EXPECT_EQ(wildcardMatchFoldedCore(bytes("[\xf0-\xff]"), bytes("\xff"), 1, foldTable1252), 1);
  EXPECT_EQ(wildcardMatchWideCore(u"[\uf000-\uffff]", u"\uffff", 0, wideFoldIdentity), 1);
  EXPECT_EQ(wildcardMatchWideCore(u"[\uf000-\uffff]", u"\uffff", 1, wideFoldTable), 1);
  EXPECT_EQ(wildcardMatchWideCore(u"[\uf000-\uffff]", u"a", 1, wideFoldTable), 0);
}

TEST(WildcardGrammar, NullArgumentsMatchNothing) {
  EXPECT_EQ(recmatch(nullptr, bytes("a"), 1), 0);
  EXPECT_EQ(wildcardMatch(nullptr, "*", 1), 0);
  EXPECT_EQ(wildcardMatchFolded("a", nullptr, 1, 1), 0);
  EXPECT_EQ(wildcardMatchWideCore(nullptr, u"a", 1, wideFoldTable), 0);
  EXPECT_EQ(matchNormalized(u"a", nullptr, 1, 1), 0);
  EXPECT_EQ(matchUnicode(nullptr, "*", 1, 0), 0);
  EXPECT_EQ(hasWildcardChars(nullptr), 0);
}

TEST(HasWildcardChars, FindsOnlyUnescapedWildcards) {
  const struct {
    const char* pattern;
    int result;
  } cases[] = {
      {"", 0},       {"abc", 0},   {"a\\*", 0},  {"abc\\", 0},         {"a[", 1},
      {"?x", 1},     {"a*b", 1},   {"\\[a]", 0}, {"a\\\\*", 1},        {"a]", 0},
      {"\\?\\*", 0}, {"x\\\\", 0}, {"\\\\[", 1}, {"a\xef\xbc\x8a", 0},  // full-width star is not counted
  };
  for (const auto& c : cases) EXPECT_EQ(hasWildcardChars(c.pattern), c.result) << c.pattern;
}

// Table choice by code page number, by its low 16 bits.
TEST(FoldedMatcher, ChoosesTheTableByCodePage) {
  const struct {
    unsigned codePage;
    const unsigned char* table;
  } cases[] = {
      {437, foldTable437},        {850, foldTable850},        {852, foldTable852},
      {1250, foldTable1250},      {1252, foldTable1252},      {8591, foldTable8591},
      {8592, foldTable8592},      {28591, foldTableIdentity}, {28592, foldTableIdentity},
      {65001, foldTableIdentity}, {0, foldTableIdentity},     {0x10000 + 1252, foldTable1252},
  };
  for (const auto& c : cases) EXPECT_EQ(foldTableForCodePage(c.codePage), c.table) << c.codePage;
}

// The wrapper uses the host's code page under ignore diacritics, the identity table otherwise.
TEST(FoldedMatcher, WrapperFollowsTheHostCodePage) {
  const unsigned char* table = foldTableForCodePage(query_con_codepage());
  const bool folds = table[0xE9] == 'e';
  EXPECT_EQ(wildcardMatchFolded("\xe9", "e", 0, 1), folds ? 1 : 0);
  EXPECT_EQ(wildcardMatchFolded("\xe9", "e", 0, 0), 0);
  EXPECT_EQ(wildcardMatchFolded("\xe9", "\xe9", 0, 1), 1);
  EXPECT_EQ(wildcardMatchFolded("a**", "a", 0, 1), 0);  // abort counts as no match
}

struct FoldCase {
  const unsigned char* table;
  const char* pattern;
  const char* text;
  int ignoreCase;
  int result;
};

TEST(FoldedMatcher, FoldsThroughTheCodePageTable) {
  const FoldCase cases[] = {
      {foldTable1252, "e", "\xe9", 0, 1},  // e against é
      {foldTable1252, "E", "\xc9", 0, 1},  // E against É
      {foldTable1252, "e", "\xc9", 0, 0},  // folding keeps the case
      {foldTable1252, "e", "\xc9", 1, 1},
      {foldTable1252, "\xe9", "e", 0, 1},     // and works the other way round
      {foldTable1252, "\xe8", "\xe9", 0, 1},  // è and é share their base letter
      {foldTable1252, "Y", "\x9f", 0, 0},     // Ÿ matches only itself
      {foldTable1252, "\x9f", "\x9f", 0, 1},
      {foldTable1252, "y", "\xff", 0, 1},  // ÿ matches y
      {foldTable1252, "s", "\xdf", 1, 0},  // ß stays itself
      {foldTable1252, "r?sum?", "r\xe9sum\xe9", 0, 1},
      {foldTable1252, "resume", "R\xc9SUM\xc9", 1, 1},
      {foldTable1252, "[a-e]", "\xe9", 0, 1},     // set candidates fold too
      {foldTable1252, "[\xe8-\xea]", "e", 0, 1},  // a range of accented letters takes its base letter
      {foldTable1252, "[!e]", "\xe9", 0, 0},
      {foldTable437, "c", "\x9b", 0, 1},  // the cent sign
      {foldTable437, "O", "\x99", 0, 1},  // Ö
      {foldTable850, "O", "\x99", 0, 1},
      {foldTable852, "T", "\xdd", 0, 0},  // Ţ and ţ stay themselves
      {foldTable852, "t", "\xee", 0, 0},
      {foldTable852, "l", "\x88", 0, 0},  // and so does ł
      {foldTableIdentity, "e", "\xe9", 1, 0},
  };
  for (const FoldCase& c : cases) {
    EXPECT_EQ(wildcardMatchFoldedCore(bytes(c.pattern), bytes(c.text), c.ignoreCase, c.table), c.result)
        << c.pattern << " / " << c.text;
  }
}

struct UnicodeCase {
  const char* pattern;
  const char* text;
  int ignoreCase;
  int ignoreDiacritics;
  int result;
};

// Folding and normalisation of matchUnicode under a UTF-8 locale.
TEST(MatchUnicode, FoldsAndNormalises) {
  LocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.ok());
  const UnicodeCase cases[] = {
      {"resume", "résumé", 0, 1, 1},
      {"resume", "résumé", 0, 0, 0},
      {"résumé", "resume", 0, 1, 1},
      {"resume", "RÉSUMÉ", 1, 1, 1},
      {"resume", "RÉSUMÉ", 1, 0, 0},
      {"resume", "RÉSUMÉ", 0, 1, 0},
      {"résumé", "RÉSUMÉ", 1, 0, 1},
      {"Æro", "Ærø", 0, 1, 1},  // ø folds, Æ does not
      {"Aero", "Ærø", 0, 1, 0},
      {"Aro", "Ærø", 0, 1, 0},
      {"c", "ç", 0, 1, 1},
      {"C", "Ç", 0, 1, 1},
      {"l", "ł", 0, 1, 1},
      {"L", "Ł", 0, 1, 1},
      {"I", "Ɨ", 0, 1, 0},
      {"q", "Ɋ", 0, 1, 1},  // a capital that folds to the small q
      {"e", "ẹ", 0, 1, 0},  // above U+024F nothing folds
      {"[a-e]", "é", 0, 1, 1},
      {"[à-å]", "a", 0, 1, 1},
      {"[!e]", "é", 0, 1, 0},
      {"[a-z]", "É", 1, 1, 1},
      // NFKC: canonical and compatibility forms
      {"é", "e\u0301", 0, 0, 1},
      {"e\u0301", "é", 0, 0, 1},
      {"e", "e\u0301", 0, 1, 1},
      {"q", "q\u0301", 0, 1, 0},  // no precomposed form: the mark stays
      {"q?", "q\u0301", 0, 1, 1},
      {"q*", "q\u0301", 0, 0, 1},
      {"file", "\ufb01le", 0, 0, 1},
      {"ABC", "ＡＢＣ", 0, 0, 1},
      {"12", "①²", 0, 0, 1},
      {"a＊", "abc", 0, 0, 1},  // a full-width star is a star
      {"？b", "ab", 0, 0, 1},
      {"［ab]", "b", 0, 0, 1},
      // units, not characters
      {"?", "\U0001F600", 0, 0, 0},
      {"??", "\U0001F600", 0, 0, 1},
      {"*/src*", "c:/home/usér/src/project", 1, 1, 1},
      {"lib*", "librairie-ß", 1, 1, 1},
  };
  for (const UnicodeCase& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
    EXPECT_EQ(matchUnicode(c.text, c.pattern, c.ignoreCase, c.ignoreDiacritics), c.result);
  }
}

// The table folds a unit only when the unit it is compared with lies in the table too.
TEST(MatchUnicode, WideCoreFoldsOnlyInsideTheTable) {
  EXPECT_EQ(wildcardMatchWideCore(u"e", u"\u00e9", 0, wideFoldTable), 1);
  EXPECT_EQ(wildcardMatchWideCore(u"e", u"\u00e9", 0, wideFoldIdentity), 0);
  EXPECT_EQ(wildcardMatchWideCore(u"\u00e9", u"\u1eb9", 0, wideFoldTable), 0);
  EXPECT_EQ(wildcardMatchWideCore(u"[\u00e8-\u00ea]", u"\u1eb9", 0, wideFoldTable), 0);
}

// A text is taken when its UTF-16 form with the NUL fits in 1028 units.
TEST(MatchUnicode, RefusesTextsOverTheUnitLimit) {
  const std::string ascii1027(1027, 'a'), ascii1028(1028, 'a');
  std::string wide1027, wide1028;
  for (int i = 0; i < 1027; ++i) wide1027 += "é";
  wide1028 = wide1027 + "é";
  for (const auto road : {matchUnicode, matchUnicodeGeneral}) {
    EXPECT_EQ(road(ascii1027.c_str(), "*", 0, 0), 1);
    EXPECT_EQ(road(ascii1028.c_str(), "*", 0, 0), 0);
    EXPECT_EQ(road("a", ("*" + ascii1027).c_str(), 0, 0), 0);  // pattern over the limit
    EXPECT_EQ(road(wide1027.c_str(), "*", 0, 0), 1);
    EXPECT_EQ(road(wide1028.c_str(), "*", 0, 0), 0);
  }
}

// A normalised form longer than its static buffer comes from the library's
// memory; it is matched in full and released (the sanitizer build sees leaks).
TEST(MatchUnicode, UsesAndReleasesLongNormalisedForms) {
  std::string ligatures, letters;
  for (int i = 0; i < 400; ++i) {
    ligatures += "\ufb03";  // one unit that NFKC makes three: ffi
    letters += "ffi";
  }
  EXPECT_EQ(matchUnicode(ligatures.c_str(), letters.c_str(), 0, 0), 0);  // the pattern is over the limit
  EXPECT_EQ(matchUnicode(ligatures.c_str(), "*ffi", 0, 0), 1);
  EXPECT_EQ(matchUnicode(ligatures.c_str(), "*ffx", 0, 0), 0);
  EXPECT_EQ(matchUnicode("ffi", ligatures.substr(0, 3 * 350).c_str(), 0, 0), 0);
  EXPECT_EQ(matchUnicode(letters.substr(0, 1026).c_str(), (ligatures.substr(0, 3 * 342) + "*").c_str(), 0, 0),
            1);
}

// Patterns and texts made of the characters the grammar and the keys care about.
std::vector<std::string> generated(const char* alphabet, int count, int maxLength, uint32_t seed) {
  const std::string letters = alphabet;
  std::vector<std::string> out;
  uint32_t state = seed;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int i = 0; i < count; ++i) {
    std::string s;
    const int length = static_cast<int>(next() % static_cast<uint32_t>(maxLength + 1));
    for (int j = 0; j < length; ++j) s += letters[next() % letters.size()];
    out.push_back(s);
  }
  return out;
}

// The ASCII shortcut gives the general road's result for every input and flag, in both locales.
TEST(MatchUnicode, AsciiShortcutEqualsGeneralRoad) {
  std::vector<std::string> patterns = {
      "lib*", "*/src*", "*/SRC*",       "[a-z]*",    "[A-Z]*", "[!a-m]*", "*[^/]", "*[A-z]", "[a-]*", "[-a]*",
      "*\\*", "a\\",    "c:/*/include", "C:/HOME/*", "*I*",    "*[i-k]*", "[]*",   "[!]*",   "*[ab",  "**x",
  };
  std::vector<std::string> texts = {
      "",        "lib", "LIB", "Lib/include", "c:/home/user/src/project/lib/include",
      "C:/HOME", "x*",  "a\\", "-",           "Include",
      "_",       "[]",  "xyz", "I",           "i",
  };
  for (const std::string& s : generated("aAbBiIzZ*?[]!^-\\/_", 400, 8, 12345)) patterns.push_back(s);
  for (const std::string& s : generated("aAbBiIzZ-]\\/_", 60, 10, 777)) texts.push_back(s);

  for (const char* name : {"C", "C.UTF-8"}) {
    LocaleScope locale(name);
    ASSERT_TRUE(locale.ok()) << name;
    for (const std::string& p : patterns) {
      for (const std::string& t : texts) {
        for (int flags = 0; flags < 4; ++flags) {
          const int ignoreCase = flags & 1, ignoreDiacritics = flags >> 1;
          const int quick = matchUnicodeAscii(t.c_str(), p.c_str(), ignoreCase, ignoreDiacritics);
          const int general = matchUnicodeGeneral(t.c_str(), p.c_str(), ignoreCase, ignoreDiacritics);
          ASSERT_EQ(quick, general) << name << " pattern '" << p << "' text '" << t << "' flags " << flags;
        }
      }
    }
  }
}

TEST(MatchUnicode, AsciiShortcutStepsAsideForOtherText) {
  EXPECT_EQ(matchUnicodeAscii("résumé", "*", 0, 0), -1);
  EXPECT_EQ(matchUnicodeAscii("abc", "ab\xc3\xa9", 0, 0), -1);
  EXPECT_EQ(matchUnicodeAscii("abcdefgh\xc3\xa9ijklmnop", "*", 0, 0), -1);  // in the second eight bytes
  EXPECT_EQ(matchUnicodeAscii("abcdefghijklmnop\xc3\xa9", "*", 0, 0), -1);  // after the last eight
  EXPECT_EQ(matchUnicodeAscii("abc", "a*", 0, 0), 1);
  EXPECT_EQ(matchUnicodeAscii("abcdefghijklmnopq", "*q", 0, 0), 1);
  EXPECT_EQ(matchUnicodeAscii(std::string(1028, 'a').c_str(), "*", 0, 0), 0);
}

// The NFKC form of some units through the library.
std::u16string nfkc(const std::u16string& units) {
  size_t length = 0;
  uint16_t* r = u16_normalize(UNINORM_NFKC, reinterpret_cast<const uint16_t*>(units.data()), units.size(),
                              nullptr, &length);
  if (r == nullptr) return u"<failed>";
  std::u16string out(reinterpret_cast<const char16_t*>(r), length);
  std::free(r);
  return out;
}

bool stableBit(unsigned u) { return ((nfkcStableBits[u >> 6] >> (u & 63)) & 1) != 0; }

// matchUnicode skips the library for texts of units marked NFKC-stable. Each
// such unit decomposes to a starter and marks, so NFKC can only join a unit
// with its neighbour: checking every unit alone and every pair proves that a
// text of them alone is its own NFKC.
TEST(MatchUnicode, StableUnitsAreTheirOwnNfkc) {
  std::vector<char16_t> stable;
  for (unsigned u = 0; u < static_cast<unsigned>(kWideFoldSize); ++u) {
    const std::u16string one(1, static_cast<char16_t>(u));
    if (!stableBit(u)) {
      EXPECT_NE(nfkc(one), one) << "U+" << std::hex << u << " could be marked stable";
      continue;
    }
    EXPECT_EQ(nfkc(one), one) << "U+" << std::hex << u;
    stable.push_back(static_cast<char16_t>(u));
  }
  for (unsigned u = 0; u < 128; ++u) EXPECT_TRUE(stableBit(u)) << u;
  for (char16_t a : stable) {
    for (char16_t b : stable) {
      const std::u16string two{a, b};
      ASSERT_EQ(nfkc(two), two) << std::hex << "U+" << unsigned(a) << " U+" << unsigned(b);
    }
  }
}

// With the library skipped for texts already in NFKC, matchUnicode still gives the general road's result.
TEST(MatchUnicode, SkippingStableTextsEqualsGeneralRoad) {
  // Latin letters, letters NFKC changes (ligatures, the digraph Dz, one half,
  // no-break space), combining marks and wildcard characters.
  const std::vector<std::string> pieces = {
      "a",      "A",      "e",      "E",      "\u00e9", "\u00c9", "\u0301", "\u00f8",
      "\u00d8", "\u0142", "\ufb01", "\u01c5", "\u00bd", "\u00a0", "\u0131", "*",
      "?",      "[",      "]",      "-",      "!",      "/",      "\\",     "\uff0a",
  };
  auto build = [&pieces](uint32_t seed, int count, int maxLength) {
    std::vector<std::string> out;
    uint32_t state = seed;
    auto next = [&state] {
      state = state * 1664525u + 1013904223u;
      return state >> 8;
    };
    for (int i = 0; i < count; ++i) {
      std::string s;
      const int length = static_cast<int>(next() % static_cast<uint32_t>(maxLength + 1));
      for (int j = 0; j < length; ++j) s += pieces[next() % pieces.size()];
      out.push_back(s);
    }
    return out;
  };
  const std::vector<std::string> patterns = build(99, 300, 6), texts = build(4242, 60, 8);
  for (const char* name : {"C", "C.UTF-8"}) {
    LocaleScope locale(name);
    ASSERT_TRUE(locale.ok()) << name;
    for (const std::string& p : patterns) {
      for (const std::string& t : texts) {
        for (int flags = 0; flags < 4; ++flags) {
          const int ignoreCase = flags & 1, ignoreDiacritics = flags >> 1;
          ASSERT_EQ(matchUnicode(t.c_str(), p.c_str(), ignoreCase, ignoreDiacritics),
                    matchUnicodeGeneral(t.c_str(), p.c_str(), ignoreCase, ignoreDiacritics))
              << name << " pattern '" << p << "' text '" << t << "' flags " << flags;
        }
      }
    }
  }
}

}  // namespace
