// The command prompt's go-script: the quoting of its target (including names
// that cmd.exe would act on), the exact bytes of "vokgo.bat" and of the
// nothing-to-do script, and the making of the directories on the way to a
// program file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/goscript.h"
#include "database/parentdirs.h"
#include "editions/edition.h"
#include "platform/win32/shim/nls.h"

namespace {

namespace fs = std::filesystem;

// Output of one call, both channels (directory errors start on stdout).
struct Captured {
  std::string out;
  std::string err;
};

template <typename F>
Captured capture(F&& call) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  call();
  Captured c;
  c.out = testing::internal::GetCapturedStdout();
  c.err = testing::internal::GetCapturedStderr();
  return c;
}

// The target quoted in a buffer of the size callers use; "refused" as -1.
struct Quoted {
  int result;
  std::string text;
  std::string err;
};

Quoted quote(const std::string& target) {
  std::vector<char> buffer(DD_MAXPATH, '\0');
  std::memcpy(buffer.data(), target.c_str(), target.size() + 1);
  Quoted q{};
  testing::internal::CaptureStderr();
  q.result = quoteForGoScript(buffer.data());
  q.err = testing::internal::GetCapturedStderr();
  q.text = buffer.data();
  return q;
}

TEST(QuoteForGoScript, BackslashesDoubledPercentAndQuotes) {
  struct Case {
    const char* target;
    const char* quoted;
  } cases[] = {
      {"c:/work/src", "\"c:\\work\\src\""},
      {"/projects/50%/x", "\"\\projects\\50%%\\x\""},
      {"//server/share/dir", "\"\\\\server\\share\\dir\""},
      {"", "\"\""},
      // a variable reference stays text: every '%' doubled
      {"c:/%PATH%", "\"c:\\%%PATH%%\""},
      {"%%", "\"%%%%\""},
      // inside double quotes cmd.exe takes these as they stand
      {"c:/a&b|c<d>e(f)^g!h", "\"c:\\a&b|c<d>e(f)^g!h\""},
      {"/caf\xc3\xa9", "\"\\caf\xc3\xa9\""},
  };
  for (const Case& c : cases) {
    Quoted q = quote(c.target);
    EXPECT_EQ(0, q.result) << c.target;
    EXPECT_EQ(c.quoted, q.text) << c.target;
    EXPECT_EQ("", q.err) << c.target;
  }
}

TEST(QuoteForGoScript, RefusesNamesThatWouldRunACommand) {
  const char* dangerous[] = {
      "c:/a\"b",                   // ends the quoted text
      "c:/x\" & del /q *.* & \"",  // ... and runs what follows
      "c:/a\nb",                   // line feed: a second command line
      "c:/a\r\nstart calc",        // CR LF
      "c:/a\rb",                   // a lone carriage return
      "c:/a\x1a"
      "calc",         // Ctrl-Z ends a batch line too
      "c:/a\tb",      // no Windows name holds a control byte
      "c:/\x1b[2Jx",  // nor an escape sequence
  };
  for (const char* target : dangerous) {
    Quoted q = quote(target);
    EXPECT_EQ(-1, q.result) << target;
    EXPECT_EQ("", q.text) << "a refused target is left empty";
    EXPECT_EQ(0u, q.err.find("Vok: error: ")) << q.err;
    for (char c : q.err.substr(0, q.err.size() - 1))
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "control byte printed: " << q.err;
  }
}

TEST(QuoteForGoScript, LongTargetsAreRefusedNotCut) {
  // The quoted form with its NUL must fit DD_MAXPATH bytes: converted text of
  // at most DD_MAXPATH - 3 bytes.
  const std::size_t room = DD_MAXPATH - 3;
  struct Case {
    std::string target;
    bool fits;
  } cases[] = {
      {std::string(room, 'a'), true},
      {std::string(room + 1, 'a'), false},
      {std::string(room - 1, 'a') + "%", false},  // the doubled '%' overflows
      {std::string(room - 2, 'a') + "%", true},
      {std::string(1100, 'a'), false},
  };
  for (const Case& c : cases) {
    std::string target = c.target.substr(0, DD_MAXPATH - 1);
    Quoted q = quote(target);
    SCOPED_TRACE("length " + std::to_string(c.target.size()));
    if (c.fits) {
      EXPECT_EQ(0, q.result);
      EXPECT_EQ(DD_MAXPATH - 1u, q.text.size());
      EXPECT_EQ('"', q.text.back());
    } else {
      EXPECT_EQ(-1, q.result);
      EXPECT_EQ("", q.text);
      EXPECT_NE(std::string::npos, q.err.find("too long")) << q.err;
    }
  }
}

TEST(GoScriptLines, DriveLineCodePagesAndServerPaths) {
  struct Case {
    int driveFlag;
    const char* driveText;
    const char* quoted;
    unsigned ansi;
    unsigned output;
    const char* lines;
  } cases[] = {
      {1, "c:", "\"c:\\work\\src\"", 1252, 850,
       "@echo off\nc:\nchcp 65001 > nul\ncd \"c:\\work\\src\"\nchcp 850 > nul\n"},
      {0, "c:", "\"c:\\work\\src\"", 65001, 850, "@echo off\ncd \"c:\\work\\src\"\n"},
      {0, "", "\"\\\\server\\share\\dir\"", 1252, 437,
       "@echo off\nchcp 65001 > nul\npushd \"\\\\server\\share\\dir\"\nchcp 437 > nul\n"},
      {1, "C:", "\"\\\\server\\share\"", 65001, 437, "@echo off\nC:\npushd \"\\\\server\\share\"\n"},
      // the console's code page alone never brings the chcp lines
      {0, "", "\"\\x\"", 65001, 1252, "@echo off\ncd \"\\x\"\n"},
      // a single leading backslash is an ordinary root path
      {0, "", "\"\\x\"", 1252, 1252, "@echo off\nchcp 65001 > nul\ncd \"\\x\"\nchcp 1252 > nul\n"},
      // the drive line is written only for a letter and a colon
      {1, "c:&x", "\"\\x\"", 65001, 65001, "@echo off\ncd \"\\x\"\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.lines, goScriptLines(c.driveFlag, c.driveText, c.quoted, c.ansi, c.output)) << c.quoted;
}

// A fresh temporary directory for the file tests.
class ScriptFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/vokgsXXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(nullptr, mkdtemp(name.data()));
    dir_ = name.data();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& tail) const { return dir_ + "/" + tail; }

  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void put(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
  }

  std::string dir_;
};

// Sets the C library's locale, which gives the Win32 layer its code pages,
// for one test.
class LocaleFor {
 public:
  explicit LocaleFor(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~LocaleFor() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

TEST_F(ScriptFiles, GoScriptBytesAfterQuotingMakingItsDirectories) {
  LocaleFor ascii("C");  // ANSI and console code page 20127
  ASSERT_EQ(20127u, GetACP());
  std::string script = path("a/b/vokgo.bat");
  char target[DD_MAXPATH] = "c:/projects/50%/x";
  ASSERT_EQ(0, quoteForGoScript(target));
  int driveFlag = 1;
  Captured c = capture([&] { writeGoScript(script.c_str(), &driveFlag, "c:", target, 1); });
  EXPECT_EQ("@echo off\nc:\nchcp 65001 > nul\ncd \"c:\\projects\\50%%\\x\"\nchcp 20127 > nul\n",
            contents(script));
  EXPECT_EQ("Vok: creating directory " + path("a") + "\nVok: creating directory " + path("a/b") + "\n",
            c.err);
}

TEST_F(ScriptFiles, Utf8CodePageGivesNoChcpLines) {
  LocaleFor utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  ASSERT_EQ(65001u, GetACP());
  std::string script = path("vokgo.bat");
  char target[DD_MAXPATH] = "/caf\xc3\xa9/src";
  ASSERT_EQ(0, quoteForGoScript(target));
  int driveFlag = 0;
  writeGoScript(script.c_str(), &driveFlag, "", target, 1);
  EXPECT_EQ("@echo off\ncd \"\\caf\xc3\xa9\\src\"\n", contents(script));
}

TEST_F(ScriptFiles, ServerTargetGivesPushdAndNoCd) {
  LocaleFor ascii("C");
  std::string script = path("vokgo.bat");
  put(script, "stale content that is longer than the new script\n");
  char target[DD_MAXPATH] = "//server/share/dir";
  ASSERT_EQ(0, quoteForGoScript(target));
  int driveFlag = 0;
  writeGoScript(script.c_str(), &driveFlag, "", target, 1);
  EXPECT_EQ("@echo off\nchcp 65001 > nul\npushd \"\\\\server\\share\\dir\"\nchcp 20127 > nul\n",
            contents(script));
}

TEST_F(ScriptFiles, RefusedTargetLeavesTheNothingToDoScript) {
  std::string script = path("vokgo.bat");
  put(script, "@echo off\ncd \"\\old\"\n");
  char target[DD_MAXPATH] = "c:/x\"&calc&\"";
  int driveFlag = 1;
  Captured c = capture([&] {
    quoteForGoScript(target);
    writeGoScript(script.c_str(), &driveFlag, "c:", target, 1);
  });
  EXPECT_EQ("\n", contents(script));
  // one message, from the quoting
  EXPECT_EQ(0u, c.err.find("Vok: error: "));
  EXPECT_EQ(std::string::npos, c.err.find("Vok: error: ", 1)) << c.err;
}

TEST_F(ScriptFiles, UnquotedTargetIsNotWrittenIntoTheScript) {
  std::string script = path("vokgo.bat");
  const char* notQuoted[] = {"c:/work", "\"a\"&calc&\"b\"", "\"50%x\"", "\""};
  for (const char* target : notQuoted) {
    int driveFlag = 0;
    Captured c = capture([&] { writeGoScript(script.c_str(), &driveFlag, "", target, 1); });
    EXPECT_EQ("\n", contents(script)) << target;
    EXPECT_EQ(0u, c.err.find("Vok: error: ")) << target;
  }
}

TEST_F(ScriptFiles, NothingToDoScriptIsOneEmptyLine) {
  std::string script = path("x/vokgo.bat");
  capture([&] { writeNullGoScript(script.c_str(), 1); });
  EXPECT_EQ("\n", contents(script));
}

TEST_F(ScriptFiles, ScriptOffTouchesNoFile) {
  std::string script = path("vokgo.bat");
  put(script, "old");
  char target[DD_MAXPATH] = "c:/x";
  quoteForGoScript(target);
  int driveFlag = 1;
  writeGoScript(script.c_str(), &driveFlag, "c:", target, 0);
  writeNullGoScript(script.c_str(), 0);
  EXPECT_EQ("old", contents(script));
  std::string missing = path("m/vokgo.bat");
  writeNullGoScript(missing.c_str(), 0);
  EXPECT_FALSE(fs::exists(path("m")));
}

TEST_F(ScriptFiles, UnwritableGoScriptIsReportedAndTheRunGoesOn) {
  put(path("file"), "x");
  std::string script = path("file/vokgo.bat");
  char target[DD_MAXPATH] = "c:/x";
  quoteForGoScript(target);
  int driveFlag = 0;
  Captured c = capture([&] { writeGoScript(script.c_str(), &driveFlag, "", target, 1); });
  EXPECT_NE(std::string::npos, c.err.find("Vok: error: Unable to write file " + script + ": ")) << c.err;
}

TEST_F(ScriptFiles, FailedWriteIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  char target[DD_MAXPATH] = "c:/x";
  quoteForGoScript(target);
  int driveFlag = 0;
  Captured c = capture([&] { writeGoScript("/dev/full", &driveFlag, "", target, 1); });
  EXPECT_NE(std::string::npos, c.err.find("Vok: error: Unable to write file /dev/full: ")) << c.err;
}

TEST_F(ScriptFiles, UnopenableNothingToDoScriptEndsTheRunWithStatusZero) {
  put(path("file"), "x");
  std::string script = path("file/vokgo.bat");
  EXPECT_EXIT(writeNullGoScript(script.c_str(), 1), ::testing::ExitedWithCode(0),
              "Vok: error: Unable to write file .*file/vokgo.bat");
}

TEST_F(ScriptFiles, MakeParentDirsMakesMissingParentsOutermostFirst) {
  std::string file = path("a/b/c/f");
  Captured c = capture([&] { makeParentDirs(file.c_str()); });
  EXPECT_EQ("Vok: creating directory " + path("a") + "\nVok: creating directory " + path("a/b") +
                "\nVok: creating directory " + path("a/b/c") + "\n",
            c.err);
  EXPECT_TRUE(fs::is_directory(path("a/b/c")));
  EXPECT_FALSE(fs::exists(file)) << "the file itself is not made";

  // everything there: nothing to do, nothing printed
  c = capture([&] { makeParentDirs(file.c_str()); });
  EXPECT_EQ("", c.err);
  EXPECT_EQ("", c.out);
}

TEST_F(ScriptFiles, MakeParentDirsLeavesPathsWithoutAParentAlone) {
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  ASSERT_EQ(0, chdir(dir_.c_str()));
  std::string tooLong = "n/" + std::string(DD_MAXPATH, 'x') + "/f";
  for (const char* p : {"f", "/f", "c:/f", "C:/f", ""}) {
    Captured c = capture([&] { makeParentDirs(p); });
    EXPECT_EQ("", c.err + c.out) << p;
  }
  Captured c = capture([&] { makeParentDirs(tooLong.c_str()); });
  EXPECT_EQ("", c.err + c.out);
  EXPECT_FALSE(fs::exists(path("n")));
  makeParentDirs(nullptr);
  EXPECT_TRUE(fs::is_empty(dir_));
  ASSERT_EQ(0, chdir(cwd));
}

TEST_F(ScriptFiles, MakeParentDirsStopsAtAParentThatIsAFile) {
  put(path("file"), "x");
  std::string file = path("file/sub/f");
  Captured c = capture([&] { makeParentDirs(file.c_str()); });
  EXPECT_NE(std::string::npos, (c.out + c.err).find("Vok: error: Unable to create directory " + path("file")))
      << c.out << c.err;
  EXPECT_EQ(std::string::npos, c.err.find("creating directory")) << c.err;
  EXPECT_FALSE(fs::exists(path("file/sub")));
  EXPECT_EQ("x", contents(path("file")));
}

}  // namespace
