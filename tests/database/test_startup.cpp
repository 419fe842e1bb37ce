// Start-up and the command-line walk: the command line of the Win32 layer
// (quoting and splitting, the process's own words), the environment and the
// program-file paths, the error ends, the walk's effect on the run state, the
// options that do their work at once on a small tree, values at and beyond
// their buffers, and the usage, licence and version texts.
#define NCURSES_NOMACROS  // keeps names such as move() free for the C++ library
#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "database/listfile.h"
#include "database/run.h"
#include "database/usage.h"
#include "platform/platform.h"
#include "platform/win32/shim/commandline.h"
#include "platform/win32/shim/files.h"
#include "support/noshares.h"
#include "support/testing.h"
#include "vok_download.h"

// Handed to posix_spawn below, so that the child test process gets the same environment as this
// one.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using vok::testing::readFile;
using vok::testing::writeFile;

using vok::testing::splitLines;

// Compares whole lines, so a search for /tree is not satisfied by /tree/a. A line that begins with
// a UTF-8 byte order mark matches too, because such a mark sits directly in front of the first
// path of a file.
bool holdsLine(const std::string& content, const std::string& line) {
  for (const std::string& l : splitLines(content))
    if (l == line || l == "\xEF\xBB\xBF" + line) return true;
  return false;
}

// The host bytes a UTF-16 word of the layer stands for: escaped stray bytes
// back as bytes, everything else as UTF-8.
std::string hostBytes(const char16_t* w) {
  std::string out;
  std::u16string run;
  // Converts the ordinary units gathered so far and empties the run. One UTF-16 unit needs at most
  // three UTF-8 bytes, and a surrogate pair needs four for its two units, so three bytes a unit
  // plus the NUL is enough: U+1F600 gets a buffer of 7 and uses 5.
  auto flush = [&] {
    if (run.empty()) return;
    std::vector<char> buf(run.size() * 3 + 1);
    EXPECT_GE(utf16ToUtf8(buf.data(), run.c_str(), static_cast<int>(buf.size())), 0);
    out += buf.data();
    run.clear();
  };
  for (; *w; ++w) {
    // An escaped byte b stands as the unit 0xDC00 + b, for b from 0x80 to 0xFF; 0xDCFF gives back
    // 0xFF. The pending run is flushed first, otherwise the stray byte would come out ahead of the
    // text before it.
    if (*w >= 0xDC80 && *w <= 0xDCFF) {
      flush();
      out.push_back(static_cast<char>(*w - 0xDC00));
    } else {
      run.push_back(*w);
    }
  }
  // Text after the last escaped unit, or a word without any, is still in the run here.
  flush();
  return out;
}

// The words CommandLineToArgvW gives for a line.
std::vector<std::u16string> splitCommandLine(const char16_t* line) {
  // The count starts at -1, so a call that reports success without setting it does not pass for an
  // empty list. A null result gives an empty vector, which the size checks of the callers then
  // catch.
  int n = -1;
  LPWSTR* v = CommandLineToArgvW(line, &n);
  std::vector<std::u16string> words;
  if (v == nullptr) return words;
  for (int i = 0; i < n; ++i) words.emplace_back(v[i]);
  // Like argv, the array has to end with a null pointer after its last word.
  EXPECT_EQ(nullptr, v[n]);
  // CommandLineToArgvW returns memory that its caller frees with LocalFree. The words were copied
  // into the vector before this, so they outlive the array.
  LocalFree(v);
  return words;
}

// ---- The command line of the Win32 layer ----

TEST(CommandLine, SplitsByTheWindowsRules) {
  // Backslashes count only in front of a quote: three and a quote give one backslash and a literal
  // quote, four and a quote give two backslashes and a quote that opens a group, and three before
  // a letter stay three. Inside a group a doubled quote gives one literal quote and the group goes
  // on, so a"b"" c d is the single word ab" c d.
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> words;
  } cases[] = {
      {u"vok \"a b c\" d e", {u"vok", u"a b c", u"d", u"e"}},
      {u"vok \"ab\\\"c\" \"\\\\\" d", {u"vok", u"ab\"c", u"\\", u"d"}},
      {u"vok a\\\\\\b d\"e f\"g h", {u"vok", u"a\\\\\\b", u"de fg", u"h"}},
      {u"vok a\\\\\\\"b c d", {u"vok", u"a\\\"b", u"c", u"d"}},
      {u"vok a\\\\\\\\\"b c\" d e", {u"vok", u"a\\\\b c", u"d", u"e"}},
      {u"vok a\"b\"\" c d", {u"vok", u"ab\" c d"}},
      {u"vok \"\" \t \"\"", {u"vok", u"", u""}},
      {u"vok   x\t\ty  ", {u"vok", u"x", u"y"}},
      // the program name: quotes group, backslashes are plain
      {u"\"c:\\program files\\vok.exe\" -a", {u"c:\\program files\\vok.exe", u"-a"}},
      {u"c:\\bin\\vok.exe\\ x", {u"c:\\bin\\vok.exe\\", u"x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.words, splitCommandLine(c.line));
}

// Sends words through setCommandLineWords, GetCommandLineW and CommandLineToArgvW in one go. The
// quoting of the first and the splitting of the last must therefore undo each other, also for
// backslashes next to quotes, empty words and bytes that are no UTF-8.
TEST(CommandLine, WordsComeBackWholeThroughTheLine) {
  struct Case {
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {"plain", u"plain"},
      {"two words", u"two words"},
      {"tab\there", u"tab\there"},
      {"", u""},
      {"\"quoted\"", u"\"quoted\""},
      {"a\"b", u"a\"b"},
      {"back\\slash", u"back\\slash"},
      {"trailing\\", u"trailing\\"},
      {"trailing space\\\\", u"trailing space\\\\"},
      {"before\\\"quote", u"before\\\"quote"},
      {"two\\\\\"quote", u"two\\\\\"quote"},
      {"\\\\server\\share\\", u"\\\\server\\share\\"},
      {"c:\\Program Files\\", u"c:\\Program Files\\"},
      {"caf\xc3\xa9", u"caf\u00e9"},
      {"\xe4\xb8\xad\xe6\x96\x87", u"\u4e2d\u6587"},
      {"\xf0\x9f\x98\x80", u"\U0001F600"},
      // bytes that are not UTF-8 stand as escaped units
      {"\xff\xfe", u"\xdcff\xdcfe"},
      {"a\xc3", u"a\xdcc3"},
      {"\xed\xa0\x80", u"\xdced\xdca0\xdc80"},
  };
  // The first word is split by the rules for the program name, where backslashes are plain, so the
  // cases start at the second word. That is why case i is compared with got[i + 1].
  std::vector<std::string> words = {"c:\\tools\\vok.exe"};
  for (const Case& c : cases) words.push_back(c.bytes);
  // These pointers refer to the strings in words, so that vector must not change from here until
  // the line has been read.
  std::vector<const char*> ptrs;
  for (const std::string& w : words) ptrs.push_back(w.c_str());
  setCommandLineWords(static_cast<int>(ptrs.size()), ptrs.data());
  std::vector<std::u16string> got = splitCommandLine(GetCommandLineW());
  // Drops the words given above, so that later tests do not see them. The layer then goes back to
  // the words of the process itself, as the CommandLineProcess tests rely on.
  setCommandLineWords(0, nullptr);
  // Stops the test on a wrong count, since the loop below indexes got by the number of cases.
  ASSERT_EQ(words.size(), got.size());
  EXPECT_EQ(u"c:\\tools\\vok.exe", got[0]);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].wide, got[i + 1]) << "word " << i + 1;
    // The way back to host bytes has to give exactly the original, so an invalid byte such as 0xFF
    // survives its trip through UTF-16.
    EXPECT_EQ(cases[i].bytes, hostBytes(got[i + 1].c_str()));
  }
}

TEST(CommandLine, QuotesOnlyWhatNeedsIt) {
  const char* words[] = {"vok", "-a", "a b", "x\\y", "", "q\"", "e\\"};
  setCommandLineWords(7, words);
  EXPECT_EQ(u"vok -a \"a b\" x\\y \"\" \"q\\\"\" e\\", std::u16string(GetCommandLineW()));
  const char* spaced[] = {"my vok"};
  setCommandLineWords(1, spaced);
  EXPECT_EQ(u"\"my vok\"", std::u16string(GetCommandLineW()));
  setCommandLineWords(0, nullptr);
}

TEST(CommandLine, EmptyLineAndBadArguments) {
  // For an empty line the result is one word, the path of the running program, which on this host
  // is what /proc/self/exe points to.
  std::vector<std::u16string> words = splitCommandLine(u"");
  ASSERT_EQ(1u, words.size());
  EXPECT_EQ(fs::read_symlink("/proc/self/exe").string(), hostBytes(words[0].c_str()));
  int n = 0;
  // A missing line and a missing place for the count both give null; for the missing line the
  // error code is checked as well.
  EXPECT_EQ(nullptr, CommandLineToArgvW(nullptr, &n));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  EXPECT_EQ(nullptr, CommandLineToArgvW(u"vok", nullptr));
}

// Awkward words for a process of our own.
const std::vector<std::string> kProcessWords = {
    "a b", "\"q\"", "x\\", "x\\\\\"y", "", "\t", "\xff\xfe", "caf\xc3\xa9", "-", "c:\\dir\\", "\\\\srv\\s\\"};

// In a child started with kProcessWords the layer gives back exactly the
// words the process got; in the ordinary run, the words of the test runner.
TEST(CommandLineProcess, WordsOfTheProcessComeBack) {
  // What is expected comes from GoogleTest's record of the arguments, not from the layer, so the
  // two sides are independent.
  const std::vector<std::string> expected = testing::internal::GetArgvs();
  setCommandLineWords(0, nullptr);
  std::vector<std::u16string> got = splitCommandLine(GetCommandLineW());
  ASSERT_EQ(expected.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(expected[i], hostBytes(got[i].c_str())) << i;
}

// Starts this same test binary with kProcessWords added to its command line and the filter set to
// the test above. The comparison happens in the child and comes back as its exit status. Because
// the filter leaves this test out, the child does not start a child of its own.
TEST(CommandLineProcess, ChildWithAwkwardWords) {
  std::vector<std::string> args = {"test_startup",
                                   "--gtest_filter=CommandLineProcess.WordsOfTheProcessComeBack"};
  args.insert(args.end(), kProcessWords.begin(), kProcessWords.end());
  // posix_spawn wants an array of writable strings with a null pointer at the end. The pointers
  // lead into args, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Sends the child's standard output to /dev/null, so its test report does not mix with that of
  // the parent. Standard error stays connected.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  ASSERT_EQ(0, posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ));
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  // A child ended by a signal has no exit status to read, so this comes first. Status 0 then means
  // that the filtered test passed.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}

// An empty value removes the variable instead of setting it to an empty string. Text without an
// equals sign, or without a name before it, is refused with -1.
TEST(CommandLine, PutenvSetsAndRemoves) {
  EXPECT_EQ(0, _putenv("VOK_TEST_PUTENV=1"));
  EXPECT_STREQ("1", std::getenv("VOK_TEST_PUTENV"));
  EXPECT_EQ(0, _putenv("VOK_TEST_PUTENV="));
  EXPECT_EQ(nullptr, std::getenv("VOK_TEST_PUTENV"));
  EXPECT_EQ(-1, _putenv("novalue"));
  EXPECT_EQ(-1, _putenv("=x"));
}

// ---- Start-up ----

const char* const kVariables[] = {
    "HOME",         "VOKHOME",      "VOKSTACKFILE",        "VOKSCAN", "VOKEXCLUDE", "VOKBAN", "VOKFILTER",
    "VOKUSERSHOME", "VOKLOCALEDIR", "PDC_ORIGINAL_COLORS", "LANGUAGE"};

// What one start-up gave.
struct Ran {
  // What startRun returned: kRunContinues when the run is to go on, 0 after a plain end such as
  // the usage text, 1 after an error end.
  int status;
  std::string out;
  std::string err;
};

// A start-up in a temporary home: HOME and VOKHOME point into it, the other
// variables are unset, the current directory is its work directory.
class Startup : public testing::Test {
 public:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/vok-startup-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    // Resolves links in the path of the temporary directory. Tests compare this path with text the
    // program derives from its current directory, and a linked /tmp would make the two differ.
    root = fs::canonical(tmpl).string();
    home = root + "/home";
    vokHome = root + "/vok";
    work = root + "/work";
    for (const std::string& d : {home, vokHome, work}) fs::create_directories(d);
    for (const char* name : kVariables) {
      // The value is copied before unsetenv, which can make the pointer from getenv invalid.
      // Variables that were not set get no entry, and TearDown leaves those unset.
      const char* value = std::getenv(name);
      if (value) saved[name] = value;
      unsetenv(name);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("VOKHOME", vokHome.c_str(), 1);
    savedCwd = fs::current_path().string();
    fs::current_path(work);
  }

  // Undoes SetUp in an order that matters: the lists are released first, and the current directory
  // moves out of the temporary tree before that tree is removed.
  void TearDown() override {
    release();
    setCommandLineWords(0, nullptr);
    fs::current_path(savedCwd);
    // Clears the variables before the saved ones are put back, so a variable that a test set but
    // that was unset before does not leak into the next test.
    for (const char* name : kVariables) unsetenv(name);
    for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    std::error_code ec;
    // The form with an error code does not throw, so a failed clean-up cannot hide the result of
    // the test.
    fs::remove_all(root, ec);
  }

  // Runs start-up on "vok" and the words, the layer's words given apart
  // when wideWords is set.
  Ran start(const std::vector<std::string>& words,
            const std::optional<std::vector<std::string>>& wideWords = std::nullopt) {
    // Frees the state of the previous start-up, so a test may call start several times and each
    // run begins with a zeroed VokRun.
    release();
    std::vector<std::string> all = {"vok"};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<std::string> wide = {"vok"};
    if (wideWords) wide.insert(wide.end(), wideWords->begin(), wideWords->end());
    // Normally the layer and argv get the same words. Giving them apart lets a test see which of
    // the two forms an option or the pattern is taken from.
    const std::vector<std::string>& layer = wideWords ? wide : all;
    std::vector<const char*> layerPtrs;
    for (const std::string& w : layer) layerPtrs.push_back(w.c_str());
    setCommandLineWords(static_cast<int>(layerPtrs.size()), layerPtrs.data());
    // argv has the shape main gets: writable strings, the program name first and a null pointer
    // behind the last word, which the count does not include.
    std::vector<char*> argv;
    for (std::string& w : all) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    lastStatus = startRun(*run, static_cast<int>(all.size()), argv.data());
    // The members of a braced initialiser are evaluated from left to right. Both captures are
    // ended here whatever the status is, so the next start can begin new ones.
    Ran r{lastStatus, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    return r;
  }

  // Frees what the last start-up left: a plain end has freed all but the
  // scan roots and the filters already.
  void release() {
    // True for kRunContinues and for the error status 1, whose lists are still held. After status
    // 0 this must be skipped, or the lists would be released twice.
    if (lastStatus != 0) {
      releaseAllLists(run->perfect, run->wild, run->extraTreefiles, run->banned, run->relativeTreefiles,
                      run->stack, run->excluded);
    }
    namesetRelease(run->scanRoots, 1);
    namesetRelease(run->filters, 1);
    *run = VokRun{};
    // With the run zeroed and the status back at its start value, a second call, such as the one
    // in TearDown after a start, finds no pointers to lists already freed.
    lastStatus = kRunContinues;
  }

  // A path of exactly n characters below base (the temporary directory when
  // empty), in components short enough for the host.
  std::string pathOfLength(size_t n, const std::string& base = "") const {
    // A slash goes in when the length is a multiple of 200, so a full component has 199
    // characters, below the usual limit of 255 for a file name. The length n must not be shorter
    // than the base plus two characters; the loop never cuts.
    std::string s = (base.empty() ? root : base) + "/d";
    while (s.size() < n) s += (s.size() % 200 == 0 && s.back() != '/') ? '/' : 'd';
    // A trailing slash would be taken off by the path fix-up and leave the value one short of n.
    // It happens when n is one more than a multiple of 200, for example 1001.
    if (s.back() == '/') s.back() = 'd';
    return s;
  }

  static std::vector<std::string> entries(nameset list) {
    std::vector<std::string> out;
    // A null slot of the set is shown as an empty string, because a std::string cannot be built
    // from a null pointer.
    for (unsigned i = 0; i < namesetCount(list); ++i)
      out.push_back(namesetAt(i, list) ? namesetAt(i, list) : "");
    return out;
  }

  vok::testing::NoHostShares noHostShares;  // a server path names no share of the machine's
  std::string root, home, vokHome, work, savedCwd;
  std::map<std::string, std::string> saved;
  std::unique_ptr<VokRun> run = std::make_unique<VokRun>();
  // Starts as kRunContinues, so that a release before the first start-up treats the zeroed run
  // like one that went on.
  int lastStatus = kRunContinues;
};

// The program-file paths for each way the program-file directory is given.
TEST_F(Startup, ProgramFilePaths) {
  struct Case {
    const char* name;
    std::optional<std::string> vokHomeValue, homeValue, stackFileValue;  // nullopt: unset
    int homeFlag;
    std::string homeDir;
    std::vector<std::string> files;  // tree, extra, go-script, ban, alias, stack
  };
  const std::string sub = vokHome + "/sub";
  const Case cases[] = {
      {"VOKHOME, fixed up",
       vokHome + "\\sub\\",
       home,
       std::nullopt,
       1,
       home,
       {sub + "/treedata.vok", sub + "/extra.vok", sub + "/vokgo.bat", sub + "/ban.vok", sub + "/alias.vok",
        sub + "/stack.vok"}},
      // HOME stands in for VOKHOME; the home directory is not fixed up, the
      // stack file is taken as it is
      {"HOME and VOKSTACKFILE",
       std::nullopt,
       home + "/",
       std::string("c:\\Stacks\\my.stack"),
       1,
       home + "/",
       {home + "/treedata.vok", home + "/extra.vok", home + "/vokgo.bat", home + "/ban.vok",
        home + "/alias.vok", "c:\\Stacks\\my.stack"}},
      {"neither HOME nor VOKHOME",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       0,
       "/",
       {"/treedata.vok", "/extra.vok", "c:/vokgo.bat", "/ban.vok", "/alias.vok", "c:/stack.vok"}},
      // an empty value is unset: it named the root, where the data files
      // and the go-script were written
      {"VOKHOME empty",
       std::string(""),
       home,
       std::nullopt,
       1,
       home,
       {home + "/treedata.vok", home + "/extra.vok", home + "/vokgo.bat", home + "/ban.vok",
        home + "/alias.vok", home + "/stack.vok"}},
      {"VOKHOME and HOME empty",
       std::string(""),
       std::string(""),
       std::nullopt,
       0,
       "/",
       {"/treedata.vok", "/extra.vok", "c:/vokgo.bat", "/ban.vok", "/alias.vok", "c:/stack.vok"}},
      // a relative stack file is anchored where the run starts: it landed
      // inside the directory the run went to
      {"VOKSTACKFILE relative",
       std::nullopt,
       home,
       std::string("stacks/my.stack"),
       1,
       home,
       {home + "/treedata.vok", home + "/extra.vok", home + "/vokgo.bat", home + "/ban.vok",
        home + "/alias.vok", work + "/stacks/my.stack"}},
      // the root as program-file directory gives no server name "//name"
      {"VOKHOME is the root",
       std::string("/"),
       home,
       std::nullopt,
       1,
       home,
       {"/treedata.vok", "/extra.vok", "/vokgo.bat", "/ban.vok", "/alias.vok", "/stack.vok"}},
  };
  auto put = [](const char* variable, const std::optional<std::string>& value) {
    if (value) {
      setenv(variable, value->c_str(), 1);
    } else {
      unsetenv(variable);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("VOKHOME", c.vokHomeValue);
    put("HOME", c.homeValue);
    put("VOKSTACKFILE", c.stackFileValue);
    Ran r = start({});
    ASSERT_EQ(kRunContinues, r.status) << r.err;
    EXPECT_EQ(c.homeFlag, run->homeFlag);
    EXPECT_EQ(c.homeDir, run->homeDir);
    EXPECT_EQ(c.files, (std::vector<std::string>{run->defaultTreefile, run->extraTreefile, run->goScript,
                                                 run->banFile, run->aliasFile, run->stackFile}));
    EXPECT_EQ("//users", std::string(run->usersHome));
    EXPECT_EQ("c:/usr/local/share/locale", std::string(run->localeDir));
    EXPECT_EQ(1, run->stackRead);
  }
  // the parent directories of the default tree file are made at start-up
  EXPECT_TRUE(fs::is_directory(sub));
}

TEST_F(Startup, UsersHomeLocaleDirAndCursesColours) {
  setenv("VOKUSERSHOME", "c:\\Home\\", 1);
  setenv("VOKLOCALEDIR", "c:\\share\\\\locale\\", 1);
  start({});
  EXPECT_EQ("c:/Home", std::string(run->usersHome));
  EXPECT_EQ("c:/share/locale", std::string(run->localeDir));
  // Start-up puts the variable into the environment of the process when it is missing, which is
  // why getenv sees it here. A value that is already there, such as 0, is kept.
  EXPECT_STREQ("1", std::getenv("PDC_ORIGINAL_COLORS"));
  setenv("PDC_ORIGINAL_COLORS", "0", 1);
  start({});
  EXPECT_STREQ("0", std::getenv("PDC_ORIGINAL_COLORS"));
}

// The catalogue supplies the formats of every message: it is looked up in a
// host folder that does not depend on the current directory. The default
// "c:/usr/local/share/locale" reached the library unmapped, a folder below
// the current directory, where any directory could plant a catalogue.
TEST_F(Startup, TheCatalogueFolderIsAlwaysAnAbsoluteHostFolder) {
  struct Case {
    std::optional<std::string> value;
    std::string shown, bound;
  } cases[] = {
      {std::nullopt, "c:" VOK_DEFAULT_LOCALEDIR, VOK_DEFAULT_LOCALEDIR},
      {std::string(""), "c:" VOK_DEFAULT_LOCALEDIR, VOK_DEFAULT_LOCALEDIR},
      {std::string("c:/share/locale"), "c:/share/locale", "/share/locale"},
      {std::string("/share/locale"), "/share/locale", "/share/locale"},
      {std::string("rel/locale"), work + "/rel/locale", work + "/rel/locale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.value_or("(unset)"));
    if (c.value)
      setenv("VOKLOCALEDIR", c.value->c_str(), 1);
    else
      unsetenv("VOKLOCALEDIR");
    start({});
    EXPECT_EQ(c.shown, std::string(run->localeDir));
    const char* bound = bindtextdomain("vok", nullptr);
    ASSERT_NE(nullptr, bound);
    EXPECT_EQ(c.bound, std::string(bound));
  }
}

// A relative -G DIR is anchored where the run starts, like the stack file.
TEST_F(Startup, ARelativeGoScriptFolderIsAnchoredAtTheStart) {
  start({"-G", "scripts"});
  EXPECT_EQ(work + "/scripts/vokgo.bat", std::string(run->goScript));
}

TEST_F(Startup, OverlongLocaleDirIsReportedAndTheRunGoesOn) {
  setenv("VOKLOCALEDIR", ("/" + std::string(1026, 'l')).c_str(), 1);
  Ran r = start({});
  EXPECT_EQ("/" + std::string(1026, 'l'), run->localeDir);
  EXPECT_EQ("", r.err);
  setenv("VOKLOCALEDIR", std::string(1028, 'l').c_str(), 1);
  r = start({});
  EXPECT_EQ(kRunContinues, r.status);
  EXPECT_EQ("c:/usr/local/share/locale", std::string(run->localeDir));
  EXPECT_EQ("Vok: error: Value of environment variable VOKLOCALEDIR is too long.\n", r.err);
}

TEST_F(Startup, EnvironmentListsAndTheBanFile) {
  writeFile(vokHome + "/ban.vok", "/fromfile\n");
  // The lists are separated by semicolons, and the paths in them are fixed up. The entry of the
  // ban file comes before that of VOKBAN, and a filter without wildcards is wrapped in stars, so f
  // becomes *f*.
  setenv("VOKSCAN", "/s1;c:\\s2", 1);
  setenv("VOKBAN", "/b", 1);
  setenv("VOKEXCLUDE", "/e1;/e2", 1);
  setenv("VOKFILTER", "f", 1);
  Ran r = start({"-v"});
  EXPECT_EQ((std::vector<std::string>{"/s1", "c:/s2"}), entries(run->scanRoots));
  EXPECT_EQ((std::vector<std::string>{"/fromfile", "/b"}), entries(run->banned));
  EXPECT_EQ((std::vector<std::string>{"/e1", "/e2"}), entries(run->excluded));
  EXPECT_EQ((std::vector<std::string>{"*f*"}), entries(run->filters));
  EXPECT_EQ(
      "Vok: VOKSCAN directory {/s1}\nVok: VOKSCAN directory {c:/s2}\n"
      "Vok: banning {/fromfile}\nVok: banning {/b}\n"
      "Vok: excluding {/e1}\nVok: excluding {/e2}\n"
      "Vok: filtering {*f*}\n",
      r.out);
}

TEST_F(Startup, VerboseWithEmptyListsPrintsNothing) {
  EXPECT_EQ("", start({"--verbose"}).out);
  EXPECT_EQ(1, run->verbose);
}

// The environment values that end the run, at their limit and one beyond.
TEST_F(Startup, OverlongEnvironmentValues) {
  // Each limit is tried at the longest accepted value and at one character more: 1008 for HOME and
  // VOKHOME, 1027 for VOKUSERSHOME and VOKSTACKFILE.
  struct Case {
    const char* variable;
    size_t length;
    const char* message;  // nullptr: accepted
    bool vokHomeUnset;
  } cases[] = {
      {"HOME", 1008, nullptr, false},
      {"HOME", 1009, "Vok: error: Value of environment variable HOME is too long.\n", false},
      {"VOKHOME", 1008, nullptr, false},
      {"VOKHOME", 1009, "Vok: error: Value of environment variable HOME or VOKHOME is too long.\n", false},
      // with VOKHOME unset, HOME is both and its own test comes first
      {"HOME", 1009, "Vok: error: Value of environment variable HOME is too long.\n", true},
      {"VOKUSERSHOME", 1027, nullptr, false},
      {"VOKUSERSHOME", 1028, "Vok: error: Value of environment variable VOKUSERSHOME is too long.\n", false},
      {"VOKSTACKFILE", 1027, nullptr, false},
      {"VOKSTACKFILE", 1028, "Vok: error: Value of environment variable VOKSTACKFILE is too long.\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + " " + std::to_string(c.length));
    // Set again in each round, because the end of the round unsets the variable under test, which
    // may be one of these two.
    setenv("HOME", home.c_str(), 1);
    setenv("VOKHOME", vokHome.c_str(), 1);
    if (c.vokHomeUnset) unsetenv("VOKHOME");
    // Start-up makes directories on the way to the tree file, so the value must be a path the host
    // can really create. One component of 1008 characters would be refused by the file system.
    std::string value = pathOfLength(c.length);
    setenv(c.variable, value.c_str(), 1);
    Ran r = start({});
    if (c.message == nullptr) {
      EXPECT_EQ(kRunContinues, r.status);
      EXPECT_EQ(std::string::npos, r.err.find("too long")) << r.err;
      if (std::strcmp(c.variable, "VOKHOME") == 0) {
        // An accepted value must also arrive uncut: 1008 characters plus the 13 of /treedata.vok.
        EXPECT_EQ(value + "/treedata.vok", run->defaultTreefile);
      }
    } else {
      EXPECT_EQ(1, r.status);
      EXPECT_EQ(c.message, r.err);
    }
    unsetenv(c.variable);
  }
}

TEST_F(Startup, ErrorEndExitsWithOneAndLeavesTheGoScript) {
  // An error end must leave an earlier go-script alone, whereas a plain end replaces it with a
  // single line end. The known text makes the difference visible at the end of the test.
  writeFile(vokHome + "/vokgo.bat", "earlier\n");
  setenv("VOKUSERSHOME", std::string(1028, 'u').c_str(), 1);
  char vok[] = "vok";
  char* argv[] = {vok, nullptr};
  setCommandLineWords(1, argv);
  // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test program.
  EXPECT_EXIT(std::exit(vokMain(1, argv)), testing::ExitedWithCode(1),
              "Vok: error: Value of environment variable VOKUSERSHOME is too long.");
  // VOKUSERSHOME is still too long at this point. That the message names HOME shows that HOME is
  // tested first.
  setenv("HOME", std::string(1009, 'h').c_str(), 1);
  EXPECT_EXIT(std::exit(vokMain(1, argv)), testing::ExitedWithCode(1),
              "Vok: error: Value of environment variable HOME is too long.");
  EXPECT_EQ("earlier\n", readFile(vokHome + "/vokgo.bat"));
}

// ---- The walk: settings ----

TEST_F(Startup, WalkSettings) {
  using Setting = int VokRun::*;
  // The settings are pointers to int members of VokRun, so a row lists just the fields it wants
  // checked. Options combine as bits: -ga gives 5, -gc gives 17 and -K adds 8, so the three
  // together give 5 | 17 | 8 = 29. In the same way -o after -od leaves 3, not 1.
  struct Case {
    std::vector<std::string> words;
    std::vector<std::pair<Setting, int>> settings;  // what the words leave
    const char* pattern;
  } cases[] = {
      {{},
       {{&VokRun::ignoreCase, 1},
        {&VokRun::ignoreDiacritics, 0},
        {&VokRun::graphicsFlags, 0},
        {&VokRun::stdoutMode, 0},
        {&VokRun::useDefaultTreefile, 1},
        {&VokRun::goScriptOn, 1},
        {&VokRun::actionDone, 0},
        {&VokRun::goToStack, 0}},
       ""},
      {{"+i"}, {{&VokRun::ignoreCase, 0}}, ""},
      {{"+i", "-i"}, {{&VokRun::ignoreCase, 1}}, ""},
      {{"-I"}, {{&VokRun::ignoreDiacritics, 1}}, ""},
      {{"-I", "+I"}, {{&VokRun::ignoreDiacritics, 0}}, ""},
      {{"-k", "-j", "-w", "-q", "-N"},
       {{&VokRun::keepPaths, 1},
        {&VokRun::justGo, 1},
        {&VokRun::wildOnly, 1},
        {&VokRun::quiet, 1},
        {&VokRun::useNumbers, 1},
        {&VokRun::directCd, 0}},
       ""},
      {{"-c"}, {{&VokRun::directCd, 1}}, ""},
      {{"-C"}, {{&VokRun::directCd, 1}}, ""},
      {{"-g"}, {{&VokRun::graphicsFlags, 1}}, ""},
      {{"-gd"}, {{&VokRun::graphicsFlags, 3}}, ""},
      {{"-ga"}, {{&VokRun::graphicsFlags, 5}}, ""},
      {{"-gc"}, {{&VokRun::graphicsFlags, 17}}, ""},
      {{"-K", "-T"}, {{&VokRun::graphicsFlags, 40}}, ""},
      {{"-ga", "-gc", "-K"}, {{&VokRun::graphicsFlags, 29}}, ""},
      {{"-o"}, {{&VokRun::stdoutMode, 1}}, ""},
      {{"-od"}, {{&VokRun::stdoutMode, 3}}, ""},
      {{"-od", "-o"}, {{&VokRun::stdoutMode, 3}}, ""},
      {{"-GN"}, {{&VokRun::goScriptOn, 0}}, ""},
      {{"-v"}, {{&VokRun::verbose, 1}}, ""},
      // only the characters named are looked at
      {{"-gdx"}, {{&VokRun::graphicsFlags, 3}}, ""},
      {{"-gad"}, {{&VokRun::graphicsFlags, 5}}, ""},
      {{"-odx"}, {{&VokRun::stdoutMode, 3}}, ""},
      {{"-oo"}, {{&VokRun::stdoutMode, 1}}, ""},
      {{"-jq"}, {{&VokRun::justGo, 1}, {&VokRun::quiet, 0}}, ""},
      {{"-ve"}, {{&VokRun::verbose, 1}, {&VokRun::actionDone, 0}}, ""},
      {{"-GNx", "foo"}, {{&VokRun::goScriptOn, 0}}, "foo"},
      // -Gx is no -GN, and takes no value: the word after it is the pattern
      {{"-Gx", "foo"}, {{&VokRun::goScriptOn, 1}}, "foo"},
      // + with anything but a digit, i, I or S does nothing
      {{"+x", "+f", "+n", "+u", "+"}, {{&VokRun::ignoreCase, 1}, {&VokRun::useDefaultTreefile, 1}}, ""},
      {{"+S"}, {{&VokRun::actionDone, 1}}, ""},
      {{"-A", "-E", "-M", "-m"}, {{&VokRun::actionDone, 1}}, ""},
      {{"-d", "-f", "-l", "-n", "-u", "-x", "-xf", "-z"},
       {{&VokRun::actionDone, 0}, {&VokRun::useDefaultTreefile, 1}},
       ""},
      // patterns: the last word wins; an empty word empties it again
      {{"foo", "c:\\Bar\\"}, {}, "c:/Bar"},
      {{"foo", ""}, {}, ""},
      {{"caf\xc3\xa9"}, {}, "caf\xc3\xa9"},
      // a word after an option that takes no value is the pattern
      {{"-i", "foo"}, {}, "foo"},
  };
  for (const Case& c : cases) {
    std::string line;
    // Brackets around each word keep empty words and words with blanks visible in the trace.
    for (const std::string& w : c.words) line += "[" + w + "]";
    SCOPED_TRACE(line);
    Ran r = start(c.words);
    ASSERT_EQ(kRunContinues, r.status) << r.out << r.err;
    // Reads the field through its member pointer. Fields that a row does not name are not checked.
    for (const auto& [setting, value] : c.settings) EXPECT_EQ(value, (*run).*setting);
    EXPECT_STREQ(c.pattern, run->pattern);
  }
}

TEST_F(Startup, WalkValues) {
  fs::create_directories(root + "/rel");
  // A list file with two entries. -xf reads its lines as excludes, while +n, given a file instead
  // of a directory, takes the path itself as the tree file.
  writeFile(root + "/excl.txt", "/x1\n/x2\n");
  struct Case {
    std::vector<std::string> words;
    // The fixture is passed in because these functions capture nothing, yet some expected paths
    // begin with the temporary root.
    std::function<void(const Startup&, const VokRun&)> check;
  } cases[] = {
      {{"-x", "c:\\A\\", "b"},
       [](const Startup&, const VokRun& r) {
         EXPECT_EQ((std::vector<std::string>{"c:/A"}), entries(r.excluded));
         EXPECT_STREQ("b", r.pattern);
       }},
      {{"-xf", "EXCL"},
       [](const Startup&, const VokRun& r) {
         EXPECT_EQ((std::vector<std::string>{"/x1", "/x2"}), entries(r.excluded));
       }},
      {{"-f", "c:\\T\\t.vok"},
       [](const Startup&, const VokRun& r) {
         // The name of a tree file is kept as typed, backslashes included, whereas the directory
         // given to -x is fixed up.
         EXPECT_EQ((std::vector<std::string>{"c:\\T\\t.vok"}), entries(r.extraTreefiles));
         // The minus form replaces the default tree file and the plus form adds to it. The same
         // holds for -n and +n, and for -u and +u.
         EXPECT_EQ(0, r.useDefaultTreefile);
       }},
      {{"+f", "t.vok"},
       [](const Startup&, const VokRun& r) {
         EXPECT_EQ((std::vector<std::string>{"t.vok"}), entries(r.extraTreefiles));
         EXPECT_EQ(1, r.useDefaultTreefile);
       }},
      {{"-n", "REL"},
       [](const Startup& t, const VokRun& r) {
         // For a directory -n appends the name rtdata.vok. A value that is a file, as in the next
         // case, is used unchanged.
         EXPECT_EQ((std::vector<std::string>{t.root + "/rel/rtdata.vok"}), entries(r.relativeTreefiles));
         EXPECT_EQ(0, r.useDefaultTreefile);
       }},
      {{"+n", "EXCL"},
       [](const Startup& t, const VokRun& r) {
         EXPECT_EQ((std::vector<std::string>{t.root + "/excl.txt"}), entries(r.relativeTreefiles));
         EXPECT_EQ(1, r.useDefaultTreefile);
       }},
      {{"-G", "c:\\Scripts\\"},
       [](const Startup&, const VokRun& r) { EXPECT_STREQ("c:/Scripts/vokgo.bat", r.goScript); }},
      {{"-G", "/"}, [](const Startup&, const VokRun& r) { EXPECT_STREQ("/vokgo.bat", r.goScript); }},
      {{"-z", "5"}, [](const Startup&, const VokRun& r) { EXPECT_EQ(5, VokStackMaxsize(r.stack)); }},
      {{"-z", "abc"}, [](const Startup&, const VokRun& r) { EXPECT_EQ(0, VokStackMaxsize(r.stack)); }},
      {{"-z", "99999999999"},
       [](const Startup&, const VokRun& r) { EXPECT_EQ(INT_MAX, VokStackMaxsize(r.stack)); }},
      // -z -1: the -1 is a stack operation, -z has no value
      {{"-z", "-1"}, [](const Startup&, const VokRun& r) { EXPECT_EQ(10, VokStackMaxsize(r.stack)); }},
      // only the word right before decides: -x a b excludes a, b is the pattern
      {{"-x", "a", "b", "c"},
       [](const Startup&, const VokRun& r) {
         EXPECT_EQ((std::vector<std::string>{"a"}), entries(r.excluded));
         EXPECT_STREQ("c", r.pattern);
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = c.words;
    // REL and EXCL are compared as whole words and replaced by paths below the temporary root;
    // other words go through unchanged.
    for (std::string& w : words) {
      if (w == "REL") w = root + "/rel";
      if (w == "EXCL") w = root + "/excl.txt";
    }
    std::string line;
    for (const std::string& w : words) line += "[" + w + "]";
    SCOPED_TRACE(line);
    Ran r = start(words);
    ASSERT_EQ(kRunContinues, r.status) << r.out << r.err;
    c.check(*this, *run);
  }
}

TEST_F(Startup, UserTreefiles) {
  const std::string users = root + "/users";
  fs::create_directories(users + "/ann");
  fs::create_directories(users + "/bob/.vok");
  writeFile(users + "/ann/treedata.vok", "/a\n");
  writeFile(users + "/bob/.vok/treedata.vok", "/b\n");
  setenv("VOKUSERSHOME", users.c_str(), 1);

  Ran r = start({"-u", "ann", "+u", "bob"});
  EXPECT_EQ((std::vector<std::string>{users + "/ann/treedata.vok", users + "/bob/.vok/treedata.vok"}),
            entries(run->extraTreefiles));
  EXPECT_EQ(0, run->useDefaultTreefile);

  r = start({"+u", "cid"});
  EXPECT_EQ(kRunContinues, r.status);
  EXPECT_TRUE(entries(run->extraTreefiles).empty());
  EXPECT_EQ(1, run->useDefaultTreefile);
  EXPECT_EQ("Vok: error: Unable to read file " + users + "/cid/treedata.vok or " + users +
                "/cid/.vok/treedata.vok\n",
            r.err);

  // root's tree files lie below "/", not below the users' home; "//root"
  // is a server here, and the test's own mount table has no share of it
  fs::create_directories(users + "/root/.vok");
  writeFile(users + "/root/treedata.vok", "/r\n");
  writeFile(users + "/root/.vok/treedata.vok", "/r\n");
  r = start({"+u", "root"});
  EXPECT_TRUE(entries(run->extraTreefiles).empty());
  EXPECT_EQ("Vok: error: Unable to read file //root/treedata.vok or //root/.vok/treedata.vok\n", r.err);

  // a first path of 1027 characters is used; one more ends the run
  std::string user = pathOfLength(1027 - std::strlen("/treedata.vok"), users).substr(users.size() + 1);
  fs::create_directories(users + "/" + user);
  writeFile(users + "/" + user + "/treedata.vok", "/long\n");
  r = start({"-u", user});
  EXPECT_EQ(kRunContinues, r.status);
  EXPECT_EQ((std::vector<std::string>{users + "/" + user + "/treedata.vok"}), entries(run->extraTreefiles));
  r = start({"-u", user + "u"});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Vok: error: Value of environment variable VOKUSERSHOME is too long.\n", r.err);
  // the second path is longer: when the first is not there, it ends the run too
  r = start({"-u", user.substr(0, user.size() - 1) + "v"});
  EXPECT_EQ(1, r.status);
}

// The two forms of the words: the UTF-8 form comes from the layer's word,
// the byte form from argv; when the counts differ the bytes serve for both.
TEST_F(Startup, ByteAndWideForms) {
  // With equal counts the exclude list takes the bytes from argv and the pattern takes the layer's
  // word. The different words show which source each one uses.
  Ran r = start({"-x", "bytes", "bytes"}, std::vector<std::string>{"-x", "wide", "wide"});
  EXPECT_EQ((std::vector<std::string>{"bytes"}), entries(run->excluded));
  EXPECT_STREQ("wide", run->pattern);

  // Four words against two, counting the program name. Options and pattern then both come from
  // argv.
  r = start({"-i", "+i", "mine"}, std::vector<std::string>{"theirs"});
  EXPECT_EQ(kRunContinues, r.status);
  EXPECT_EQ(0, run->ignoreCase);
  EXPECT_STREQ("mine", run->pattern);

  // If the layer's -V were acted on here, the version text would end the run with status 0.
  r = start({"mine"}, std::vector<std::string>{"-V", "theirs", "more"});
  EXPECT_EQ(kRunContinues, r.status);
  EXPECT_STREQ("mine", run->pattern);
}

// ---- The walk: stack operations ----

class StackWalk : public Startup {
 public:
  void SetUp() override {
    Startup::SetUp();
    // The first line holds the newest slot and then the current slot, both 1, so the stack stands
    // on /b with /a behind it and /c ahead.
    writeFile(vokHome + "/stack.vok", "1 1\n/a\n/b\n/c\n");
  }
};

TEST_F(StackWalk, MovesAndTargets) {
  // Moves wrap round the three slots from slot 1: -2 goes over slot 0 to slot 2, and +4 is one
  // step because 4 mod 3 is 1. Several moves in one command line add up, so two minus words also
  // end on slot 2, which is /c.
  struct Case {
    std::vector<std::string> words;
    const char* target;  // nullptr: no target
  } cases[] = {
      {{"-"}, "/a"},
      {{"-1"}, "/a"},
      {{"+"}, "/c"},
      {{"+1"}, "/c"},
      {{"-0"}, "/b"},
      {{"+0"}, "/b"},
      {{"-2"}, "/c"},
      {{"+4"}, "/c"},
      {{"-", "-"}, "/c"},
      {{"-", "+"}, "/b"},
      // -z 0 before the stack is read: nothing is loaded
      {{"-z", "0", "-"}, nullptr},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += "[" + w + "]";
    SCOPED_TRACE(line);
    // A successful move saves the stack at once with a new current slot, so each round needs the
    // file as it was.
    writeFile(vokHome + "/stack.vok", "1 1\n/a\n/b\n/c\n");
    Ran r = start(c.words);
    ASSERT_EQ(kRunContinues, r.status);
    EXPECT_EQ(1, run->stackRead);
    if (c.target == nullptr) {
      EXPECT_EQ(nullptr, run->stackTarget);
      EXPECT_EQ(0, run->goToStack);
      // With a size of zero nothing is loaded and nothing is saved, so the file keeps its text.
      EXPECT_EQ("1 1\n/a\n/b\n/c\n", readFile(vokHome + "/stack.vok"));
    } else {
      ASSERT_NE(nullptr, run->stackTarget);
      EXPECT_STREQ(c.target, run->stackTarget);
      EXPECT_EQ(1, run->goToStack);
    }
  }
}

// -d DRIVE puts another drive letter on the stack file's path, while the
// stack has not been read. A path without a drive is left as it is: its
// first character is a directory's, and replacing it would make the path
// relative to wherever the run started. Drive C: is the only drive here, so
// a stack file on another one is never read. Fault guarded: "e:/..." named
// a folder "e:" in the current directory; the one put there stays as it is.
TEST_F(StackWalk, DriveOfTheStackFile) {
  const std::string onC = "c:" + vokHome + "/stack.vok";  // the fixture's stack file
  const std::string plain = vokHome + "/stack.vok";
  const std::string decoy = work + "/e:" + vokHome + "/stack.vok";
  fs::create_directories(fs::path(decoy).parent_path());
  writeFile(decoy, "1 1\n/decoy\n/b\n");
  struct Case {
    std::optional<std::string> stackFileValue;  // VOKSTACKFILE; nullopt: unset
    std::vector<std::string> words;
    std::string stackFile;  // the path after the walk
    const char* target;     // what - found there; nullptr: no target
    std::string goScript;   // the command prompt's script never moves
  } cases[] = {
      {onC, {"-d", "x", "-"}, "x:" + vokHome + "/stack.vok", nullptr, vokHome + "/vokgo.bat"},
      {onC, {"-d", "C", "-"}, "C:" + vokHome + "/stack.vok", "/a", vokHome + "/vokgo.bat"},
      {onC, {"-d", "e", "-"}, "e:" + vokHome + "/stack.vok", nullptr, vokHome + "/vokgo.bat"},
      {onC, {"-d", "exyz"}, "e:" + vokHome + "/stack.vok", nullptr, vokHome + "/vokgo.bat"},
      {"C:\\stack.vok", {"-d", "e"}, "e:\\stack.vok", nullptr, vokHome + "/vokgo.bat"},
      // after a stack operation -d changes nothing
      {onC, {"-", "-d", "x"}, onC, "/a", vokHome + "/vokgo.bat"},
      // an empty word or one that is no letter leaves no drive to put there
      {onC, {"-d", ""}, onC, nullptr, vokHome + "/vokgo.bat"},
      {onC, {"-d", "5"}, onC, nullptr, vokHome + "/vokgo.bat"},
      {onC, {"-d", "/"}, onC, nullptr, vokHome + "/vokgo.bat"},
      // paths without a drive
      {std::nullopt, {"-d", "x", "-"}, plain, "/a", vokHome + "/vokgo.bat"},
      // (a relative stack file is anchored where the run starts: the run
      // changes into its target before it saves the stack)
      {std::string("stack.vok"), {"-d", "e"}, work + "/stack.vok", nullptr, vokHome + "/vokgo.bat"},
      {std::string("1:/stack.vok"), {"-d", "e"}, work + "/1:/stack.vok", nullptr, vokHome + "/vokgo.bat"},
      {std::string(":stack.vok"), {"-d", "e"}, work + "/:stack.vok", nullptr, vokHome + "/vokgo.bat"},
      {std::string("c"), {"-d", "e"}, work + "/c", nullptr, vokHome + "/vokgo.bat"},
      {std::string("\xc3\xa9:/stack.vok"),
       {"-d", "e"},
       work + "/\xc3\xa9:/stack.vok",
       nullptr,
       vokHome + "/vokgo.bat"},
      // the go-script keeps its drive
      {onC, {"-G", "c:/scripts", "-d", "e"}, "e:" + vokHome + "/stack.vok", nullptr, "c:/scripts/vokgo.bat"},
  };
  for (const Case& c : cases) {
    std::string line = c.stackFileValue.value_or("(unset)");
    for (const std::string& w : c.words) line += " [" + w + "]";
    SCOPED_TRACE(line);
    if (c.stackFileValue) {
      setenv("VOKSTACKFILE", c.stackFileValue->c_str(), 1);
    } else {
      unsetenv("VOKSTACKFILE");
    }
    writeFile(vokHome + "/stack.vok", "1 1\n/a\n/b\n/c\n");
    Ran r = start(c.words);
    ASSERT_EQ(kRunContinues, r.status) << r.err;
    EXPECT_EQ(c.stackFile, run->stackFile);
    EXPECT_EQ(c.goScript, run->goScript);
    EXPECT_STREQ(c.target, run->stackTarget);
    // nothing is made or changed where the run started
    std::vector<std::string> there;
    for (const auto& entry : fs::recursive_directory_iterator(work))
      if (!entry.is_directory()) there.push_back(entry.path().string());
    EXPECT_EQ(std::vector<std::string>{decoy}, there);
    EXPECT_EQ("1 1\n/decoy\n/b\n", readFile(decoy));
  }
}

TEST_F(StackWalk, TargetIsSavedAtOnceAndLaterOptionsKeepTheStack) {
  Ran r = start({"-", "-d", "x", "-z", "2", "pattern"});
  ASSERT_EQ(kRunContinues, r.status);
  EXPECT_STREQ("/a", run->stackTarget);
  EXPECT_STREQ("pattern", run->pattern);
  // -d and -z come after the stack operation, when the stack has already been read, so path and
  // size keep their values; 10 is the default size.
  EXPECT_EQ(vokHome + "/stack.vok", run->stackFile);
  EXPECT_EQ(10, VokStackMaxsize(run->stack));
  // The move changed the current slot to 0 and left the newest slot at 1. A move by itself records
  // no directory.
  EXPECT_EQ("1 0\n/a\n/b\n/c\n", readFile(vokHome + "/stack.vok"));
}

// Standard input fed from a text for the numbered chooser, restored after.
class FedInput {
 public:
  // Puts the text into a pipe and makes the pipe standard input. The text is written before anyone
  // reads, so it has to be short enough for the pipe's buffer, or the write would block.
  explicit FedInput(const std::string& text) {
    int fds[2];
    EXPECT_EQ(0, pipe(fds));
    EXPECT_EQ(static_cast<ssize_t>(text.size()), write(fds[1], text.data(), text.size()));
    // The write end must be closed before the reading starts. Otherwise a reader that wants more
    // than the text would wait for ever instead of seeing the end of input.
    close(fds[1]);
    saved_ = dup(0);
    dup2(fds[0], 0);
    close(fds[0]);
    // An end of input met by an earlier reader stays marked in stdin, and reads could then fail
    // although the new pipe holds text.
    clearerr(stdin);
  }
  ~FedInput() {
    // dup2 closes the pipe's read end on descriptor 0 and puts the original input back, so the
    // saved copy can be closed afterwards.
    dup2(saved_, 0);
    close(saved_);
    clearerr(stdin);
  }

 private:
  int saved_ = -1;
};

TEST_F(StackWalk, ChooserOnStandardOutput) {
  Ran r;
  {
    // The inner block ends the life of the fed input right after the start, so standard input is
    // restored before the checks, even when one of them leaves the test.
    FedInput input("1\n");
    r = start({"-o", "=", "ignored"});
  }
  ASSERT_EQ(kRunContinues, r.status) << r.out;
  ASSERT_NE(nullptr, run->stackTarget);
  EXPECT_EQ(1, run->goToStack);
  // the entry shown as 1 is the one taken
  const size_t at = r.out.find(" 1 ");
  ASSERT_NE(std::string::npos, at);
  // The three characters of the marker are skipped, and the text that follows must begin with the
  // chosen directory. This holds the printed number and the slot taken together.
  EXPECT_EQ(0u, r.out.compare(at + 3, std::strlen(run->stackTarget), run->stackTarget)) << r.out;
  EXPECT_STREQ("ignored", run->pattern);

  {
    FedInput input("\n");
    r = start({"-o", "=", "-a"});
  }
  EXPECT_EQ(0, r.status);  // no choice: the plain end, -a is not reached
  // A plain end writes a go-script with nothing but a line end in it.
  EXPECT_EQ("\n", readFile(vokHome + "/vokgo.bat"));
  EXPECT_FALSE(fs::exists(vokHome + "/treedata.vok"));
}

TEST_F(Startup, NoArgumentVectorAtAll) {
  testing::internal::CaptureStdout();
  // Calls startRun directly, because start always passes at least the program name. The status has
  // to be stored by hand, since release in TearDown decides by it what to free.
  lastStatus = startRun(*run, 0, nullptr);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(kRunContinues, lastStatus);
  EXPECT_EQ(1, run->stackRead);
  EXPECT_STREQ("", run->pattern);
}

// ---- The walk: ends ----

TEST_F(Startup, UsageEnds) {
  // The expected text is taken from showUsage itself. Its layout is tested separately further
  // down, so this test is about which words lead to it and what the end leaves behind.
  testing::internal::CaptureStdout();
  showUsage();
  const std::string usage = testing::internal::GetCapturedStdout();
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"-h"}, {"--help"}, {"-t"}, {"-H"}, {"--"}, {"-?"}, {"-\xc3\xa9"}, {"-{"}, {"-i", "-y", "-a"}}) {
    SCOPED_TRACE(words[0]);
    // Removed in each round, so that the file found afterwards was written by this start and not
    // by the one before.
    fs::remove(vokHome + "/vokgo.bat");
    Ran r = start(words);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(usage, r.out);
    EXPECT_EQ("\n", readFile(vokHome + "/vokgo.bat"));
    // nothing after the usage is acted on
    EXPECT_FALSE(fs::exists(vokHome + "/treedata.vok"));
  }
}

TEST_F(Startup, VersionAndLicenceEnds) {
  start({});  // the locale start-up sets decides the code page the text shows
  testing::internal::CaptureStdout();
  showVersion("c:/usr/local/share/locale");
  const std::string version = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  showLicense();
  const std::string licence = testing::internal::GetCapturedStdout();
  EXPECT_EQ(version, start({"-V"}).out);
  // The words are worked through from left to right, so the version text ends the run before -h is
  // reached.
  EXPECT_EQ(version, start({"--version", "-h"}).out);
  EXPECT_EQ(0, lastStatus);
  Ran r = start({"-L"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ(licence, r.out);
  EXPECT_EQ("\n", readFile(vokHome + "/vokgo.bat"));
}

TEST_F(Startup, AliasIsWrittenAndEndsTheRun) {
  // -l writes the alias with the current directory and ends the run with status 0, so the -a
  // behind it adds nothing. The second start appends its line and keeps the first.
  Ran r = start({"-l", "proj", "-a", "other"});
  EXPECT_EQ(0, r.status);
  EXPECT_EQ("proj " + work + "\n", readFile(vokHome + "/alias.vok"));
  EXPECT_EQ("Vok: " + work + " added to aliasfile " + vokHome + "/alias.vok\n", r.out);
  EXPECT_FALSE(fs::exists(vokHome + "/treedata.vok"));
  EXPECT_EQ("\n", readFile(vokHome + "/vokgo.bat"));
  start({"-l", "two"});
  EXPECT_EQ("proj " + work + "\ntwo " + work + "\n", readFile(vokHome + "/alias.vok"));
}

// An alias that the alias file could not read back as one word is refused.
TEST_F(Startup, AliasThatIsNotOneWordIsRefused) {
  for (const std::string& alias :
       {std::string("two words"), std::string(""), std::string("tab\t"), std::string(256, 'a')}) {
    Ran r = start({"-l", alias});
    // A refused alias gives a message but still the plain status 0, unlike an overlong or empty
    // value of other options, which ends with 1. No alias file is created.
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("Vok: error: An alias must be one word of at most 255 characters.\n", r.err);
    EXPECT_FALSE(fs::exists(vokHome + "/alias.vok"));
  }
  // 255 characters are the longest alias accepted, one fewer than in the last refused case.
  start({"-l", std::string(255, 'a')});
  EXPECT_EQ(std::string(255, 'a') + " " + work + "\n", readFile(vokHome + "/alias.vok"));
}

// ---- Values at and beyond their buffers ----

TEST_F(Startup, ValuesAtAndBeyondTheirBuffers) {
  const std::string e2 = "\xc3\xa9";  // two bytes
  std::string twoByte1028;
  for (int i = 0; i < 514; ++i) twoByte1028 += e2;
  struct Case {
    std::vector<std::string> words;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {{"-x", std::string(1027, 'x')}, nullptr},
      {{"-x", std::string(1028, 'x')}, "Vok: error: Value of option -x is too long.\n"},
      {{"-xf", std::string(1028, 'x')}, "Vok: error: Value of option -xf is too long.\n"},
      {{"-n", std::string(1028, 'n')}, "Vok: error: Value of option -n is too long.\n"},
      {{"-G", "/" + std::string(1016, 'g')}, nullptr},
      {{"-G", "/" + std::string(1017, 'g')}, "Vok: error: Value of option -G is too long.\n"},
      {{"-M", std::string(1028, 'm')}, "Vok: error: Value of option -M is too long.\n"},
      {{"-rmtree", std::string(1028, 'r')}, "Vok: error: Value of option -rmtree is too long.\n"},
      {{"-m", std::string(1028, 'm')}, "Vok: error: Value of option -m is too long.\n"},
      {{"-S", std::string(1028, 's')}, "Vok: error: Value of option -S is too long.\n"},
      // one refusal for every pattern longer than matching takes (1025
      // bytes): one of 1026 or 1027 bytes was not found, with status 0
      {{std::string(1025, 'p')}, nullptr},
      {{std::string(1026, 'p')}, "Vok: error: Pattern is too long.\n"},
      {{std::string(1027, 'p')}, "Vok: error: Pattern is too long.\n"},
      {{std::string(1028, 'p')}, "Vok: error: Pattern is too long.\n"},
      {{twoByte1028.substr(4) + "a"}, nullptr},
      {{twoByte1028.substr(2)}, "Vok: error: Pattern is too long.\n"},
      {{twoByte1028}, "Vok: error: Pattern is too long.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + std::to_string(c.words.back().size()));
    Ran r = start(c.words);
    if (c.message == nullptr) {
      EXPECT_EQ(kRunContinues, r.status);
    } else {
      EXPECT_EQ(1, r.status);
      EXPECT_EQ(c.message, r.err);
    }
  }
  start({"-G", "/" + std::string(1016, 'g')});
  EXPECT_EQ("/" + std::string(1016, 'g') + "/vokgo.bat", run->goScript);
  start({std::string(1025, 'p')});
  EXPECT_EQ(std::string(1025, 'p'), run->pattern);
}

// An empty value would become "/" through the path fix-up: a scan, a removal
// or a go-script of the whole disk. It is refused before anything is done.
TEST_F(Startup, EmptyValuesAreRefused) {
  for (const char* option :
       {"-x", "-xf", "-n", "+n", "-S", "+S", "-A", "-E", "-m", "-M", "-r", "-rmtree", "-G"}) {
    SCOPED_TRACE(option);
    Ran r = start({option, ""});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(std::string("Vok: error: Value of option ") + option + " is empty.\n", r.err);
  }
}

// The run changes into the directory it goes to before it writes the stack
// and the go-script: a relative program-file directory is anchored where the
// run starts, so those files never land in the target.
TEST_F(Startup, RelativeProgramFileDirectoryIsAnchoredWhereTheRunStarts) {
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  // Start-up makes the directories of a relative path below the current one. Starting inside the
  // temporary tree lets TearDown remove them.
  ASSERT_EQ(chdir(vokHome.c_str()), 0);  // the directories made at start-up go there
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  setenv("VOKHOME", "rel/vok", 1);
  Ran r = start({"pattern"});
  // Goes back before the checks, so that a failed one does not leave the process in a directory
  // about to be deleted.
  ASSERT_EQ(chdir(before), 0);
  EXPECT_EQ(kRunContinues, r.status);
  EXPECT_EQ(std::string(here) + "/rel/vok/stack.vok", run->stackFile);
  EXPECT_EQ(std::string(here) + "/rel/vok/treedata.vok", run->defaultTreefile);
}

// Fault guarded: +S PATH used to keep the first 1016 bytes of a longer PATH,
// which names another directory, whose own rtdata.vok the scan then replaced.
// A PATH that "/rtdata.vok" does not fit after is refused whole.
TEST_F(Startup, RelativeScanPathMustFitWholeBeforeItsName) {
  const std::string fits(1016, 'p');
  Ran r = start({"+S", fits});
  EXPECT_EQ(kRunContinues, r.status);
  EXPECT_EQ(fits + "/rtdata.vok", run->defaultTreefile);
  EXPECT_EQ(1, run->actionDone);

  r = start({"+S", std::string(1017, 'p')});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("Vok: error: Value of option +S is too long.\n", r.err);
  EXPECT_EQ(vokHome + "/treedata.vok", run->defaultTreefile);
}

// ---- Options that do their work at once ----

class WalkActions : public Startup {
 public:
  void SetUp() override {
    // The base set-up comes first because it makes root. It leaves the current directory at work,
    // so this one moves it to tree/a, the directory that -a, -aa, -ee and the ban options then act
    // on.
    Startup::SetUp();
    tree = root + "/tree";
    for (const char* d : {"/a/b", "/c"}) fs::create_directories(tree + d);
    fs::current_path(tree + "/a");
  }
  std::string treedata() const { return readFile(vokHome + "/treedata.vok"); }
  std::string tree;
};

TEST_F(WalkActions, AddCurrentDirectory) {
  start({"-a"});
  EXPECT_EQ(1, run->actionDone);
  // -a records the current directory alone. The doubled -aa also records its parents, checked here
  // up to the temporary root.
  EXPECT_TRUE(holdsLine(treedata(), tree + "/a"));
  EXPECT_FALSE(holdsLine(treedata(), tree));

  start({"-aa"});
  EXPECT_TRUE(holdsLine(treedata(), tree));
  EXPECT_TRUE(holdsLine(treedata(), root));

  start({"-ee"});
  EXPECT_TRUE(holdsLine(readFile(vokHome + "/extra.vok"), tree));

  // -b, -bb and -B never add the parents
  for (const char* option : {"-b", "-bb", "-B"}) start({option});
  std::vector<std::string> bans = splitLines(readFile(vokHome + "/ban.vok"));
  // Three starts give exactly three equal lines: no parents are added, and a directory that is
  // already banned is written again.
  EXPECT_EQ((std::vector<std::string>(3, tree + "/a")), bans);
}

TEST_F(WalkActions, ScansAndExcludes) {
  // -x has to stand before -S, because the scan starts as soon as the walk reaches its word and
  // knows just the excludes given so far.
  Ran r = start({"-x", tree + "/c", "-S", tree});
  EXPECT_EQ(1, run->actionDone);
  EXPECT_TRUE(holdsLine(treedata(), tree + "/a/b"));
  EXPECT_FALSE(holdsLine(treedata(), tree + "/c"));

  // With VOKSCAN set, -s scans its roots in turn into one tree file.
  setenv("VOKSCAN", (tree + "/a;" + tree + "/c").c_str(), 1);
  start({"-s"});
  EXPECT_TRUE(holdsLine(treedata(), tree + "/a/b"));
  EXPECT_TRUE(holdsLine(treedata(), tree + "/c"));  // the second root is appended
  unsetenv("VOKSCAN");

  fs::create_directories(home + "/inhome");
  // Without VOKSCAN the scan covers the home directory. It starts the tree file anew, so the
  // entries of the roots scanned before are gone.
  start({"-s"});
  EXPECT_TRUE(holdsLine(treedata(), home + "/inhome"));
  EXPECT_FALSE(holdsLine(treedata(), tree + "/c"));

  start({"-E", tree + "/c"});
  EXPECT_TRUE(holdsLine(readFile(vokHome + "/extra.vok"), tree + "/c"));
}

TEST_F(WalkActions, RelativeScanBecomesTheDefaultTreefile) {
  // +S writes paths relative to the scanned directory and makes rtdata.vok there the default tree
  // file for the rest of the walk. The -a after it therefore appends its full path to that file,
  // and the usual tree file is never created.
  start({"+S", tree, "-a"});
  EXPECT_EQ(tree + "/rtdata.vok", run->defaultTreefile);
  const std::string relative = readFile(tree + "/rtdata.vok");
  EXPECT_TRUE(holdsLine(relative, "a/b"));
  EXPECT_TRUE(holdsLine(relative, tree + "/a"));  // what -a appended
  EXPECT_FALSE(fs::exists(vokHome + "/treedata.vok"));
}

TEST_F(WalkActions, MakeAndRemoveDirectories) {
  // -m and -M make the directory and also record it, the first in the tree file and the second in
  // the extra file. -r takes the directory away together with its line in the tree file.
  start({"-m", tree + "/made"});
  EXPECT_TRUE(fs::is_directory(tree + "/made"));
  EXPECT_TRUE(holdsLine(treedata(), tree + "/made"));
  start({"-M", tree + "/extra"});
  EXPECT_TRUE(holdsLine(readFile(vokHome + "/extra.vok"), tree + "/extra"));
  start({"-r", tree + "/made"});
  EXPECT_FALSE(fs::exists(tree + "/made"));
  EXPECT_FALSE(holdsLine(treedata(), tree + "/made"));
  EXPECT_EQ(1, run->actionDone);
}

// ---- Appending to a UTF-16 file ----

// The bytes of a UTF-16 file with its mark, each line (UTF-8 here) ended by
// CR LF, as an editor saving "Unicode" writes it; units as given are kept
// (lone surrogates too).
std::string utf16File(const std::vector<std::u16string>& lines, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto put = [&](char16_t u) {
    char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  };
  for (const std::u16string& line : lines) {
    for (char16_t u : line) put(u);
    put(u'\r');
    put(u'\n');
  }
  return bytes;
}

// The UTF-16 form of a UTF-8 text.
std::u16string wide(const std::string& utf8) {
  std::vector<char16_t> units(utf8.size() + 1);
  EXPECT_GE(utf8ToUtf16(units.data(), utf8.c_str(), static_cast<int>(units.size())), 0);
  return units.data();
}

// Fault guarded: every road that appends to a data file (-a, -e, -b, -m,
// -M, the appending scans -A and -E, the alias -l) wrote its UTF-8 line
// behind the UTF-16 lines of a file that had the mark FF FE or FE FF: a mixed
// file whose new line the UTF-16 reader read back as garbage. Now the file is
// rewritten as UTF-8 first, every old line kept, and the new line follows:
// with the UTF-8 mark, but for the alias file, which has none.
TEST_F(WalkActions, AppendingToAUtf16FileRewritesItAsUtf8) {
  const std::string here = tree + "/a";
  struct Road {
    std::vector<std::string> words;
    const char* file;
    std::string added;  // the line the road adds
    bool alias;
  } roads[] = {
      {{"-a"}, "treedata.vok", here, false},
      {{"-e"}, "extra.vok", here, false},
      {{"-b"}, "ban.vok", here, false},
      {{"-m", tree + "/made"}, "treedata.vok", tree + "/made", false},
      {{"-M", tree + "/made"}, "extra.vok", tree + "/made", false},
      {{"-A", tree + "/c"}, "treedata.vok", tree + "/c", false},
      {{"-E", tree + "/c"}, "extra.vok", tree + "/c", false},
      {{"-l", "new"}, "alias.vok", "new " + here, true},
  };
  // Non-ASCII, a character beyond the BMP (a surrogate pair) and an empty
  // line (the root's line in a relative tree file) must all come through.
  const std::vector<std::string> treeLines = {"/old/one", "/old/caf\xC3\xA9", "", "/old/\xF0\x9F\x98\x80"};
  const std::vector<std::string> aliasLines = {"one /old/one", "cafe /old/caf\xC3\xA9"};
  for (const Road& road : roads) {
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE(road.words[0] + (bigEndian ? " UTF-16BE" : " UTF-16LE"));
      const std::string file = vokHome + "/" + road.file;
      const std::vector<std::string>& old = road.alias ? aliasLines : treeLines;
      std::vector<std::u16string> units;
      for (const std::string& line : old) units.push_back(wide(line));
      for (const char* name : {"treedata.vok", "extra.vok", "ban.vok", "alias.vok"})
        fs::remove(vokHome + "/" + name);
      fs::remove_all(tree + "/made");
      writeFile(file, utf16File(units, bigEndian));

      Ran r = start(road.words);
      EXPECT_EQ("", r.err);
      std::string expected = road.alias ? "" : "\xEF\xBB\xBF";
      for (const std::string& line : old) expected += line + "\n";
      expected += road.added + "\n";
      EXPECT_EQ(expected, readFile(file));
      if (road.alias) continue;
      nameset back = namesetNew();
      EXPECT_EQ(kEncodingUtf8, loadListFile(file.c_str(), back, 0));
      std::vector<std::string> entries = {"/old/one", "/old/caf\xC3\xA9", "/old/\xF0\x9F\x98\x80",
                                          road.added};
      EXPECT_EQ(entries, Startup::entries(back));
      namesetRelease(back, 1);
    }
  }
}

// A UTF-16 file that cannot be converted line for line is left as it is, the
// run says which line and adds nothing (no "added" line is printed).
TEST_F(WalkActions, AUtf16FileThatCannotBeConvertedIsLeftAndNothingAdded) {
  const std::u16string wideLine(400, u'\u4e2d');  // 1200 bytes in UTF-8
  struct Case {
    const char* name;
    std::vector<std::u16string> lines;
    bool oddByte;  // half a unit at the end
    int line;      // the line told
  } cases[] = {
      {"lone high surrogate", {u"/ok", u"/a\xd83d", u"/ok2"}, false, 2},
      {"lone low surrogate", {u"/ok", u"/ok2", u"/b\xde00x"}, false, 3},
      {"too long in UTF-8", {wideLine}, false, 1},
      {"half a unit", {u"/ok"}, true, 2},
  };
  const std::string file = vokHome + "/treedata.vok";
  for (const Case& c : cases) {
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bigEndian ? " UTF-16BE" : " UTF-16LE"));
      const std::string bytes = utf16File(c.lines, bigEndian) + (c.oddByte ? "/" : "");
      writeFile(file, bytes);
      Ran r = start({"-a"});
      EXPECT_EQ(bytes, readFile(file));
      EXPECT_EQ("", r.out);
      EXPECT_EQ("Vok: error: Unable to write file " + file + ": it is UTF-16 and its line " +
                    std::to_string(c.line) + " cannot be converted to UTF-8; left as it is, nothing added.\n",
                r.err);
    }
  }
}

// ---- The texts ----

TEST(UsageText, TitleAndOptionColumns) {
  testing::internal::CaptureStdout();
  showUsage();
  const std::string text = testing::internal::GetCapturedStdout();
  const std::string title =
      "vok  5.2.0  (2011-11-12) - Tarnavel\n"
      "Usage: vok [options] [directory]\n"
      "\n"
      "directory:  Name of directory to change to.\n"
      "            Wildcards *, ? and [SET] are supported.\n"
      "\n"
      "options:\n";
  // Stops here when the title differs, because cutting it off by its length would then leave lines
  // that mean nothing.
  ASSERT_EQ(title, text.substr(0, title.size()));
  ASSERT_EQ('\n', text.back());
  std::vector<std::string> lines = splitLines(text.substr(title.size()));
  // Fixed line numbers are used below, so the count has to be right first. Adding or removing an
  // option changes this count and may move the positions 36 and 44.
  ASSERT_EQ(53u, lines.size());
  EXPECT_EQ("  -a             Add current path to treefile", lines.front());
  EXPECT_EQ("  -rmtree DIR    Remove DIR recursive", lines[36]);
  EXPECT_EQ("  -v, --verbose  Verbose operation", lines[44]);
  EXPECT_EQ("  =              Show stack", lines.back());
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    // Guards the index 17 below: a line needs at least 18 characters, two blanks, 15 for the
    // option and the start of its description.
    ASSERT_GT(line.size(), 17u);
    EXPECT_EQ("  ", line.substr(0, 2));
    EXPECT_NE(' ', line[2]);
    EXPECT_EQ(' ', line[16]);  // the option text is padded to 15 characters
    EXPECT_NE(' ', line[17]);  // and every description starts after 17
    EXPECT_EQ(std::string::npos, line.find('\r'));
  }
}

TEST(LicenceText, NamesTheProgramAndItsLicence) {
  testing::internal::CaptureStdout();
  showLicense();
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_EQ(0u, text.find("vok 5.2.0 (2011-11-12) - Tarnavel\n\n"));
  EXPECT_NE(std::string::npos, text.find("GNU General Public License"));
  EXPECT_NE(std::string::npos,
            text.find("version 2 of the License, or\n(at your option) any later version."));
}

TEST(VersionText, Lines) {
  testing::internal::CaptureStdout();
  // The directory is printed as given. The curses version and the code page depend on the host, so
  // the expected text asks for them at run time instead of fixing them.
  showVersion("c:/share/loc");
  const std::string text = testing::internal::GetCapturedStdout();
  const std::string expected = std::string("vok 5.2.0 (2011-11-12) - Tarnavel\n") +
                               "Chdir for Dos and Unix.\n"
                               "\n"
                               "This version is for Windows Command Prompt (cmd.exe).\n"
                               "Win32 version.\n"
                               "Interface: " +
                               curses_version() + "\n" +
                               "ASCII_TREE=0\n"
                               "Native language support included.\n"
                               "LOCALEDIR=c:/share/loc\n"
                               "Current locale uses CP" +
                               std::to_string(query_con_codepage()) +
                               " encoding.\n"
                               "With Unicode support.\n"
                               "  Euro symbol: \xE2\x82\xAC\n"
                               "  Chinese characters: \xE4\xB8\xAD\xE6\x96\x87\n"
                               "With Unicode normalization.\n"
                               "\n"
                               "Download the latest executables and sources from:\n" VOK_DOWNLOAD_URL "\n";
  EXPECT_EQ(expected, text);
  EXPECT_EQ(0u, std::string(curses_version()).find("ncurses "));
}

// The messages of start-up are looked up in the catalogue of VOKLOCALEDIR.
TEST_F(Startup, MessagesComeFromTheCatalogue) {
  // The catalogue has to be compiled by msgfmt from the gettext tools. Where that program is
  // missing, the test is skipped and not failed.
  if (std::system("command -v msgfmt >/dev/null 2>&1") != 0) GTEST_SKIP() << "msgfmt missing";
  const std::string dir = root + "/locale/xx/LC_MESSAGES";
  fs::create_directories(dir);
  // The entry with the empty msgid is the catalogue's header and names its character set. The
  // other msgid texts must equal the program's messages to the last character, line end included,
  // or gettext returns the untranslated text.
  writeFile(root + "/vok.po",
            "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
            "msgid \"Vok: error: Value of environment variable VOKUSERSHOME is too long.\\n\"\n"
            "msgstr \"XX: users home too long\\n\"\n\n"
            "msgid \"Vok: %s added to aliasfile %s\\n\"\nmsgstr \"XX: %s -> %s\\n\"\n");
  ASSERT_EQ(0, std::system(("msgfmt -o " + dir + "/vok.mo " + root + "/vok.po").c_str()));
  // LC_ALL is not among the variables that SetUp saves, so it is saved and restored here. The
  // value is copied because the later setenv can make the pointer invalid.
  const char* savedAll = std::getenv("LC_ALL");
  const std::string keepAll = savedAll ? savedAll : "";
  // gettext does not look at LANGUAGE in the plain C locale, so another locale is set. LANGUAGE
  // then selects the directory xx, for which no system locale has to exist.
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("LANGUAGE", "xx", 1);
  setenv("VOKLOCALEDIR", (root + "/locale").c_str(), 1);
  Ran r = start({"-l", "here"});
  EXPECT_EQ("XX: " + work + " -> " + vokHome + "/alias.vok\n", r.out);
  setenv("VOKUSERSHOME", std::string(1028, 'u').c_str(), 1);
  r = start({});
  EXPECT_EQ("XX: users home too long\n", r.err);
  // The old pointer serves just to tell whether LC_ALL was set; its text comes from the copy.
  if (savedAll) {
    setenv("LC_ALL", keepAll.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  // These must be gone before the last start-up, which would otherwise load the test catalogue
  // again or end on the overlong value.
  unsetenv("LANGUAGE");
  unsetenv("VOKLOCALEDIR");
  unsetenv("VOKUSERSHOME");
  start({});  // back to the untranslated texts for the tests that follow
}

}  // namespace
