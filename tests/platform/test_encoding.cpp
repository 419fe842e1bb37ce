// Text encoding: the UTF-8/UTF-16 wrappers and the Win32 conversions under
// them (malformed input, buffer sizes, iconv code pages), the code page of the
// locale, and consolePrintf with standard output on a file and on a terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/shim/console.h"
#include "platform/win32/shim/nls.h"
#include "platform/win32/shim/unicode.h"
#include "printed.h"
#include "support/testing.h"

namespace {

using platformtest::AlsoOnTerminal;
using platformtest::Printed;
using platformtest::printedInterleaved;
using platformtest::printedToTerminal;
using vok::testing::capturePrinted;

// Units of a UTF-16 text up to its NUL.
std::u16string units(const char16_t* s) { return std::u16string(s); }

// The result counts UTF-16 units, not characters, and leaves out the NUL: the four bytes F0 9F 98
// 80 are one character but give 2.
TEST(Utf8ToUtf16, ConvertsAndReplacesMalformedInput) {
  struct Case {
    const char* in;
    std::u16string out;
  };
  // Literals such as "a\xFF" "b" are split because a hex escape takes in every hex digit after it,
  // so the b would become part of the number. The count of U+FFFD depends on where a sequence
  // breaks: E2 82 is a good beginning and is replaced as one, while 80 cannot follow E0, so each
  // byte of E0 80 AF is replaced by itself.
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"C:/D\xC3\xA9j\xC3\xA0", u"C:/D\u00E9j\u00E0"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
      // malformed input is replaced, one U+FFFD per broken sequence
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"a\xE2\x82"
       "b",
       u"a\uFFFDb"},                  // cut short
      {"\xC3", u"\uFFFD"},            // cut by the end
      {"\xC0\xAF", u"\uFFFD\uFFFD"},  // overlong '/'
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\x80x", u"\uFFFDx"},
  };
  for (const Case& c : cases) {
    // The buffer starts uninitialised and units() reads up to a NUL, so the comparison relies on
    // the conversion having ended its text.
    char16_t out[64];
    int n = utf8ToUtf16(out, c.in, 64);
    EXPECT_EQ(n, static_cast<int>(c.out.size())) << c.in;
    EXPECT_EQ(units(out), c.out) << c.in;
  }
}

// A conversion into a buffer of size units followed by guard units: its
// result and the text the buffer holds. Fails the test when a guard changed.
template <typename Out, typename In>
std::pair<int, std::basic_string<Out>> convertInBuffer(int (*convert)(Out*, const In*, int), const In* in,
                                                       int size) {
  // The guard units also keep the vector non-empty for size 0, so the converter gets a real
  // pointer and the size alone makes it fail. The size must not be negative here, as the guard
  // loop starts at that index.
  constexpr int kGuard = 8;
  // The filler must not be 0. A converter that fails without writing its NUL then leaves '#' units
  // in the held text, and the comparison with the empty text catches it.
  const Out guard = static_cast<Out>('#');
  std::vector<Out> buf(static_cast<size_t>(size + kGuard), guard);
  int result = convert(buf.data(), in, size);
  for (int i = size; i < size + kGuard; ++i) EXPECT_EQ(buf[i], guard) << "written past the buffer at " << i;
  std::basic_string<Out> held;
  // The loop stops at size even without a NUL, so an unterminated result shows up as a wrong text
  // and not as a read into the guards.
  for (int i = 0; i < size && buf[i] != 0; ++i) held.push_back(buf[i]);
  return {result, held};
}

// The text and its NUL must fit; a failure leaves the empty text and writes
// nothing past the size given.
TEST(Utf8ToUtf16, FailsWhenTextAndNulDoNotFit) {
  struct Case {
    const char* in;
    int units;
    int result;
    std::u16string held;
  };
  // The size includes the NUL: "abc" needs 3 + 1 = 4 units, and 'a' with a surrogate pair needs 1
  // + 2 + 1 = 4, so both fail with 3.
  const Case cases[] = {
      {"abc", 4, 3, u"abc"},
      {"abc", 3, -1, u""},
      {"", 1, 0, u""},
      {"a\xF0\x9F\x98\x80", 4, 3, u"a\U0001F600"},
      {"a\xF0\x9F\x98\x80", 3, -1, u""},  // a pair does not fit in the last unit
  };
  for (const Case& c : cases) {
    auto [result, held] = convertInBuffer(utf8ToUtf16, c.in, c.units);
    EXPECT_EQ(result, c.result) << c.in << " in " << c.units;
    EXPECT_EQ(held, c.held) << c.in << " in " << c.units;
  }
  // Only the result is checked for size 0, since the held text is empty then whatever the
  // converter did.
  EXPECT_EQ(convertInBuffer(utf8ToUtf16, "abc", 0).first, -1);
  // These calls bypass convertInBuffer, which cannot pass a null buffer or a negative size.
  char16_t buf[8];
  EXPECT_EQ(utf8ToUtf16(nullptr, "abc", 8), -1);
  EXPECT_EQ(utf8ToUtf16(buf, nullptr, 8), -1);
  EXPECT_EQ(utf8ToUtf16(buf, "abc", -1), -1);
}

TEST(Utf16ToUtf8, ConvertsAndReplacesUnpairedSurrogates) {
  struct Case {
    std::u16string in;
    const char* out;
  };
  const Case cases[] = {
      {u"", ""},
      {u"c:/d\u00E9j\u00E0", "c:/d\xC3\xA9j\xC3\xA0"},
      {u"\u4E2D\u6587", "\xE4\xB8\xAD\xE6\x96\x87"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {std::u16string(1, 0xD800) + u"x", "\xEF\xBF\xBDx"},
      {u"x" + std::u16string(1, 0xDC00), "x\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    char out[64];
    int n = utf16ToUtf8(out, c.in.c_str(), 64);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.out)));
    EXPECT_STREQ(out, c.out);
  }
}

TEST(Utf16ToUtf8, FailsWhenTextAndNulDoNotFit) {
  struct Case {
    const char16_t* in;
    int bytes;
    int result;
    std::string held;
  };
  // Sizes are in bytes here: two U+00E9 take 2 bytes each, so 5 holds them with the NUL, while 4
  // holds the text alone and must fail.
  const Case cases[] = {
      {u"\u00E9\u00E9", 5, 4, "\xC3\xA9\xC3\xA9"}, {u"\u00E9\u00E9", 4, -1, ""}, {u"", 1, 0, ""},
      {u"\U0001F600", 5, 4, "\xF0\x9F\x98\x80"},   {u"\U0001F600", 4, -1, ""},
  };
  for (const Case& c : cases) {
    auto [result, held] = convertInBuffer(utf16ToUtf8, c.in, c.bytes);
    EXPECT_EQ(result, c.result) << c.bytes;
    EXPECT_EQ(held, c.held) << c.bytes;
  }
  EXPECT_EQ(convertInBuffer(utf16ToUtf8, u"x", 0).first, -1);
  char buf[8];
  EXPECT_EQ(utf16ToUtf8(nullptr, u"x", 8), -1);
  EXPECT_EQ(utf16ToUtf8(buf, nullptr, 8), -1);
}

// Names and paths keep their bytes: a stray byte is the lone unit 0xDC00 +
// byte and back. The plain conversions made it U+FFFD, so a directory whose
// name is not UTF-8 could not be entered again.
TEST(PathConversions, StrayBytesRoundTripAsLoneUnits) {
  struct Case {
    std::string bytes;
    std::u16string units;
  };
  const Case cases[] = {
      {"plain/d\xC3\xA9j\xC3\xA0", u"plain/d\u00E9j\u00E0"},
      {"bad\xFFname", u"bad\xDCFFname"},
      {"\x80\xC3", u"\xDC80\xDCC3"},            // a stray continuation, a cut lead
      {"\xC0\xAF", u"\xDCC0\xDCAF"},            // an overlong '/' stays two bytes
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},  // an encoded surrogate
      {"\xF0\x9F\x98\x80\xE9", u"\U0001F600\xDCE9"},
  };
  for (const Case& c : cases) {
    char16_t wide[64];
    ASSERT_EQ(pathToUtf16(wide, c.bytes.c_str(), 64), static_cast<int>(c.units.size())) << c.bytes;
    EXPECT_EQ(units(wide), c.units) << c.bytes;
    char back[64];
    ASSERT_EQ(pathToUtf8(back, wide, 64), static_cast<int>(c.bytes.size())) << c.bytes;
    EXPECT_EQ(std::string(back), c.bytes);
  }
  // a lone unit that stands for no byte is U+FFFD; what does not fit fails
  char out[8];
  const char16_t lone[] = {0xD800, u'x', 0};
  EXPECT_EQ(pathToUtf8(out, lone, 8), 4);
  EXPECT_STREQ(out, "\xEF\xBF\xBDx");
  EXPECT_EQ(pathToUtf8(out,
                       u"\xDCFF"
                       u"xyz",
                       4),
            -1);
  char16_t small[3];
  EXPECT_EQ(pathToUtf16(small, "\xF0\x9F\x98\x80x", 3), -1);
  EXPECT_EQ(pathToUtf16(small, "ab", 3), 2);
}

// A name of random pieces: ASCII runs, well-formed sequences of every length,
// and bytes that begin or continue no sequence.
std::string generatedName(std::mt19937& rng) {
  static const char* const pieces[] = {
      "a",    "Zq-9 ", "/",    "\x7F",     "\xC3\xA9",     "\xE4\xB8\xAD", "\xF0\x9F\x98\x80",
      "\xFF", "\x80",  "\xC3", "\xE4\xB8", "\xED\xA0\x80", "\xC0\xAF"};
  std::uniform_int_distribution<size_t> piece(0, sizeof pieces / sizeof pieces[0] - 1), count(0, 12);
  std::string name;
  for (size_t n = count(rng); n > 0; --n) name += pieces[piece(rng)];
  return name;
}

// The units of a name taken one sequence at a time, a stray byte as 0xDC00 +
// byte: the conversion without its ASCII shortcut.
std::u16string unitsOneSequenceAtATime(const std::string& name) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  for (size_t left = name.size(); left > 0;) {
    char32_t cp = 0;
    int length = vok::utf::decodeUtf8(p, left, cp);
    char16_t pair[2];
    if (length == 0) {
      out.push_back(static_cast<char16_t>(0xDC00 + *p));
      length = 1;
    } else {
      out.append(pair, static_cast<size_t>(vok::utf::encodeUtf16(cp, pair)));
    }
    p += length;
    left -= static_cast<size_t>(length);
  }
  return out;
}

// The ASCII shortcuts of the name conversions (a scan converts every
// directory's path both ways) give what the conversion one sequence at a time
// gives, and fail alike when the text does not fit, over generated names;
// the Win32 layer's own conversion of host names gives the same units.
TEST(PathConversions, AsciiShortcutsGiveTheUnitsOfTheSequenceRoad) {
  std::mt19937 rng(20261229);
  for (int round = 0; round < 2000; ++round) {
    const std::string name = generatedName(rng);
    const std::u16string expected = unitsOneSequenceAtATime(name);
    EXPECT_EQ(win32shim::wideOfHostBytes(name.data(), name.size()), expected);
    for (int room = 1; room <= static_cast<int>(expected.size()) + 2; ++room) {
      std::vector<char16_t> wide(static_cast<size_t>(room), u'?');
      const bool fits = expected.size() < static_cast<size_t>(room);
      ASSERT_EQ(pathToUtf16(wide.data(), name.c_str(), room), fits ? static_cast<int>(expected.size()) : -1);
      EXPECT_EQ(units(wide.data()), fits ? expected : u"");
    }
    for (int room = 1; room <= static_cast<int>(name.size()) + 2; ++room) {
      std::vector<char> back(static_cast<size_t>(room), '?');
      const bool fits = name.size() < static_cast<size_t>(room);
      ASSERT_EQ(pathToUtf8(back.data(), expected.c_str(), room), fits ? static_cast<int>(name.size()) : -1);
      EXPECT_EQ(std::string(back.data()), fits ? name : "");
    }
  }
}

TEST(Utf8Utf16, RoundTripOfEveryPlane) {
  std::string text;
  // These values stand at the edges of the one, two, three and four byte forms of UTF-8 and on
  // both sides of the surrogate range D800 to DFFF. Zero is left out because it would end the
  // text.
  for (char32_t cp :
       {0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    // Both arrays have room for the longest form and a NUL, 4 + 1 bytes and 2 + 1 units. The zero
    // fill of wide is what ends the input after one or two units.
    char bytes[5] = {};
    char16_t wide[3] = {};
    if (cp < 0x10000) {
      wide[0] = static_cast<char16_t>(cp);
    } else {
      // The 20 bits left after taking off 0x10000 are shared between the two halves. For 0x10FFFF
      // that is 0xFFFFF, which gives 0x3FF twice and so the pair DBFF DFFF; 0x10000 gives D800
      // DC00.
      wide[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      wide[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    ASSERT_GT(utf16ToUtf8(bytes, wide, 5), 0);
    text += bytes;
  }
  // The joined text has 29 bytes and 13 units (nine single units and two pairs), so neither buffer
  // can be the reason for a failure.
  char16_t wide[64];
  char back[128];
  ASSERT_GT(utf8ToUtf16(wide, text.c_str(), 64), 0);
  ASSERT_EQ(utf16ToUtf8(back, wide, 128), static_cast<int>(text.size()));
  EXPECT_EQ(text, back);
}

TEST(Win32Conversion, SizesFlagsAndErrors) {
  // size queries count the NUL when the length is -1, not otherwise
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "d\xC3\xA9j", -1, nullptr, 0), 4);
  // The four bytes hold three characters, and an explicit length adds no NUL, so this is one less
  // than the query above.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "d\xC3\xA9j", 4, nullptr, 0), 3);
  // U+00E9 takes two bytes, so the count is 1 + 2 + 1 and the NUL.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"d\u00E9j", -1, nullptr, 0, nullptr, nullptr), 5);

  WCHAR w[2];
  // The last error is cleared so that the code checked below comes from this call. "abc" and its
  // NUL need 4 units and w has 2.
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, w, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", -1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  // A length of 0 is an error and not an empty text; only -1 asks for the NUL to be searched.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, w, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0x4000, "abc", -1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", -1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // For UTF-8 the pointer that reports use of the default character must be null; passing one
  // fails the call even though the text converts.
  BOOL used = FALSE;
  char b[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"x", -1, b, 8, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800", -1, b, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(Win32Conversion, SingleByteCodePagesThroughIconv) {
  struct Case {
    UINT page;
    const char* bytes;
    std::u16string wide;
  };
  // Each page gives one byte per character and each character is one UTF-16 unit, so both
  // directions return the same n, NUL included.
  const Case cases[] = {
      {1252, "\x80 \xE9", u"\u20AC \u00E9"}, {1250, "\x8A", u"\u0160"},
      {850, "\x82\x9B", u"\u00E9\u00F8"},    {437, "\x82\xE1", u"\u00E9\u00DF"},
      {28591, "\xE9\xFF", u"\u00E9\u00FF"},  {28592, "\xB5", u"\u013E"},
  };
  for (const Case& c : cases) {
    WCHAR w[16];
    int n = MultiByteToWideChar(c.page, 0, c.bytes, -1, w, 16);
    EXPECT_EQ(n, static_cast<int>(c.wide.size()) + 1) << c.page;
    EXPECT_EQ(units(w), c.wide) << c.page;
    char b[16];
    // Starting from TRUE shows that the call itself clears the flag when nothing was replaced; the
    // case after the loop starts from FALSE for the opposite reason.
    BOOL used = TRUE;
    EXPECT_EQ(WideCharToMultiByte(c.page, 0, c.wide.c_str(), -1, b, 16, nullptr, &used), n) << c.page;
    EXPECT_STREQ(b, c.bytes) << c.page;
    EXPECT_FALSE(used);
  }
  // what the code page cannot hold becomes the default character
  char b[16];
  BOOL used = FALSE;
  // The surrogate pair is replaced as one character, giving a, ?, ?, b and the NUL, which makes 5.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u4E2D\U0001F600b", -1, b, 16, nullptr, &used), 5);
  EXPECT_STREQ(b, "a??b");
  EXPECT_TRUE(used);
  EXPECT_EQ(WideCharToMultiByte(28591, 0, u"\u4E2D", -1, b, 16, "*", nullptr), 2);
  EXPECT_STREQ(b, "*");
  // a byte the code page does not define is replaced, not a failure
  WCHAR w[4];
  EXPECT_EQ(MultiByteToWideChar(20127, 0, "a\xE9", -1, w, 4), 3);
  EXPECT_EQ(units(w), u"a\uFFFD");
}

TEST(CodePage, FollowsTheLocaleCodeset) {
  {
    vok::testing::LocaleScope c("C");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(GetACP(), 20127u);
    EXPECT_EQ(query_con_codepage(), 20127);
  }
  vok::testing::LocaleScope utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  EXPECT_EQ(GetACP(), 65001u);
  EXPECT_EQ(GetConsoleOutputCP(), 65001u);
  EXPECT_EQ(query_con_codepage(), 65001);
}

TEST(CodePage, CodesetNames) {
  struct Case {
    const char* codeset;
    UINT page;
  };
  // The ISO-8859 pages follow 28590 plus the part number, as in 28605 for part 15. Part 12 does
  // not exist, so it must not become 28602 but fall back to 20127 like the unknown and empty
  // names.
  const Case cases[] = {
      {"UTF-8", 65001},
      {"utf8", 65001},
      {"ISO-8859-1", 28591},
      {"ISO-8859-2", 28592},
      {"ISO-8859-15", 28605},
      {"CP1252", 1252},
      {"CP1250", 1250},
      {"CP850", 850},
      {"IBM437", 437},
      {"WINDOWS-1251", 1251},
      {"ANSI_X3.4-1968", 20127},
      {"KOI8-R", 20866},
      {"EUC-JP", 20932},
      {"BIG5", 950},
      {"no-such-set", 20127},
      {"CP99999", 20127},
      {"", 20127},
      {"ISO-8859-12", 20127},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codePageOfCodeset(c.codeset), c.page) << c.codeset;
    // every page the layer reports can be converted
    EXPECT_NE(iconvNameOfCodePage(c.page), nullptr) << c.codeset;
    WCHAR w[4];
    EXPECT_EQ(MultiByteToWideChar(c.page, 0, "ab", -1, w, 4), 3) << c.codeset;
  }
  EXPECT_EQ(codePageOfCodeset(nullptr), 20127u);
  EXPECT_EQ(iconvNameOfCodePage(12345), nullptr);
}

TEST(ConsolePrintf, RedirectedOutputGetsTheUtf8Bytes) {
  // The plain printf calls check that consolePrintf keeps its place in the same buffered stream.
  Printed printed = capturePrinted([] {
    std::printf("before ");
    consolePrintf("-> %s\n", "c:/d\xC3\xA9j\xC3\xA0/\xE4\xB8\xAD");
    std::printf("after %d\n", 1);
    consolePrintf("Vok: %s added to file %s\n", "c:/a b", "c:/t.txt");
  });
  EXPECT_EQ(printed.out,
            "before -> c:/d\xC3\xA9j\xC3\xA0/\xE4\xB8\xAD\nafter 1\nVok: c:/a b added to file c:/t.txt\n");
}

TEST(ConsolePrintf, NonUtf8BytesOfAnArgumentPassUnchanged) {
  // FF and the cut-off C3 would become U+FFFD in a trip through UTF-16, so this shows that a file
  // receives the original bytes.
  EXPECT_EQ(capturePrinted([] { consolePrintf("%s|\n", "a\xFF\xC3"); }).out, "a\xFF\xC3|\n");
}

// A message to the console is cut to 1027 bytes; a file or a pipe, which
// programs read, gets all of it with its line end (the cut lost it there).
TEST(ConsolePrintf, LongMessageIsCutTo1027BytesOnTheConsoleOnly) {
  const std::string longPath(2000, 'x');
  const std::string cut = "-> " + std::string(DD_MAXPATH - 1 - 3, 'x');
  auto print = [&] { consolePrintf("-> %s\n", longPath.c_str()); };
  EXPECT_EQ(capturePrinted(print).out, "-> " + longPath + "\n");
  std::optional<Printed> console = printedToTerminal(print);
  if (!console) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_EQ(console->out, cut);
}

TEST(ConsolePrintf, FormatTooLongToConvertTakesTheFallback) {
  // The "A:" in front marks the fallback. Its output here is 2 + 1500 + 5 = 1507 bytes, so the cut
  // to 1027 does not apply on this road.
  std::string format(1500, 'f');
  format += " %s\n";
  EXPECT_EQ(capturePrinted([&] { consolePrintf(format.c_str(), "arg"); }).out,
            "A:" + std::string(1500, 'f') + " arg\n");
}

// A message and what follows it on standard error (the system's text after
// a failed operation's head) reach a shared file in the order written.
TEST(ConsolePrintf, KeepsItsOrderWithStandardError) {
  std::string format(1500, 'f');
  format += " %s: ";
  // Standard error is unbuffered while standard output on a file is normally held back, so without
  // a flush in consolePrintf the error text would come first. Both the usual road and the fallback
  // are tried.
  const std::string both = printedInterleaved([&] {
    consolePrintf("Vok: error: Unable to change to directory %s: ", "c:/x");
    std::fprintf(stderr, "No such file or directory\n");
    consolePrintf(format.c_str(), "arg");  // the fallback
    std::fprintf(stderr, "text\n");
  });
  EXPECT_EQ(both, "Vok: error: Unable to change to directory c:/x: No such file or directory\nA:" +
                      std::string(1500, 'f') + " arg: text\n");
}

TEST(ConsolePrintf, ConsoleGetsTheTextInTheLocaleCodePage) {
  const char* path = "c:/d\xC3\xA9j\xC3\xA0";
  auto print = [&] { consolePrintf("-> %s\n", path); };
  // Declared outside the block so that the captured text outlives the locale scope it was printed
  // under.
  std::optional<Printed> utf8Console;
  {
    vok::testing::LocaleScope utf8("C.UTF-8");
    if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
    utf8Console = printedToTerminal(print);
  }
  if (!utf8Console) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_EQ(utf8Console->out, "-> c:/d\xC3\xA9j\xC3\xA0\n");
  std::optional<Printed> asciiConsole;
  {
    vok::testing::LocaleScope ascii("C");  // US-ASCII: what it cannot show becomes '?'
    asciiConsole = printedToTerminal(print);
  }
  ASSERT_TRUE(asciiConsole);
  // Each accented letter is two bytes in the path but gives a single '?', since the replacement is
  // made per character.
  EXPECT_EQ(asciiConsole->out, "-> c:/d?j?\n");
}

// The console write goes through standard output's stream: it keeps its
// place among the program's printf output and before what follows on
// standard error.
TEST(ConsolePrintf, ConsoleWriteKeepsItsPlaceAmongOtherOutput) {
  vok::testing::LocaleScope utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  // Standard error goes to the same terminal, so one captured text shows the order of both
  // streams.
  std::optional<Printed> console = printedToTerminal(
      [] {
        std::printf("before ");
        consolePrintf("-> %s\n", "c:/d\xC3\xA9j\xC3\xA0");
        std::printf("after ");
        consolePrintf("Vok: error: Unable to create directory %s: ", "c:/x");
        std::fprintf(stderr, "File exists\n");
        std::printf("end\n");
      },
      AlsoOnTerminal::standardError);
  if (!console) GTEST_SKIP() << "no pseudo-terminal";
  EXPECT_EQ(console->out,
            "before -> c:/d\xC3\xA9j\xC3\xA0\nafter Vok: error: Unable to create directory c:/x: File "
            "exists\nend\n");
}

TEST(ConsoleShim, HandlesAndModes) {
  HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_NE(h, GetStdHandle(STD_ERROR_HANDLE));
  EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);

  // standard output on a file is no console: the mode test and the write fail
  DWORD mode = 0;
  // The non-zero start shows that a failed write sets the count to 0, and the TRUE values below
  // likewise show that the calls returned FALSE.
  DWORD written = 99;
  BOOL modeOk = TRUE, writeOk = TRUE;
  DWORD modeError = 0, writeError = 0;
  Printed redirected = capturePrinted([&] {
    modeOk = GetConsoleMode(h, &mode);
    // The error is read right after the call, before other calls can change it. It is then
    // cleared, because both failures give the same code and the second could otherwise pass on the
    // first one's.
    modeError = GetLastError();
    SetLastError(0);
    writeOk = WriteConsoleW(h, u"lost", 4, &written, nullptr);
    writeError = GetLastError();
  });
  EXPECT_FALSE(modeOk);
  EXPECT_EQ(modeError, ERROR_INVALID_HANDLE);
  EXPECT_FALSE(writeOk);
  EXPECT_EQ(writeError, ERROR_INVALID_HANDLE);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(redirected.out, "");

  // The handle was fetched before the redirection, and the same value now works as a console, so
  // it follows whatever standard output is at the time of the call.
  std::optional<Printed> console = printedToTerminal([&] {
    modeOk = GetConsoleMode(h, &mode);
    // Only 3 of the 6 units are asked for, so the length given decides and not the NUL.
    writeOk = WriteConsoleW(h, u"abcdef", 3, &written, nullptr);
  });
  if (!console) return;
  EXPECT_TRUE(modeOk);
  EXPECT_TRUE(writeOk);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(console->out, "abc");
  EXPECT_FALSE(WriteConsoleW(reinterpret_cast<HANDLE>(&written), u"x", 1, &written, nullptr));
}

}  // namespace
