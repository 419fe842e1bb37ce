// The chooser's parts that run without a screen: the collation sort, the
// width helpers, the numbered chooser on standard output, the number input,
// the terminal-safe display of control characters, and the fallback when no
// terminal can be used. The screens themselves are tested in tests/screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "containers/guards.h"
#include "database/input.h"
#include "platform/terminal.h"
#include "support/testing.h"
#include "ui/chooser.h"
#include "ui/curses_screen.h"

namespace {

using vok::testing::LocaleScope;
using vok::testing::TempDir;
using vok::testing::writeFile;

using Texts = std::vector<std::string>;

// Makes a nameset holding copies of the texts.
nameset listOf(const Texts& texts) {
  nameset set = namesetNew();
  for (const std::string& t : texts) addToNamesetArray(textNew(t.c_str()), set);
  return set;
}

Texts textsOf(nameset set) {
  Texts out;
  for (unsigned i = 0; i < namesetCount(set); ++i) out.push_back(namesetAt(i, set));
  return out;
}

// The sorted form of the texts.
Texts sorted(const Texts& texts) {
  nameset set = listOf(texts);
  sortNameset(set);
  Texts out = textsOf(set);
  namesetRelease(set, 1);
  return out;
}

// Makes a locale that is not installed loadable: compiled once into the build
// tree with localedef, when that is at hand. False when it cannot be had.
bool localeAvailable(const std::string& name) {
  {
    LocaleScope probe(name.c_str());
    if (probe.ok()) return true;
  }
  const std::string dir = std::string(VOK_BINARY_DIR) + "/test-locales";
  const std::string::size_type dot = name.find('.');
  if (dot == std::string::npos) return false;
  mkdir(dir.c_str(), 0755);
  const std::string target = dir + "/" + name;
  struct stat st;
  if (stat(target.c_str(), &st) != 0) {
    const std::string cmd = "localedef -i " + name.substr(0, dot) + " -f " + name.substr(dot + 1) + " '" +
                            target + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 && stat(target.c_str(), &st) != 0) return false;
  }
  setenv("LOCPATH", dir.c_str(), 1);
  LocaleScope compiled(name.c_str());
  return compiled.ok();
}

// Standard input read from a file with the given content, for askNumber.
class FedStdin {
 public:
  explicit FedStdin(const std::string& content) {
    const std::string path = dir_ / "stdin";
    writeFile(path, content);
    EXPECT_NE(std::freopen(path.c_str(), "r", stdin), nullptr);
  }

 private:
  TempDir dir_{"vok-chooser-stdin"};
};

// ---- sort ----

TEST(ChooserSort, OrdersByCodePointInCUtf8) {
  LocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.ok());
  struct Case {
    Texts in, out;
  } cases[] = {
      {{}, {}},
      {{"/only"}, {"/only"}},
      {{"/c", "/a", "/b"}, {"/a", "/b", "/c"}},
      {{"/b", "/a", "/b", "/a"}, {"/a", "/a", "/b", "/b"}},
      {{"/b", "/B", "/a"}, {"/B", "/a", "/b"}},
      // a character beyond the BMP sorts after U+FFFD: units are joined into
      // characters before collating, not compared as surrogates
      {{"/\U0001F600", "/\uFFFD", "/z"}, {"/z", "/\uFFFD", "/\U0001F600"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted(c.in), c.out);
}

TEST(ChooserSort, FollowsTheLocaleCollation) {
  if (!localeAvailable("en_US.UTF-8")) GTEST_SKIP() << "en_US.UTF-8 is not available";
  LocaleScope locale("en_US.UTF-8");
  ASSERT_TRUE(locale.ok());
  EXPECT_EQ(sorted({"/cherry", "/Banana", "/apple", "/Zeta"}),
            (Texts{"/apple", "/Banana", "/cherry", "/Zeta"}));
  // Texts too long to convert are compared with the byte collation of the
  // same locale, still not in plain byte order.
  const std::string tail(1100, 'x');
  EXPECT_EQ(sorted({"/c" + tail, "/B" + tail, "/a" + tail}), (Texts{"/a" + tail, "/B" + tail, "/c" + tail}));
  EXPECT_EQ(sorted({"/c", "/B" + tail, "/a"}), (Texts{"/a", "/B" + tail, "/c"}));
}

TEST(ChooserSort, MatchesAPlainSortOnALargeList) {
  LocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.ok());
  Texts in;
  unsigned seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    in.push_back("/d" + std::to_string(seed % 700));  // many repeats
  }
  for (int i = 0; i < 500; ++i) in.push_back("/e" + std::to_string(1000 + i));  // an ordered run
  Texts want = in;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(sorted(in), want);
}

// The sort works out each entry's collation key once; the order must be the
// one the locale's wide collation gives pair by pair.
TEST(ChooserSort, KeysGiveTheLocaleOrderOnAMixedList) {
  const char* name = localeAvailable("en_US.UTF-8") ? "en_US.UTF-8" : "C.UTF-8";
  LocaleScope locale(name);
  ASSERT_TRUE(locale.ok());
  const char* pieces[] = {"a", "B", "\xc3\xa9", "E", "e", "\xc3\x9f", "ss", "z", "\xc3\x85", "0", "-"};
  Texts in;
  unsigned seed = 7;
  for (int i = 0; i < 2000; ++i) {
    std::string t = "/";
    for (int k = 0; k < 3; ++k) {
      seed = seed * 1103515245u + 12345u;
      t += pieces[(seed >> 16) % (sizeof pieces / sizeof *pieces)];
    }
    in.push_back(t);
  }
  Texts out = sorted(in);
  ASSERT_EQ(out.size(), in.size());
  auto wide = [](const std::string& t) {
    std::wstring w(t.size() + 1, L'\0');
    w.resize(std::mbstowcs(&w[0], t.c_str(), w.size()));
    return w;
  };
  for (size_t i = 1; i < out.size(); ++i)
    EXPECT_LE(std::wcscoll(wide(out[i - 1]).c_str(), wide(out[i]).c_str()), 0) << out[i - 1] << " " << out[i];
  std::sort(in.begin(), in.end());
  std::sort(out.begin(), out.end());
  EXPECT_EQ(out, in);  // the same entries, none lost or doubled
}

// Where the locale collates by code point, the sort takes plain byte order
// for the locale's collation of the wide forms when every entry converts
// faithfully. Both roads must give the same order: on lists of well-formed
// entries (those too long to convert included), and on lists with entries
// that convert with U+FFFD in place of bytes, which take the general road.
// The byte order compares eight bytes after the beginning that all entries
// share at once: some lists share beginnings of several lengths, and many of
// their entries the next eight bytes or a part of them.
TEST(ChooserSort, ByteOrderGivesTheCollationOrderWhereTheLocaleCollatesByCodePoint) {
  const char* pieces[] = {"a", "B", "/", " ", "-", "\x01", "\x7f", "\xc3\xa9", "\xef\xbf\xbd", "\xee\x80\x80",
                          "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf",
                          // not well-formed: an encoded surrogate, an overlong NUL, stray bytes
                          "\xed\xa0\x80", "\xc0\x80", "\xff", "\x80", "\xe2\x82"};
  const unsigned wellFormed = 12;
  unsigned seed = 99;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    LocaleScope locale(name);
    ASSERT_TRUE(locale.ok()) << name;
    for (int round = 0; round < 20; ++round) {
      const unsigned kinds = round % 2 == 0 ? wellFormed : sizeof pieces / sizeof *pieces;
      const std::string shared = std::string("/home/user/").substr(0, round % 4 < 2 ? 0 : round % 12);
      Texts in;
      for (int i = 0; i < 300; ++i) {
        std::string t = shared;
        if (next() % 2 == 0) t += std::string("abcdefghij").substr(0, next() % 11);
        const unsigned n = next() % 6;
        for (unsigned k = 0; k < n; ++k) t += pieces[next() % kinds];
        if (next() % 50 == 0) t += std::string(DD_MAXPATH, 'x');  // too long to convert
        in.push_back(t);
      }
      nameset fast = listOf(in), general = listOf(in);
      if (round % 3 == 0) {
        free(fast->array[7]);  // a missing entry counts as empty
        fast->array[7] = nullptr;
        free(general->array[7]);
        general->array[7] = nullptr;
      }
      sortNamesetRange(fast, 0, 299);
      sortNamesetRangeCollated(general, 0, 299);
      for (unsigned i = 0; i < 300; ++i) {
        const char* f = fast->array[i];
        const char* g = general->array[i];
        ASSERT_EQ(f == nullptr, g == nullptr) << name << " round " << round << " slot " << i;
        if (f != nullptr) {
          ASSERT_STREQ(f, g) << name << " round " << round << " slot " << i;
        }
      }
      namesetRelease(fast, 1);
      namesetRelease(general, 1);
    }
  }
}

// A byte that is no part of well-formed UTF-8 converts to U+FFFD, which
// sorts before U+1F600, whose first byte is lower: the sort must see the
// byte wherever it stands, also after a long ASCII beginning.
TEST(ChooserSort, AStrayByteAfterAsciiTakesTheCollation) {
  LocaleScope locale("C");
  ASSERT_TRUE(locale.ok());
  for (size_t length = 0; length <= 20; ++length) {
    const std::string ascii(length, 'a');
    nameset set = listOf({ascii + "\xf0\x9f\x98\x80", ascii + "\xff"});
    sortNameset(set);
    EXPECT_EQ(textsOf(set), (Texts{ascii + "\xff", ascii + "\xf0\x9f\x98\x80"})) << length;
    namesetRelease(set, 1);
  }
}

TEST(ChooserSort, RangeSortsOnlyItsSlotsAndIgnoresBadInput) {
  nameset set = listOf({"/d", "/c", "/b", "/a"});
  sortNamesetRange(set, 1, 2);
  EXPECT_EQ(textsOf(set), (Texts{"/d", "/b", "/c", "/a"}));
  sortNamesetRange(set, -5, 99);  // clamped to the slots there are
  EXPECT_EQ(textsOf(set), (Texts{"/a", "/b", "/c", "/d"}));
  namesetRelease(set, 1);
  sortNameset(nullptr);
  nameset empty = namesetNew();
  sortNameset(empty);
  EXPECT_EQ(namesetCount(empty), 0u);
  namesetRelease(empty, 1);
}

// ---- widths ----

TEST(ChooserWidth, WidestEntryButAtLeast32) {
  LocaleScope locale("C.UTF-8");
  std::string wide = "/";
  for (int i = 0; i < 20; ++i) wide += "\u65e5";  // two columns each
  struct Case {
    Texts entries;
    unsigned width;
  } cases[] = {
      {{}, 32},
      {{"/a", "/b"}, 32},
      {{"/a", "/" + std::string(40, 'x')}, 41},
      {{wide, "/short"}, 41},
  };
  for (const Case& c : cases) {
    nameset list = listOf(c.entries);
    EXPECT_EQ(maxLength(list), c.width);
    VokStack stack = VokStackNew(10);
    for (const std::string& e : c.entries) addToVokStackDir(textNew(e.c_str()), stack);
    EXPECT_EQ(maxLengthStack(stack), c.width);
    VokStackRelease(stack, 1);
    namesetRelease(list, 1);
  }
}

TEST(ChooserWidth, NullGives32WithAMessage) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(maxLength(nullptr), 32u);
  EXPECT_EQ(maxLengthStack(nullptr), 32u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Vok: error in maxLength(), list == NULL\nVok: error in maxLengthStack(), s == NULL\n");
}

// ---- askNumber ----

TEST(AskNumber, ReadsOneLine) {
  struct Case {
    const char* input;
    int first;   // the first askNumber
    int second;  // the next one, to show what was left of the input
  } cases[] = {
      {"5\n7\n", 5, 7},
      {"  12\n", 12, -1},
      {"\t9\n", 9, -1},
      {"-3\n", -3, -1},
      {"+4\n", 4, -1},
      {"\n8\n", 0, 8},  // an empty line is 0
      {"abc\n", 0, -1},
      {"12abc\n", 12, -1},
      {"", -1, -1},    // end of input: no choice
      {"12", 12, -1},  // a last line without its line end keeps its last digit
      {"99999999999999999999\n", INT_MAX, -1},
      {"-99999999999999999999\n", INT_MIN, -1},
      // the rest of a long line is dropped, not read as the next number
      {"3xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 77\n6\n", 3, 6},
      // 31 characters exactly: the line end after them is dropped too
      {"1234567890123456789012345678901\n6\n", INT_MAX, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    FedStdin in(c.input);
    EXPECT_EQ(askNumber(), c.first);
    EXPECT_EQ(askNumber(), c.second);
  }
}

// ---- control characters on a terminal ----

// The terminal rule's copy of t as a string.
std::string visible(const char* t) { return vok::TextGuard(withVisibleControls(t)).get(); }

TEST(TerminalDisplay, ControlsShowAsQuestionMarks) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"/plain/dir", "/plain/dir"},
      {"/a\x1b[2Jb", "/a?[2Jb"},
      {"/bell\x07/tab\t/del\x7f", "/bell?/tab?/del?"},
      {"/c1\xc2\x9b"
       "x",
       "/c1?x"},  // U+009B, the 8-bit CSI
      {"/stray\x9b"
       "x",
       "/stray?x"},  // a lone byte that an 8-bit terminal reads as CSI
      {"/nbsp\xc2\xa0/\xc3\xa9t\xc3\xa9", "/nbsp\xc2\xa0/\xc3\xa9t\xc3\xa9"},
      {"/\xe6\x97\xa5\xe6\x9c\xac", "/\xe6\x97\xa5\xe6\x9c\xac"},
      {"/latin1-\xe9t\xe9", "/latin1-\xe9t\xe9"},  // not UTF-8, not a control: kept
      {"/cut\xe6\x97", "/cut\xe6?"},               // a cut character: its stray 0x97 is a C1 byte
  };
  for (const Case& c : cases) EXPECT_EQ(visible(c.in), c.out) << c.in;
  EXPECT_EQ(visible(nullptr), "");
  struct Code {
    unsigned long c;
    bool control;
  } codes[] = {{0x00, true}, {0x1F, true}, {0x20, false}, {0x7E, false},  {0x7F, true},
               {0x80, true}, {0x9F, true}, {0xA0, false}, {0x65E5, false}};
  for (const Code& c : codes) EXPECT_EQ(vok::isTerminalControl(c.c), c.control) << c.c;
}

// A byte drawn on its own keeps the one column the layout counts for it: in
// the C locale (the byte-text editions set none) and in a UTF-8 locale,
// curses would draw a byte from 0x80 on as "M-i" or "~B", or not at all.
TEST(TerminalDisplay, ABytePutOnTheScreenTakesOneColumn) {
  struct Byte {
    unsigned char b;
    chtype shown;
  } bytes[] = {{'a', 'a'},  {' ', ' '},  {'~', '~'},  {0x00, '?'}, {0x07, '?'}, {0x1B, '?'},
               {0x7F, '?'}, {0x80, '?'}, {0x82, '?'}, {0x9B, '?'}, {0xE9, '?'}, {0xFF, '?'}};
  for (const char* name : {"C", "C.UTF-8"}) {
    LocaleScope locale(name);
    ASSERT_TRUE(locale.ok()) << name;
    for (const Byte& b : bytes) EXPECT_EQ(visibleByte(b.b), b.shown) << name << " " << int(b.b);
  }
}

// ---- the chooser on standard output ----

class StdoutChooser : public ::testing::Test {
 protected:
  void TearDown() override {
    namesetRelease(list_, 1);
    VokStackRelease(stack_, 1);
  }
  // Runs a chooser with the given standard input; its output in out.
  template <typename Chooser>
  int run(const std::string& input, std::string& out, Chooser chooser) {
    FedStdin in(input);
    testing::internal::CaptureStdout();
    const int result = chooser();
    out = testing::internal::GetCapturedStdout();
    return result;
  }
  // A full ring of ten, slots /s0../s9, with the newest in slot 3.
  void fullRing(int current) {
    stack_ = VokStackNew(10);
    for (int i = 0; i < 10; ++i) addToVokStackDir(textNew(("/s" + std::to_string(i)).c_str()), stack_);
    VokStackSetLastadded(3, stack_);
    VokStackSetCurrent(current, stack_);
  }
  nameset list_ = nullptr;
  VokStack stack_ = nullptr;
};

TEST_F(StdoutChooser, NumberedListAndTheTypedNumber) {
  list_ = listOf({"/b/two", "/a/one", "/c/three"});
  std::string out;
  EXPECT_EQ(run("2\n", out, [&] { return chooseOnStdout(list_, nullptr, 1, 1); }), 2);
  EXPECT_EQ(out,
            "1  /a/one\n2  /b/two\n3  /c/three\n\nPerfect match for 3 directories.\n"
            "Please choose one (<Enter> to abort): ");
  EXPECT_EQ(textsOf(list_), (Texts{"/a/one", "/b/two", "/c/three"}));  // the number refers to this order
  // the typed number is handed back as it is; the caller checks it
  EXPECT_EQ(run("9\n", out, [&] { return chooseOnStdout(list_, nullptr, 0, 1); }), 9);
  EXPECT_NE(out.find("\nWild match for 3 directories.\n"), std::string::npos);
  EXPECT_EQ(run("", out, [&] { return chooseOnStdout(list_, nullptr, 0, 1); }), -1);
}

TEST_F(StdoutChooser, DumpPrintsTheSortedListAndAsksNothing) {
  list_ = listOf({"/b", "/c", "/a"});
  std::string out;
  EXPECT_EQ(run("2\n", out, [&] { return chooseOnStdout(list_, nullptr, 1, 3); }), -1);
  EXPECT_EQ(out, "/a\n/b\n/c\n");
  EXPECT_EQ(askNumber(), 2);  // standard input was not read
}

// Inside a run's output session a file gets the dump as the console print
// writes it outside one: every entry whole, its bytes unchanged, a missing
// entry as an empty line.
TEST_F(StdoutChooser, DumpInAnOutputSessionWritesWhatTheConsolePrintWrites) {
  const std::string longEntry = "/" + std::string(70000, 'x');  // longer than a piece of the dump
  const std::string expected = "\n/a\n/evil\x1b[2J\x07\n" + longEntry + "\n";
  for (const bool session : {false, true}) {
    list_ = listOf({"/evil\x1b[2J\x07", longEntry, "/a", "/missing"});
    free(list_->array[3]);
    list_->array[3] = nullptr;
    std::string out;
    EXPECT_EQ(run("", out,
                  [&] {
                    std::optional<vok::terminal::OutputSession> output;
                    if (session) output.emplace();
                    return chooseOnStdout(list_, nullptr, 1, 3);
                  }),
              -1);
    EXPECT_EQ(out, expected) << "session " << session;
    namesetRelease(list_, 1);
    list_ = nullptr;
  }
}

TEST_F(StdoutChooser, BytesGoUnchangedToAFile) {
  list_ = listOf({"/evil\x1b[2J\x07"});
  std::string out;
  run("\n", out, [&] { return chooseOnStdout(list_, nullptr, 1, 1); });
  EXPECT_EQ(out.substr(0, 14), "1  /evil\x1b[2J\x07\n");
  run("", out, [&] { return chooseOnStdout(list_, nullptr, 1, 3); });
  EXPECT_EQ(out, "/evil\x1b[2J\x07\n");
}

TEST_F(StdoutChooser, StackShowsOldestFirstAndSetsCurrent) {
  fullRing(5);
  std::string out;
  EXPECT_EQ(run("1\n", out, [&] { return chooseOnStdout(nullptr, stack_, 0, 1); }), 4);
  EXPECT_EQ(VokStackCurrent(stack_), 4);
  EXPECT_EQ(out,
            " 1 /s4\n 2 /s5 *\n 3 /s6\n 4 /s7\n 5 /s8\n 6 /s9\n 7 /s0\n 8 /s1\n 9 /s2\n10 /s3\n"
            "\nPlease choose one (<Enter> to abort): ");
  EXPECT_EQ(run("10\n", out, [&] { return chooseOnStdout(nullptr, stack_, 0, 1); }), 3);
  for (const char* outside : {"0\n", "11\n", "-1\n", "\n", ""}) {
    EXPECT_EQ(run(outside, out, [&] { return chooseOnStdout(nullptr, stack_, 0, 1); }), -1) << outside;
    EXPECT_EQ(VokStackCurrent(stack_), 3);
  }
  EXPECT_EQ(run("1\n", out, [&] { return chooseOnStdout(nullptr, stack_, 0, 3); }), -1);
  EXPECT_EQ(out, "/s4\n/s5\n/s6\n/s7\n/s8\n/s9\n/s0\n/s1\n/s2\n/s3 *\n");
}

TEST_F(StdoutChooser, PartlyFilledStackStartsAtSlotZero) {
  stack_ = VokStackNew(10);
  for (const char* d : {"/p", "/q", "/r"}) addToVokStackDir(textNew(d), stack_);
  VokStackSetLastadded(2, stack_);
  VokStackSetCurrent(0, stack_);
  std::string out;
  EXPECT_EQ(run("3\n", out, [&] { return chooseOnStdout(nullptr, stack_, 0, 1); }), 2);
  EXPECT_EQ(out, " 1 /p *\n 2 /q\n 3 /r\n\nPlease choose one (<Enter> to abort): ");
}

TEST_F(StdoutChooser, UnusableStackShowsNothing) {
  std::string out;
  EXPECT_EQ(run("1\n", out, [&] { return chooseOnStdout(nullptr, nullptr, 0, 1); }), -1);
  EXPECT_EQ(out, "");
  stack_ = VokStackNew(2);
  EXPECT_EQ(run("1\n", out, [&] { return chooseOnStdout(nullptr, stack_, 0, 1); }), -1);  // empty
  for (const char* d : {"/p", "/q", "/r"}) addToVokStackDir(textNew(d), stack_);          // more than maxsize
  EXPECT_EQ(run("1\n", out, [&] { return chooseOnStdout(nullptr, stack_, 0, 1); }), -1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(chooseWithCurses(nullptr, stack_, 0, 0), -1);
}

// ---- no terminal ----

TEST_F(StdoutChooser, WithoutATerminalTheNumberedListTakesOver) {
  list_ = listOf({"/b", "/a"});
  std::string out;
  testing::internal::CaptureStderr();
  EXPECT_EQ(run("2\n", out, [&] { return chooseMatch(list_, 1, 0, 0); }), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("needs a terminal"), std::string::npos) << err;
  EXPECT_EQ(out.substr(0, 12), "1  /a\n2  /b\n");
  // the curses chooser alone reports that it cannot run
  testing::internal::CaptureStderr();
  EXPECT_EQ(run("", out, [&] { return chooseWithCurses(list_, nullptr, 1, 0); }), -2);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
}

}  // namespace
