// The command prompt's go-script: the quoting of its target (including names
// that cmd.exe would act on), the exact bytes of "vokgo.bat" and of the
// nothing-to-do script, and the making of the directories on the way to a
// program file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/edition.h"
#include "database/goscript.h"
#include "database/parentdirs.h"
#include "platform/win32/shim/nls.h"
#include "support/testing.h"

namespace {

namespace fs = std::filesystem;
using vok::testing::capturePrinted;
using vok::testing::LocaleScope;
using vok::testing::Printed;
using vok::testing::readFile;
using vok::testing::writeFile;

// The target quoted in a buffer of the size callers use; "refused" as -1.
vok::testing::Rewritten quote(const std::string& target) {
  return vok::testing::rewrittenInBuffer(quoteForGoScript, target, DD_MAXPATH);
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
    vok::testing::Rewritten q = quote(c.target);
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
    vok::testing::Rewritten q = quote(target);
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
    vok::testing::Rewritten q = quote(target);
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
  std::string path(const std::string& tail) const { return dir_ / tail; }

  vok::testing::TempDir dir_{"vokgs"};
};

TEST_F(ScriptFiles, GoScriptBytesAfterQuoting) {
  struct Case {
    const char* locale;  // gives the Win32 layer its ANSI and console code pages
    unsigned ansiCodePage;
    const char* script;
    const char* stale;  // what an earlier run left, nullptr for no file
    int driveFlag;
    const char* driveText;
    const char* target;
    const char* lines;
  } cases[] = {
      {"C", 20127, "a/b/vokgo.bat", nullptr, 1, "c:", "c:/projects/50%/x",
       "@echo off\nc:\nchcp 65001 > nul\ncd \"c:\\projects\\50%%\\x\"\nchcp 20127 > nul\n"},
      {"C.UTF-8", 65001, "vokgo.bat", nullptr, 0, "", "/caf\xc3\xa9/src",
       "@echo off\ncd \"\\caf\xc3\xa9\\src\"\n"},
      // a server target gives pushd and no cd; the old script is replaced whole
      {"C", 20127, "vokgo.bat", "stale content that is longer than the new script\n", 0, "",
       "//server/share/dir",
       "@echo off\nchcp 65001 > nul\npushd \"\\\\server\\share\\dir\"\nchcp 20127 > nul\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    LocaleScope locale(c.locale);
    if (!locale.ok()) continue;  // C.UTF-8 is not everywhere
    ASSERT_EQ(c.ansiCodePage, GetACP());
    std::string script = path(c.script);
    if (c.stale != nullptr) writeFile(script, c.stale);
    char target[DD_MAXPATH];
    std::strcpy(target, c.target);
    ASSERT_EQ(0, quoteForGoScript(target));
    int driveFlag = c.driveFlag;
    Printed p = capturePrinted([&] { writeGoScript(script.c_str(), &driveFlag, c.driveText, target, 1); });
    EXPECT_EQ(c.lines, readFile(script));
    std::string made;
    for (std::string dir = fs::path(c.script).parent_path(); !dir.empty(); dir = fs::path(dir).parent_path())
      made = "Vok: creating directory " + path(dir) + "\n" + made;
    EXPECT_EQ(made, p.err) << "the missing directories on the way are made, outermost first";
    fs::remove(script);
  }
}

TEST_F(ScriptFiles, RefusedTargetLeavesTheNothingToDoScript) {
  std::string script = path("vokgo.bat");
  writeFile(script, "@echo off\ncd \"\\old\"\n");
  char target[DD_MAXPATH] = "c:/x\"&calc&\"";
  int driveFlag = 1;
  Printed c = capturePrinted([&] {
    quoteForGoScript(target);
    writeGoScript(script.c_str(), &driveFlag, "c:", target, 1);
  });
  EXPECT_EQ("\n", readFile(script));
  // one message, from the quoting
  EXPECT_EQ(0u, c.err.find("Vok: error: "));
  EXPECT_EQ(std::string::npos, c.err.find("Vok: error: ", 1)) << c.err;
}

TEST_F(ScriptFiles, UnquotedTargetIsNotWrittenIntoTheScript) {
  std::string script = path("vokgo.bat");
  const char* notQuoted[] = {"c:/work", "\"a\"&calc&\"b\"", "\"50%x\"", "\""};
  for (const char* target : notQuoted) {
    int driveFlag = 0;
    Printed c = capturePrinted([&] { writeGoScript(script.c_str(), &driveFlag, "", target, 1); });
    EXPECT_EQ("\n", readFile(script)) << target;
    EXPECT_EQ(0u, c.err.find("Vok: error: ")) << target;
  }
}

TEST_F(ScriptFiles, NothingToDoScriptIsOneEmptyLine) {
  std::string script = path("x/vokgo.bat");
  capturePrinted([&] { writeNullGoScript(script.c_str(), 1); });
  EXPECT_EQ("\n", readFile(script));
}

TEST_F(ScriptFiles, ScriptOffTouchesNoFile) {
  std::string script = path("vokgo.bat");
  writeFile(script, "old");
  char target[DD_MAXPATH] = "c:/x";
  quoteForGoScript(target);
  int driveFlag = 1;
  writeGoScript(script.c_str(), &driveFlag, "c:", target, 0);
  writeNullGoScript(script.c_str(), 0);
  EXPECT_EQ("old", readFile(script));
  std::string missing = path("m/vokgo.bat");
  writeNullGoScript(missing.c_str(), 0);
  EXPECT_FALSE(fs::exists(path("m")));
}

TEST_F(ScriptFiles, UnwritableGoScriptIsReportedAndTheRunGoesOn) {
  writeFile(path("file"), "x");
  struct Case {
    std::string script;
    bool needsDevice;
  } cases[] = {
      {path("file/vokgo.bat"), false},  // cannot be opened
      {"/dev/full", true},              // opened, but the write fails
  };
  for (const Case& c : cases) {
    if (c.needsDevice && !fs::exists(c.script)) continue;
    char target[DD_MAXPATH] = "c:/x";
    quoteForGoScript(target);
    int driveFlag = 0;
    Printed p = capturePrinted([&] { writeGoScript(c.script.c_str(), &driveFlag, "", target, 1); });
    EXPECT_NE(std::string::npos, p.err.find("Vok: error: Unable to write file " + c.script + ": ")) << p.err;
  }
}

TEST_F(ScriptFiles, ScriptCutByAFailedWriteIsEmptied) {
  // A cut line could name another directory, or none: "cd \" would go to
  // the root. The script is left empty, which does nothing.
  LocaleScope ascii("C");
  std::string script = path("vokgo.bat");
  writeFile(script, "@echo off\ncd \"\\old\"\n");
  char target[DD_MAXPATH] = "c:/x/y";
  ASSERT_EQ(0, quoteForGoScript(target));
  int driveFlag = 0;
  std::string err = vok::testing::printedUnderFileSizeLimit(20, [&] {
                      writeGoScript(script.c_str(), &driveFlag, "", target, 1);
                    }).err;
  EXPECT_EQ("Vok: error: Unable to write file " + script + ": " + std::strerror(EFBIG) + "\n", err);
  EXPECT_EQ("", readFile(script));

  // the shared writer, as the bash edition's script goes through it too
  err = vok::testing::printedUnderFileSizeLimit(4, [&] {
          EXPECT_EQ(vok::ScriptWrite::kNotWritten, vok::writeScriptFile(script.c_str(), "cd /x/y\n"));
        }).err;
  EXPECT_EQ("Vok: error: Unable to write file " + script + ": " + std::strerror(EFBIG) + "\n", err);
  EXPECT_EQ("", readFile(script));
  EXPECT_EQ(vok::ScriptWrite::kWritten, vok::writeScriptFile(script.c_str(), "cd /x/y\n"));
  EXPECT_EQ("cd /x/y\n", readFile(script));
}

TEST_F(ScriptFiles, UnopenableNothingToDoScriptEndsTheRunWithStatusZero) {
  writeFile(path("file"), "x");
  std::string script = path("file/vokgo.bat");
  EXPECT_EXIT(writeNullGoScript(script.c_str(), 1), ::testing::ExitedWithCode(0),
              "Vok: error: Unable to write file .*file/vokgo.bat");
}

TEST_F(ScriptFiles, MakeParentDirsMakesMissingParentsOutermostFirst) {
  std::string file = path("a/b/c/f");
  Printed c = capturePrinted([&] { makeParentDirs(file.c_str()); });
  EXPECT_EQ("Vok: creating directory " + path("a") + "\nVok: creating directory " + path("a/b") +
                "\nVok: creating directory " + path("a/b/c") + "\n",
            c.err);
  EXPECT_TRUE(fs::is_directory(path("a/b/c")));
  EXPECT_FALSE(fs::exists(file)) << "the file itself is not made";

  // everything there: nothing to do, nothing printed
  c = capturePrinted([&] { makeParentDirs(file.c_str()); });
  EXPECT_EQ("", c.err);
  EXPECT_EQ("", c.out);
}

TEST_F(ScriptFiles, MakeParentDirsLeavesPathsWithoutAParentAlone) {
  char cwd[4096];
  ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
  ASSERT_EQ(0, chdir(dir_.path().c_str()));
  std::string tooLong = "n/" + std::string(DD_MAXPATH, 'x') + "/f";
  for (const char* p : {"f", "/f", "c:/f", "C:/f", ""}) {
    Printed c = capturePrinted([&] { makeParentDirs(p); });
    EXPECT_EQ("", c.err + c.out) << p;
  }
  Printed c = capturePrinted([&] { makeParentDirs(tooLong.c_str()); });
  EXPECT_EQ("", c.err + c.out);
  EXPECT_FALSE(fs::exists(path("n")));
  makeParentDirs(nullptr);
  EXPECT_TRUE(fs::is_empty(dir_.path()));
  ASSERT_EQ(0, chdir(cwd));
}

TEST_F(ScriptFiles, MakeParentDirsTriesEveryMissingParentAfterAFailure) {
  writeFile(path("file"), "x");
  std::string file = path("file/sub/f");
  Printed c = capturePrinted([&] { makeParentDirs(file.c_str()); });
  // the heads of both failures, outermost first (the system's texts follow
  // on standard error)
  EXPECT_EQ("Vok: error: Unable to create directory " + path("file") +
                ": Vok: error: Unable to create directory " + path("file/sub") + ": ",
            c.out);
  EXPECT_EQ(std::string::npos, c.err.find("creating directory")) << c.err;
  EXPECT_FALSE(fs::exists(path("file/sub")));
  EXPECT_EQ("x", readFile(path("file")));
}

}  // namespace
