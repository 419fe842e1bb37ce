// Tests of the wildcard matchers: the grammar in all three cores from one
// table, code-page and Unicode folding, NFKC, the length limit, and the
// shortcuts of matchUnicode (ASCII texts, texts already in NFKC, its own
// UTF-8 conversion, patterns normalised once) against its general road.
#include <gtest/gtest.h>
#include <unictype.h>
#include <uninorm.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "database/foldtables.h"
#include "database/wildcard.h"
#include "platform/platform.h"
#include "support/testing.h"

namespace {

using vok::testing::LocaleScope;

std::u16string widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.c_str()); }

// matchUnicodePrepared with the library's NFKC form of the pattern (below).
int matchPrepared(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics);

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
    if (c.ignoreCase) {
      EXPECT_EQ(wildcardMatchNoCase(c.text, c.pattern, ByteFold()), c.result == 1 ? 1 : 0);
    }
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
    EXPECT_EQ(matchUnicodeGeneral(c.text, c.pattern, c.ignoreCase, c.ignoreDiacritics), c.result);
    EXPECT_EQ(matchPrepared(c.text, c.pattern, c.ignoreCase, c.ignoreDiacritics), c.result);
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

// Texts made of count random picks of up to maxLength pieces each.
std::vector<std::string> generated(const std::vector<std::string>& pieces, int count, int maxLength,
                                   uint32_t seed) {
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
}

// The pieces of single characters.
std::vector<std::string> charsOf(const char* alphabet) {
  std::vector<std::string> out;
  for (const char* c = alphabet; *c != 0; ++c) out.push_back(std::string(1, *c));
  return out;
}

using Road = int (*)(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics);

// Every pattern against every text with every flag, in the C and the UTF-8
// locale: the road gives the general road's result.
void expectGeneralRoadResults(Road road, const std::vector<std::string>& patterns,
                              const std::vector<std::string>& texts) {
  for (const char* name : {"C", "C.UTF-8"}) {
    LocaleScope locale(name);
    ASSERT_TRUE(locale.ok()) << name;
    for (const std::string& p : patterns) {
      for (const std::string& t : texts) {
        for (int flags = 0; flags < 4; ++flags) {
          const int ignoreCase = flags & 1, ignoreDiacritics = flags >> 1;
          ASSERT_EQ(road(t.c_str(), p.c_str(), ignoreCase, ignoreDiacritics),
                    matchUnicodeGeneral(t.c_str(), p.c_str(), ignoreCase, ignoreDiacritics))
              << name << " pattern '" << p << "' text '" << t << "' flags " << flags;
        }
      }
    }
  }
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
  for (const std::string& s : generated(charsOf("aAbBiIzZ*?[]!^-\\/_"), 400, 8, 12345)) patterns.push_back(s);
  for (const std::string& s : generated(charsOf("aAbBiIzZ-]\\/_"), 60, 10, 777)) texts.push_back(s);
  expectGeneralRoadResults(matchUnicodeAscii, patterns, texts);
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
std::u16string nfkc(const std::u16string& units, uninorm_t form = UNINORM_NFKC) {
  size_t length = 0;
  uint16_t* r =
      u16_normalize(form, reinterpret_cast<const uint16_t*>(units.data()), units.size(), nullptr, &length);
  if (r == nullptr) return u"<failed>";
  std::u16string out(reinterpret_cast<const char16_t*>(r), length);
  std::free(r);
  return out;
}

// The UTF-16 form of a text by the system's conversion.
std::u16string utf16(const std::string& text) {
  std::vector<char16_t> units(text.size() + 1);
  const int n = utf8ToUtf16(units.data(), text.c_str(), static_cast<int>(units.size()));
  return n < 0 ? u"<failed>" : std::u16string(units.data(), static_cast<size_t>(n));
}

// The UTF-8 form of one code point.
std::string utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

bool stableBit(unsigned u) { return nfkcStableUnit(u); }

// matchUnicode skips the library for texts of units marked NFKC-stable. Each
// such unit decomposes to a starter and marks, so NFKC can only join a unit
// with its neighbour: checking every unit alone, every pair of the fold
// tables' range and pairs of every block of the BMP with a few others proves
// it with the next test's facts from the library's data.
TEST(MatchUnicode, StableUnitsAreTheirOwnNfkc) {
  std::vector<char16_t> stable;
  for (unsigned u = 0; u < static_cast<unsigned>(kNfkcStableSize); ++u) {
    if (u >= 0xD800 && u < 0xE000) {
      EXPECT_FALSE(stableBit(u)) << "U+" << std::hex << u << " is a surrogate";
      continue;
    }
    const std::u16string one(1, static_cast<char16_t>(u));
    if (!stableBit(u)) {
      if (u < static_cast<unsigned>(kWideFoldSize)) {
        EXPECT_NE(nfkc(one), one) << "U+" << std::hex << u << " could be marked stable";
      }
      continue;
    }
    EXPECT_EQ(nfkc(one), one) << "U+" << std::hex << u;
    stable.push_back(static_cast<char16_t>(u));
  }
  for (unsigned u = 0; u < 128; ++u) EXPECT_TRUE(stableBit(u)) << u;
  std::vector<char16_t> wide, others;
  for (char16_t u : stable) (u < kWideFoldSize ? wide : others).push_back(u);
  for (char16_t a : wide) {
    for (char16_t b : wide) {
      const std::u16string two{a, b};
      ASSERT_EQ(nfkc(two), two) << std::hex << "U+" << unsigned(a) << " U+" << unsigned(b);
    }
  }
  const char16_t few[] = {u'a', u'\u00e9', u'\u4e2d', u'\u30ab', u'\uac00', u'\u0915'};
  for (char16_t a : others) {
    for (char16_t b : few) {
      for (const std::u16string& two : {std::u16string{a, b}, std::u16string{b, a}})
        ASSERT_EQ(nfkc(two), two) << std::hex << "U+" << unsigned(two[0]) << " U+" << unsigned(two[1]);
    }
  }
  EXPECT_TRUE(stableBit(0x4E2D));   // a CJK ideograph
  EXPECT_FALSE(stableBit(0x3099));  // the combining voiced sound mark joins the kana before it
  EXPECT_FALSE(stableBit(0xFF9E));  // its halfwidth form becomes that mark
  EXPECT_FALSE(stableBit(0x1161));  // a Hangul vowel joins the consonant before it
  EXPECT_FALSE(stableBit(0xFF50));  // fullwidth p is p
  EXPECT_FALSE(stableBit(static_cast<unsigned>(kNfkcStableSize)));
}

// What the cut of nfkcStart and the skip's settling characters rest on,
// checked against the library's own data: a stable unit, and the first
// character of its decomposition, are starters that no canonical
// composition takes as its second character; the first character of a
// settling unit's decomposition is one.
TEST(MatchUnicode, StableUnitsAreStartersNothingComposesWith) {
  std::set<ucs4_t> seconds;
  for (ucs4_t cp = 0; cp < 0x110000; ++cp) {
    ucs4_t parts[UC_DECOMPOSITION_MAX_LENGTH];
    if (uc_canonical_decomposition(cp, parts) == 2 && uc_composition(parts[0], parts[1]) == cp)
      seconds.insert(parts[1]);
  }
  ASSERT_TRUE(seconds.count(0x0301));  // the table is read: e and the acute make é
  for (unsigned u = 0; u < static_cast<unsigned>(kNfkcStableSize); ++u) {
    const bool settling = ((nfkcSettlingBits[u >> 6] >> (u & 63)) & 1) != 0;
    if (!stableBit(u) && !settling) continue;
    EXPECT_TRUE(settling) << std::hex << "U+" << u << " is stable";
    EXPECT_FALSE(u >= 0xD800 && u < 0xE000) << std::hex << "U+" << u;
    const ucs4_t first = nfkc(std::u16string(1, static_cast<char16_t>(u)), UNINORM_NFKD)[0];
    std::vector<ucs4_t> starters = {first};
    if (stableBit(u)) starters.push_back(u);
    for (const ucs4_t c : starters) {
      EXPECT_EQ(uc_combining_class(c), 0) << std::hex << "U+" << u << " U+" << c;
      EXPECT_EQ(seconds.count(c), 0u) << std::hex << "U+" << u << " U+" << c;
    }
  }
  EXPECT_FALSE((nfkcSettlingBits[0xFF9E >> 6] >> (0xFF9E & 63)) & 1);  // the halfwidth voiced mark
  EXPECT_TRUE((nfkcSettlingBits[0xFF4F >> 6] >> (0xFF4F & 63)) & 1);   // fullwidth o is o
}

// What pathFollowsName rests on: '/' and '*' are stable starters (above),
// and no canonical composition takes either as its first character, so the
// NFKC form of a text is the form of the part before one of them followed by
// the form of the part from it on.
TEST(MatchUnicode, SlashAndStarCutTheForm) {
  for (const ucs4_t c : {ucs4_t{0x2F}, ucs4_t{0x2A}}) {
    EXPECT_TRUE(stableBit(c));
    for (ucs4_t x = 0; x < 0x110000; ++x) ASSERT_EQ(uc_composition(c, x), 0u) << std::hex << "U+" << x;
  }
}

// nfkcStart gives the first units of the library's NFKC form, no more than
// the text settles, for a first character of every kind followed by stable
// and other characters.
TEST(MatchUnicode, NfkcStartIsTheBeginningOfTheForm) {
  // First characters besides the units of the fold tables' range: marks,
  // letters NFKC replaces, CJK, Hangul and a character outside the BMP.
  const std::vector<char32_t> otherFirsts = {0x0301, 0x0345,  0x0344,  0x1E9B, 0x212A, 0x2460,
                                             0xFB01, 0xFF26,  0xFF33,  0x4E2D, 0xAC00, 0x1100,
                                             0x0B47, 0x1F600, 0x1D400, 0xFDFA};
  const std::vector<char32_t> someSeconds = {'a', 's', 'Z', '/', '0', 0xE9, 0xC5, 0x141, 0xDF, 0x17F, 0x24F};
  const std::vector<std::string> tails = {"", "\xcc\x81", "b", "\xef\xac\x81"};  // -, U+0301, b, U+FB01
  std::vector<char32_t> stable, allFirsts;
  for (char32_t u = 1; u < static_cast<char32_t>(kWideFoldSize); ++u) {
    allFirsts.push_back(u);
    if (stableBit(u)) stable.push_back(u);
  }
  allFirsts.insert(allFirsts.end(), otherFirsts.begin(), otherFirsts.end());
  // Every first with some seconds, and some firsts with every second, and
  // the seconds that are not stable.
  std::vector<std::pair<char32_t, char32_t>> pairs;
  for (char32_t a : allFirsts)
    for (char32_t b : someSeconds) pairs.push_back({a, b});
  for (char32_t a : {char32_t('s'), char32_t(0xC5), char32_t(0x1C4), char32_t(0xFB01), char32_t(0x4E2D)})
    for (char32_t b : stable) pairs.push_back({a, b});
  // Seconds that are not stable: ones whose decomposition begins with a
  // stable unit (a fullwidth letter, ligatures, the Angstrom sign, a circled
  // digit, a letter outside the BMP), and ones whose decomposition does not
  // (marks, a Hangul final that composes with the syllable before it).
  for (char32_t a : {char32_t('s'), char32_t(0xFB01), char32_t(0xFF26), char32_t(0xAC00), char32_t(0x1D400)})
    for (char32_t b : {0x0301, 0x0327, 0x00BD, 0xFF55, 0x4E2D, 0xFB01, 0x212B, 0x2460, 0x1D400, 0xFDFA,
                       0x0344, 0xFF9E, 0x3099, 0x11A8, 0x0F73})
      pairs.push_back({a, b});
  int settled = 0, total = 0;
  for (const auto& [a, b] : pairs) {
    for (const std::string& tail : tails) {
      const std::string text = utf8(a) + utf8(b) + tail;
      const std::u16string form = nfkc(utf16(text));
      char16_t out[3];
      const NfkcStart start = nfkcStart(text.data(), text.size(), out, 3);
      SCOPED_TRACE(testing::Message()
                   << std::hex << "U+" << unsigned(a) << " U+" << unsigned(b) << " tail " << tail.size());
      ASSERT_LE(start.units, 3);
      ASSERT_LE(static_cast<size_t>(start.units), form.size());
      EXPECT_EQ(std::u16string(out, static_cast<size_t>(start.units)), form.substr(0, start.units));
      if (start.whole) {
        EXPECT_EQ(form.size(), static_cast<size_t>(start.units));
      }
      if (start.units > 0) ++settled;
      ++total;
    }
  }
  EXPECT_GT(settled, total / 2);  // most texts settle their first unit
}

TEST(MatchUnicode, NfkcStartLimits) {
  char16_t out[3] = {0, 0, 0};
  const struct {
    const char* text;
    int room;
    int units;
    bool whole;
  } cases[] = {
      {"", 3, 0, true},
      {"ab", 3, 2, true},
      {"abcd", 3, 3, false},
      {"abc", 2, 2, false},
      {"\xc3\xa9t\xc3\xa9", 3, 3, true},  // été
      {"\xef\xac\x81le", 3, 1, false},    // the ligature gives f, and its i is not looked at
      {"s\xcc\xa7", 3, 0, false},         // s and a cedilla that composes with it
      {"ab\xcc\xa7", 3, 1, false},
      {"\xff", 3, 0, false},  // malformed
      {"a\xc3", 3, 0, false},
      {"\xe4\xb8\xad\xe6\x96\x87", 3, 2, true},   // CJK ideographs are stable
      {"\xe4\xb8\xad\xef\xbe\x9e", 3, 0, false},  // the halfwidth voiced mark is not
      {"\xef\xbd\xb6", 3, 1, false},              // one character NFKC changes: only its first unit is taken
      {"\xef\xbc\xa6\xef\xbd\x95ll", 3, 1, false},  // Ｆｕll: the fullwidth u settles the F before it
      {"a\xef\xbd\x95", 3, 2, false},               // aｕ: a, then the first unit of the u
      {"\xea\xb0\x80\xe1\x86\xa8", 3, 0, false},    // a Hangul final composes with the syllable before it
  };
  for (const auto& c : cases) {
    const NfkcStart start = nfkcStart(c.text, std::strlen(c.text), out, c.room);
    EXPECT_EQ(start.units, c.units) << c.text;
    EXPECT_EQ(start.whole, c.whole) << c.text;
  }
  EXPECT_EQ(nfkcStart(nullptr, 0, out, 3).units, 0);
  EXPECT_FALSE(nfkcStart(nullptr, 0, out, 3).whole);
}

// quickUtf8ToUtf16 gives what utf8ToUtf16 gives: the result, and the units
// when it converts.
void expectSystemConversion(const std::string& text, int units) {
  std::vector<char16_t> quick(static_cast<size_t>(units) + 1, u'#'),
      system(static_cast<size_t>(units) + 1, u'#');
  const int q = quickUtf8ToUtf16(quick.data(), text.c_str(), units);
  const int s = utf8ToUtf16(system.data(), text.c_str(), units);
  std::string hex;
  for (unsigned char c : text) hex += " " + std::to_string(c);
  ASSERT_EQ(q, s) << "bytes" << hex << " room " << units;
  if (s >= 0) {
    ASSERT_EQ(std::u16string(quick.data(), static_cast<size_t>(s) + 1),
              std::u16string(system.data(), static_cast<size_t>(s) + 1))
        << "bytes" << hex;
  }
}

TEST(MatchUnicode, QuickConversionGivesTheSystemsUnits) {
  // Every text of one and two bytes.
  for (int a = 1; a < 256; ++a) {
    expectSystemConversion(std::string(1, static_cast<char>(a)), 8);
    for (int b = 1; b < 256; ++b) expectSystemConversion({static_cast<char>(a), static_cast<char>(b)}, 8);
  }
  // Every lead byte of three and four with the bytes at the edges of the continuation range.
  const unsigned char edges[] = {0x20, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xF4};
  for (int lead = 0xE0; lead <= 0xF7; ++lead) {
    for (unsigned char b : edges) {
      for (unsigned char c : edges) {
        const std::string three{static_cast<char>(lead), static_cast<char>(b), static_cast<char>(c)};
        expectSystemConversion(three, 8);
        for (unsigned char d : edges) expectSystemConversion(three + static_cast<char>(d), 8);
      }
    }
  }
  // Mixed texts, and the room for them up to one unit too little.
  const std::vector<std::string> pieces = {
      "a",    "/",    "\xc3\xa9",     "\xe4\xb8\xad", "\xef\xbc\xa6",     "\xf0\x9f\x98\x80",
      "\xff", "\xc3", "\xed\xa0\x80", "\xe0\x80\xaf", "\xf4\x90\x80\x80", "\x80"};
  for (const std::string& text : generated(pieces, 3000, 7, 31337)) {
    for (int room = 1; room <= static_cast<int>(text.size()) + 2; ++room) expectSystemConversion(text, room);
  }
  char16_t out[4];
  EXPECT_EQ(quickUtf8ToUtf16(out, "", 1), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(quickUtf8ToUtf16(out, "ab", 0), -1);
  EXPECT_EQ(quickUtf8ToUtf16(nullptr, "ab", 4), -1);
  EXPECT_EQ(quickUtf8ToUtf16(out, nullptr, 4), -1);
  EXPECT_EQ(quickUtf8ToUtf16(out, "\xf0\x9f\x98\x80", 2), -1);  // a pair and the NUL need three
}

// matchUnicodePrepared with the library's NFKC form of the pattern, as a road.
int matchPrepared(const char* text, const char* pattern, int ignoreCase, int ignoreDiacritics) {
  const std::u16string units = utf16(pattern);
  if (units == u"<failed>" || units.size() >= DD_MAXPATH) return 0;  // the pattern does not convert
  return matchUnicodePrepared(text, nfkc(units).c_str(), ignoreCase, ignoreDiacritics);
}

// Patterns and texts of Latin letters, letters NFKC changes (ligatures, the
// digraph Dz, one half, no-break space), combining marks and wildcard characters.
const std::vector<std::string> kLatinPieces = {
    "a",      "A",      "e",      "E",      "\u00e9", "\u00c9", "\u0301", "\u00f8",
    "\u00d8", "\u0142", "\ufb01", "\u01c5", "\u00bd", "\u00a0", "\u0131", "*",
    "?",      "[",      "]",      "-",      "!",      "/",      "\\",     "\uff0a",
};

// With the library skipped for texts already in NFKC, matchUnicode still gives the general road's result.
TEST(MatchUnicode, SkippingStableTextsEqualsGeneralRoad) {
  expectGeneralRoadResults(matchUnicode, generated(kLatinPieces, 300, 6, 99),
                           generated(kLatinPieces, 60, 8, 4242));
}

// The pattern normalised once gives the result of normalising it on every call.
TEST(MatchUnicode, PreparedPatternEqualsGeneralRoad) {
  expectGeneralRoadResults(matchPrepared, generated(kLatinPieces, 300, 6, 99),
                           generated(kLatinPieces, 60, 8, 4242));
  for (const GrammarCase& c : kGrammar) {
    EXPECT_EQ(matchPrepared(c.text, c.pattern, c.ignoreCase, 0), c.result == 1 ? 1 : 0) << c.pattern;
  }
  EXPECT_EQ(matchUnicodePrepared(nullptr, u"*", 1, 0), 0);
  EXPECT_EQ(matchUnicodePrepared("a", nullptr, 1, 0), 0);
  EXPECT_EQ(matchUnicodePrepared(std::string(1028, 'a').c_str(), u"*", 1, 0), 0);
  EXPECT_EQ(matchUnicodePrepared(std::string(1027, 'a').c_str(), u"*", 1, 0), 1);
}

// Texts of any bytes, malformed UTF-8 and characters outside the BMP
// included, go through the quick roads as through the general one.
TEST(MatchUnicode, QuickRoadsEqualGeneralRoadOnAnyBytes) {
  const std::vector<std::string> pieces = {
      "a",          "S",          "s",    "\u00df", "\u00e9",       "\u0301",       "\ufb01",
      "\U0001F600", "\U0001D400", "\xff", "\xc3",   "\xed\xa0\x80", "\xe0\x80\xaf", "\x80",
      "*",          "?",          "[",
  };
  const std::vector<std::string> patterns = generated(pieces, 120, 4, 2024),
                                 texts = generated(pieces, 60, 6, 7);
  for (const Road road : {matchUnicode, matchPrepared}) expectGeneralRoadResults(road, patterns, texts);
}

// The byte matcher through a fold made once gives wildcardMatch's results
// under ignore case, over mixed-case patterns with sets, ranges and escapes
// and texts with high bytes, in both locales.
TEST(WildcardGrammar, FoldMadeOnceEqualsTheByteMatcher) {
  const std::vector<std::string> pieces = {"a", "A", "z", "Z", "i",  "I",    "_",    "/",    "*",   "?",
                                           "[", "]", "!", "-", "\\", "\xc3", "\xa9", "\xc9", "\xff"};
  const std::vector<std::string> patterns = generated(pieces, 300, 6, 4711),
                                 texts = generated(pieces, 80, 8, 1174);
  for (const char* name : {"C", "C.UTF-8"}) {
    LocaleScope locale(name);
    ASSERT_TRUE(locale.ok()) << name;
    const ByteFold fold;
    for (const std::string& p : patterns)
      for (const std::string& t : texts)
        ASSERT_EQ(wildcardMatchNoCase(t.c_str(), p.c_str(), fold), wildcardMatch(t.c_str(), p.c_str(), 1))
            << name << " pattern '" << p << "' text '" << t << "'";
  }
  EXPECT_EQ(wildcardMatchNoCase(nullptr, "*", ByteFold()), 0);
  EXPECT_EQ(wildcardMatchNoCase("a", nullptr, ByteFold()), 0);
}

// A fold made once gives the general road's results in the locale it was
// made in, for ASCII texts (which skip the conversion) among texts of every
// other kind: mixed case, wildcards, sets and ranges, characters the table
// folds, ones towlower lowers to or from beyond it, and bytes that are not
// UTF-8, which must take the conversion.
TEST(MatchUnicode, FoldMadeOnceEqualsGeneralRoad) {
  const std::vector<std::string> ascii = charsOf("aAbiIkKzZ_-/*?[]!^\\");
  std::vector<std::string> pieces = ascii;
  for (const char* wide :
       {"\u00e9", "\u00c9", "\u00df", "\u1e9e", "\u0130", "\u0131", "\u212a", "\u01c5", "\ufb01", "\u0301",
        "\u0250", "\u2c6f", "\uff21", "\uff0a", "\U0001F600", "\xff", "\xc3"})
    pieces.push_back(wide);
  std::vector<std::string> patterns = {"lib*", "*/SRC*", "[a-z]*",  "*[A-Z]",  "[\u00e0-\u00ff]*", "[!a-m]*",
                                       "*I*",  "*k",     "\u212a*", "*\u00e9", "[\u0250-\u2c6f]",  "\u0130*"};
  for (const std::string& p : generated(pieces, 250, 6, 5150)) patterns.push_back(p);
  std::vector<std::string> texts = {"", "lib", "LIBRARY", "c:/home/USER/src", "K", "i", "I"};
  for (const std::string& t : generated(ascii, 80, 10, 8080)) texts.push_back(t);
  for (const std::string& t : generated(pieces, 80, 8, 9090)) texts.push_back(t);
  for (const char* name : {"C", "C.UTF-8"}) {
    LocaleScope locale(name);
    ASSERT_TRUE(locale.ok()) << name;
    const WideFold folds[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const std::string& p : patterns) {
      const std::u16string units = utf16(p);
      ASSERT_NE(units, u"<failed>");
      const std::u16string form = nfkc(units);
      for (const std::string& t : texts) {
        for (int flags = 0; flags < 4; ++flags) {
          ASSERT_EQ(matchUnicodePrepared(t.c_str(), form.c_str(), folds[flags]),
                    matchUnicodeGeneral(t.c_str(), p.c_str(), flags & 1, flags >> 1))
              << name << " pattern '" << p << "' text '" << t << "' flags " << flags;
        }
      }
    }
  }
  EXPECT_EQ(matchUnicodePrepared(nullptr, u"*", WideFold(1, 0)), 0);
  EXPECT_EQ(matchUnicodePrepared("a", nullptr, WideFold(1, 0)), 0);
  EXPECT_EQ(matchUnicodePrepared(std::string(1028, 'a').c_str(), u"*", WideFold(1, 0)), 0);
  EXPECT_EQ(matchUnicodePrepared(std::string(1027, 'a').c_str(), u"*", WideFold(1, 0)), 1);
}

// pathFollowsName holds where the path pattern is a star and the name
// pattern (with a star after an ordinary name) in their NFKC forms.
TEST(PathFollowsName, StarThenTheNameInTheirForms) {
  const struct {
    const char* path;
    const char* name;
    int ordinaryName;
    int result;
  } cases[] = {
      {"*src*", "src", 1, 1},
      {"*lib*", "lib*", 0, 1},
      {"*lib*", "lib", 1, 1},
      {"*s?c", "s?c", 0, 1},
      {"*s?c*", "s?c", 1, 0},  // the name has a character of the grammar
      {"*a\\*", "a\\", 1, 0},  // so has a name that ends with a backslash
      {"*src", "src", 1, 0},   // no star after the name
      {"*foo/src*", "src", 1, 0},
      {"c:*src*", "src", 1, 0},
      {"src*", "src", 1, 0},
      {"**src*", "src", 1, 0},
      {"*\uff53rc*", "src", 1, 1},  // the same forms
      {"*src*", "\uff53rc", 1, 1},
      // NFKC makes the fullwidth star a star: "src*" takes "src", "*src**" does not
      {"*src\uff0a*", "src\uff0a", 1, 0},
      {"*src\uff0a", "src\uff0a", 0, 1},
      {"*", "", 0, 0},
      {"", "", 1, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pathFollowsName(c.path, c.name, c.ordinaryName), c.result) << c.path << " " << c.name;
  EXPECT_EQ(pathFollowsName(nullptr, "a", 0), 0);
  EXPECT_EQ(pathFollowsName("*a", nullptr, 0), 0);
}

}  // namespace
