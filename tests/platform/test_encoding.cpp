// Text encoding: the UTF-8/UTF-16 wrappers and the Win32 conversions under
// them (malformed input, buffer sizes, iconv code pages), the code page of the
// locale, and consolePrintf with standard output on a file and on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/shim/console.h"
#include "platform/win32/shim/nls.h"

namespace {

// Units of a UTF-16 text up to its NUL.
std::u16string units(const char16_t* s) { return std::u16string(s); }

TEST(Utf8ToUtf16, ConvertsAndReplacesMalformedInput) {
  struct Case {
    const char* in;
    std::u16string out;
  };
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
    char16_t out[64];
    int n = utf8ToUtf16(out, c.in, 64);
    EXPECT_EQ(n, static_cast<int>(c.out.size())) << c.in;
    EXPECT_EQ(units(out), c.out) << c.in;
  }
}

TEST(Utf8ToUtf16, FailsWhenTextAndNulDoNotFit) {
  char16_t buf[8];
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(utf8ToUtf16(buf, "abc", 4), 3);
  EXPECT_EQ(units(buf), u"abc");
  std::fill(std::begin(buf), std::end(buf), u'#');
  EXPECT_EQ(utf8ToUtf16(buf, "abc", 3), -1);
  EXPECT_EQ(buf[3], u'#') << "written past the given size";
  EXPECT_EQ(buf[0], 0) << "a failed conversion leaves the empty text";
  // a pair does not fit in the last unit
  EXPECT_EQ(utf8ToUtf16(buf, "a\xF0\x9F\x98\x80", 3), -1);
  EXPECT_EQ(utf8ToUtf16(buf, "abc", 0), -1);
  EXPECT_EQ(utf8ToUtf16(nullptr, "abc", 8), -1);
  EXPECT_EQ(utf8ToUtf16(buf, nullptr, 8), -1);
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
  char buf[8];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(utf16ToUtf8(buf, u"\u00E9\u00E9", 5), 4);
  EXPECT_STREQ(buf, "\xC3\xA9\xC3\xA9");
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(utf16ToUtf8(buf, u"\u00E9\u00E9", 4), -1);
  EXPECT_EQ(buf[4], '#');
  EXPECT_EQ(utf16ToUtf8(buf, u"x", 0), -1);
}

TEST(Utf8Utf16, RoundTripOfEveryPlane) {
  std::string text;
  for (char32_t cp :
       {0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    char bytes[5] = {};
    char16_t wide[3] = {};
    if (cp < 0x10000) {
      wide[0] = static_cast<char16_t>(cp);
    } else {
      wide[0] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      wide[1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    ASSERT_GT(utf16ToUtf8(bytes, wide, 5), 0);
    text += bytes;
  }
  char16_t wide[64];
  char back[128];
  ASSERT_GT(utf8ToUtf16(wide, text.c_str(), 64), 0);
  ASSERT_EQ(utf16ToUtf8(back, wide, 128), static_cast<int>(text.size()));
  EXPECT_EQ(text, back);
}

TEST(Win32Conversion, SizesFlagsAndErrors) {
  // size queries count the NUL when the length is -1, not otherwise
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "d\xC3\xA9j", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "d\xC3\xA9j", 4, nullptr, 0), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"d\u00E9j", -1, nullptr, 0, nullptr, nullptr), 5);

  WCHAR w[2];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, w, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", -1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, w, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0x4000, "abc", -1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", -1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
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
    BOOL used = TRUE;
    EXPECT_EQ(WideCharToMultiByte(c.page, 0, c.wide.c_str(), -1, b, 16, nullptr, &used), n) << c.page;
    EXPECT_STREQ(b, c.bytes) << c.page;
    EXPECT_FALSE(used);
  }
  // what the code page cannot hold becomes the default character
  char b[16];
  BOOL used = FALSE;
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

// Sets the locale of LC_ALL for one test and puts the old one back.
class LocaleScope {
 public:
  explicit LocaleScope(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

TEST(CodePage, FollowsTheLocaleCodeset) {
  {
    LocaleScope c("C");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(GetACP(), 20127u);
    EXPECT_EQ(query_con_codepage(), 20127);
  }
  LocaleScope utf8("C.UTF-8");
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

// Points file descriptor 1 at another file for one test; stdio's stdout stays
// the stream, as when the program's output is redirected.
class StdoutRedirect {
 public:
  explicit StdoutRedirect(int fd) {
    std::fflush(stdout);
    saved_ = dup(1);
    dup2(fd, 1);
  }
  ~StdoutRedirect() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

// A temporary file and what was written to it.
class TempFile {
 public:
  TempFile() : file_(std::tmpfile()) {}
  ~TempFile() {
    if (file_) std::fclose(file_);
  }
  int fd() const { return fileno(file_); }
  std::string contents() const {
    std::string s;
    char buf[4096];
    ssize_t n;
    for (off_t at = 0; (n = pread(fd(), buf, sizeof buf, at)) > 0; at += n)
      s.append(buf, static_cast<size_t>(n));
    return s;
  }

 private:
  FILE* file_;
};

TEST(ConsolePrintf, RedirectedOutputGetsTheUtf8Bytes) {
  TempFile out;
  {
    StdoutRedirect redirect(out.fd());
    std::printf("before ");
    consolePrintf("-> %s\n", "c:/d\xC3\xA9j\xC3\xA0/\xE4\xB8\xAD");
    std::printf("after %d\n", 1);
    consolePrintf("Vok: %s added to file %s\n", "c:/a b", "c:/t.txt");
  }
  EXPECT_EQ(out.contents(),
            "before -> c:/d\xC3\xA9j\xC3\xA0/\xE4\xB8\xAD\nafter 1\nVok: c:/a b added to file c:/t.txt\n");
}

TEST(ConsolePrintf, NonUtf8BytesOfAnArgumentPassUnchanged) {
  TempFile out;
  {
    StdoutRedirect redirect(out.fd());
    consolePrintf("%s|\n", "a\xFF\xC3");
  }
  EXPECT_EQ(out.contents(), "a\xFF\xC3|\n");
}

TEST(ConsolePrintf, LongMessageIsCutTo1027Bytes) {
  TempFile out;
  std::string longPath(2000, 'x');
  {
    StdoutRedirect redirect(out.fd());
    consolePrintf("-> %s\n", longPath.c_str());
  }
  EXPECT_EQ(out.contents(), "-> " + std::string(DD_MAXPATH - 1 - 3, 'x'));
}

TEST(ConsolePrintf, FormatTooLongToConvertTakesTheFallback) {
  TempFile out;
  std::string format(1500, 'f');
  format += " %s\n";
  {
    StdoutRedirect redirect(out.fd());
    consolePrintf(format.c_str(), "arg");
  }
  EXPECT_EQ(out.contents(), "A:" + std::string(1500, 'f') + " arg\n");
}

// A terminal for standard output: the slave side of a pseudo-terminal in raw
// mode, read back through the master side.
class Terminal {
 public:
  Terminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    termios t;
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
  }
  ~Terminal() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  bool ok() const { return master_ >= 0; }
  int slave() const { return slave_; }
  // What the terminal received: want bytes, or less after two idle seconds.
  std::string received(size_t want) {
    std::string s;
    pollfd p{master_, POLLIN, 0};
    char buf[4096];
    while (s.size() < want && poll(&p, 1, 2000) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      s.append(buf, static_cast<size_t>(n));
    }
    return s;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST(ConsolePrintf, ConsoleGetsTheTextInTheLocaleCodePage) {
  Terminal term;
  if (!term.ok()) GTEST_SKIP() << "no pseudo-terminal";
  const char* path = "c:/d\xC3\xA9j\xC3\xA0";
  {
    LocaleScope utf8("C.UTF-8");
    if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
    StdoutRedirect redirect(term.slave());
    consolePrintf("-> %s\n", path);
  }
  const std::string utf8Line = "-> c:/d\xC3\xA9j\xC3\xA0\n";
  EXPECT_EQ(term.received(utf8Line.size()), utf8Line);
  {
    LocaleScope ascii("C");  // US-ASCII: what it cannot show becomes '?'
    StdoutRedirect redirect(term.slave());
    consolePrintf("-> %s\n", path);
  }
  EXPECT_EQ(term.received(11), "-> c:/d?j?\n");
}

TEST(ConsoleShim, HandlesAndModes) {
  TempFile out;
  Terminal term;
  HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_NE(h, GetStdHandle(STD_ERROR_HANDLE));
  EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);
  DWORD mode = 0;
  DWORD written = 99;
  {
    StdoutRedirect redirect(out.fd());
    EXPECT_FALSE(GetConsoleMode(h, &mode));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(WriteConsoleW(h, u"lost", 4, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(written, 0u);
  }
  EXPECT_EQ(out.contents(), "");
  if (!term.ok()) return;
  {
    StdoutRedirect redirect(term.slave());
    EXPECT_TRUE(GetConsoleMode(h, &mode));
    EXPECT_TRUE(WriteConsoleW(h, u"abcdef", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
  }
  EXPECT_EQ(term.received(3), "abc");
  EXPECT_FALSE(WriteConsoleW(reinterpret_cast<HANDLE>(&written), u"x", 1, &written, nullptr));
}

}  // namespace
