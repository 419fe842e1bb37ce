// The bash go-script: the escaping of its target, checked by sourcing the
// written "vok.go" in real shells for directory names made of everything a
// shell acts on; the exact lines with and without a drive and BASH; the
// nothing-to-do script; refusals and write failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "config/edition.h"
#include "editions/dos32-bash/goscript.h"
#include "shells.h"
#include "support/testing.h"

namespace {

using namespace bashtest;

using vok::testing::capturePrinted;
using vok::testing::EnvVar;
using vok::testing::Printed;

// The path escaped in a buffer of the size callers use.
vok::testing::Rewritten escape(const std::string& path) {
  return vok::testing::rewrittenInBuffer(quoteForBash, path, DD_MAXPATH);
}

bool holdsControlByte(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

TEST(QuoteForBash, EscapesWhatTheShellActsOn) {
  struct Case {
    const char* path;
    const char* escaped;
  } cases[] = {
      {"/src/lib", "/src/lib"},
      {"/Work Dir", "/Work\\ Dir"},
      {"$(x)", "\\$\\(x\\)"},
      {"a&b;c", "a\\&b\\;c"},
      {" \"$&'()*;<>?[]\\`|", "\\ \\\"\\$\\&\\'\\(\\)\\*\\;\\<\\>\\?\\[\\]\\\\\\`\\|"},
      // more characters bash or zsh act on
      {"~/{a,b}#!=^", "\\~/\\{a,b\\}\\#\\!\\=\\^"},
      {"/a-b_c.d,e:f@g%h+i", "/a-b_c.d,e:f@g%h+i"},
      // bytes a backslash cannot carry
      {"/x\ny", "/x$'\\x0a'y"},
      {"/t\tab", "/t$'\\x09'ab"},
      {"/a\x01\x7f", "/a$'\\x01\\x7f'"},
      {"/\r\n", "/$'\\x0d\\x0a'"},
      // cd would take a leading '-' as an option, zsh a leading '+' as a
      // stack entry
      {"-x", "./-x"},
      {"-", "./-"},
      {"+1", "./+1"},
      {"/-x", "/-x"},
      // bytes from 0x80 stand as they are, but the last before an ASCII byte
      {"/caf\xc3\xa9", "/caf\xc3\xa9"},
      {"/\xc3\xa9t\xc3\xa9", "/\xc3$'\\xa9't\xc3\xa9"},
      {"/\xff\xfe", "/\xff\xfe"},
      {"/\x95\\", "/$'\\x95'\\\\"},  // a double-byte character whose second byte is '\'
      {"/\xe9\n", "/$'\\xe9\\x0a'"},
      {"", ""},
  };
  for (const Case& c : cases) {
    vok::testing::Rewritten e = escape(c.path);
    EXPECT_EQ(0, e.result) << c.path;
    EXPECT_EQ(c.escaped, e.text) << c.path;
    EXPECT_EQ("", e.err) << c.path;
  }
}

TEST(QuoteForBash, LongTargetsAreRefusedNotCut) {
  // The escaped form with its NUL must fit DD_MAXPATH bytes.
  const std::size_t room = DD_MAXPATH - 1;
  struct Case {
    std::string path;
    bool fits;
  } cases[] = {
      {std::string(room, 'a'), true},
      {std::string(room - 2, 'a') + " ", true},
      {std::string(room - 1, 'a') + " ", false},  // the backslash overflows
      {"-" + std::string(room - 2, 'a'), false},  // so does the "./"
      {std::string(room - 7, 'a') + "\n", true},  // $'\x0a'
      {std::string(room - 6, 'a') + "\n", false},
      {"/" + std::string(600, ' '), false},  // cutting it would name a shorter path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.path.size()));
    vok::testing::Rewritten e = escape(c.path);
    if (c.fits) {
      EXPECT_EQ(0, e.result);
      EXPECT_LE(e.text.size(), room);
      EXPECT_EQ("", e.err);
    } else {
      EXPECT_EQ(-1, e.result);
      EXPECT_EQ("", e.text) << "a refused target is left empty";
      EXPECT_EQ(0u, e.err.find("Vok: error: Cannot go to ")) << e.err;
      EXPECT_NE(std::string::npos, e.err.find("too long")) << e.err;
      EXPECT_FALSE(holdsControlByte(e.err.substr(0, e.err.size() - 1))) << "control byte printed";
    }
  }
}

class BashScript : public TempDir {
 protected:
  std::string script() const { return path("vok.go"); }

  // The file writeGoScript leaves for an escaped path.
  std::string written(int driveFlag, const char* driveText, const char* escaped) {
    capturePrinted([&] { writeGoScript(script().c_str(), &driveFlag, driveText, escaped, 1); });
    return contents(script());
  }
};

TEST_F(BashScript, SourcedScriptEntersExactlyTheDirectory) {
  const std::string names[] = {
      "with space",
      "double\"quote",
      "single'quote",
      "dollar$HOME",
      "$(touch PWNED)",
      "`touch PWNED`",
      "${PWNED:=x}",
      "paren(x)",
      "brace{a,b}",
      "{}",
      "star*",
      "what?",
      "[ab]",
      "~",
      "~root",
      "#hash",
      "a#b",
      "bang!x",
      "!!",
      "semi;touch PWNED",
      "amp&touch PWNED",
      "pipe|touch PWNED",
      "<lt",
      ">PWNED",
      "tab\tx",
      "x\ntouch PWNED",
      "x\ntouch\tPWNED",  // a tab separates words as well as a space
      "\n",
      "trail\n",
      "cr\r",
      "-",
      "-L",
      "-P",
      "--",
      "+1",
      "+",
      "=ls",
      "=",
      "a=b",
      "back\\slash",
      "trail\\",
      "\\n",
      "percent%",
      "comma,colon:at@plus+",
      "caret^x",
      "x~y",
      "x(#q)",
      "@(a)",
      "invalid\xff\xfe",
      "\xc3\xa9t\xc3\xa9",
      "caf\xc3\xa9 x",
      "\x83\x5c",
      "ctl\x01\x02\x7f\x1b[2J",
      "bs\b",
      "...",
      "ends with space ",
  };
  EnvVar bash("BASH", "/bin/bash");  // the script then starts with its #! line
  fs::create_directory(path("start"));
  fs::create_directory(path("names"));
  put(path("driver"), "cd -- \"$1\" || exit 97\n. \"$2\" || exit 98\npwd -P\n");

  bool zshSeen = false;
  for (const std::string& name : names) {
    std::string target = path("names/" + name);
    ASSERT_TRUE(fs::create_directory(target)) << name;
    vok::testing::Rewritten e = escape(target);
    ASSERT_EQ(0, e.result) << name;
    std::string lines = written(0, "", e.text.c_str());
    ASSERT_EQ("#!/bin/bash\ncd " + e.text + "\n", lines);
    for (const Shell& shell : shells()) {
      if (!installed(shell)) continue;
      zshSeen = zshSeen || programOf(shell) == "zsh";
      ShellResult r = run(std::string(shell.command) + " " + shellQuoted(path("driver")) + " " +
                          shellQuoted(path("start")) + " " + shellQuoted(script()));
      SCOPED_TRACE(std::string(shell.name) + ", script: " + lines);
      EXPECT_EQ(0, r.status) << name;
      EXPECT_EQ(target + "\n", r.out) << name;
      EXPECT_EQ("", r.err) << name;
    }
  }
  if (!zshSeen) std::printf("zsh is not installed: the names were sourced in bash only\n");

  // Nothing but the cd happened: no file made anywhere, no directory renamed.
  EXPECT_TRUE(fs::is_empty(path("start")));
  EXPECT_TRUE(fs::is_empty(path("home")));
  std::set<std::string> expected(std::begin(names), std::end(names)), found;
  for (const auto& entry : fs::directory_iterator(path("names"))) {
    found.insert(entry.path().filename().string());
    EXPECT_TRUE(fs::is_empty(entry.path())) << entry.path();
  }
  EXPECT_EQ(expected, found);
  for (const auto& entry : fs::recursive_directory_iterator(dir_))
    EXPECT_NE("PWNED", entry.path().filename().string()) << entry.path();
}

TEST_F(BashScript, LinesWithAndWithoutADrive) {
  EnvVar bash("BASH", nullptr);
  struct Case {
    int driveFlag;
    const char* driveText;
    const char* escaped;
    const char* lines;
  } cases[] = {
      {0, "", "/src/lib", "cd /src/lib\n"},
      {2, "C:", "/x", "cd . ; cd /x\n"},  // drive C: is this host's root: "."
      {1, "c:", "/x", "cd . ; cd /x\n"},
      // no other drive exists here: "cd d:" would enter a folder "d:"
      {1, "d:", "/Work\\ Dir", "cd /Work\\ Dir\n"},
      {1, "E:", "/x", "cd /x\n"},
      {0, "d:", "/x", "cd /x\n"},
      // only a letter and a colon are written as a drive
      {1, "", "/x", "cd /x\n"},
      {1, "d:;touch PWNED", "/x", "cd /x\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.lines, written(c.driveFlag, c.driveText, c.escaped)) << c.escaped;

  capturePrinted([&] { writeGoScript(script().c_str(), nullptr, "d:", "/x", 1); });
  EXPECT_EQ("cd /x\n", contents(script())) << "no drive flag at all";
}

TEST_F(BashScript, InterpreterLineComesFromBash) {
  struct Case {
    const char* bash;
    const char* lines;
  } cases[] = {
      {nullptr, "cd /x\n"},
      {"/bin/bash", "#!/bin/bash\ncd /x\n"},
      {"c:/bin/bash.exe", "#!c:/bin/bash.exe\ncd /x\n"},
      {"", "#!\ncd /x\n"},
      // a line end in the value would add a command line: the line is left out
      {"/bin/bash\ntouch PWNED", "cd /x\n"},
      {"/bin/bash\r", "cd /x\n"},
  };
  for (const Case& c : cases) {
    EnvVar bash("BASH", c.bash);
    EXPECT_EQ(c.lines, written(0, "", "/x")) << (c.bash ? c.bash : "(unset)");
  }
}

TEST_F(BashScript, NothingToDoScriptNamesTheSelectedDrive) {
  EnvVar bash("BASH", "/bin/bash");  // never a #! line here
  struct Case {
    int driveFlagValue;
    const char* driveText;
    const char* lines;
  } cases[] = {
      // drive C: is this host's root, where the shell has no drives: "."
      {0, "d:", "\n"},
      {1, "C:", "cd .\n"},
      {1, "c:", "cd .\n"},
      {2, "d:", "\n"},
      {1, "", "\n"},
      {1, "d:;touch PWNED", "\n"},
      // no other drive exists here: "cd d:" would enter a folder "d:"
      {1, "d:", "\n"},
      {1, "E:", "\n"},
  };
  for (const Case& c : cases) {
    put(script(), "cd /old\n");
    writeNullGoScript(script().c_str(), c.driveFlagValue, c.driveText, 1);
    EXPECT_EQ(c.lines, contents(script())) << c.driveFlagValue << " " << c.driveText;
  }
}

TEST_F(BashScript, RefusedTargetLeavesTheNothingToDoScript) {
  EnvVar bash("BASH", nullptr);
  struct Case {
    int driveFlag;
    const char* lines;
  } cases[] = {{0, "\n"}, {1, "cd .\n"}};
  for (const Case& c : cases) {
    put(script(), "cd /old\n");
    std::vector<char> target(DD_MAXPATH, '\0');
    std::string tooLong = "/" + std::string(700, '$');
    std::memcpy(target.data(), tooLong.c_str(), tooLong.size() + 1);
    int driveFlag = c.driveFlag;
    Printed out = capturePrinted([&] {
      quoteForBash(target.data());
      writeGoScript(script().c_str(), &driveFlag, "c:", target.data(), 1);
    });
    EXPECT_EQ(c.lines, contents(script()));
    // one message, from the escaping
    EXPECT_EQ(0u, out.err.find("Vok: error: ")) << out.err;
    EXPECT_EQ(std::string::npos, out.err.find("Vok: error: ", 1)) << out.err;
  }
}

TEST_F(BashScript, UnescapedTargetIsNotWrittenIntoTheScript) {
  EnvVar bash("BASH", nullptr);
  const char* notEscaped[] = {
      "/tmp/x\nrm -rf ~", "/a b",     "$(touch PWNED)", "-x",    "+1", "trail\\", "a\\\nb", "a;b",
      "$'\\x00'",  // would end the text early
      "$'\\x0a",          "$'\\x0g'", "$'abc'",         "$HOME", "~",
  };
  for (const char* target : notEscaped) {
    put(script(), "cd /old\n");
    int driveFlag = 0;
    Printed c = capturePrinted([&] { writeGoScript(script().c_str(), &driveFlag, "", target, 1); });
    EXPECT_EQ("\n", contents(script())) << target;
    EXPECT_EQ(0u, c.err.find("Vok: error: ")) << target;
  }
  // an empty target (one the escaping refused) says nothing more: "cd" alone
  // would go home
  int driveFlag = 0;
  Printed c = capturePrinted([&] { writeGoScript(script().c_str(), &driveFlag, "", "", 1); });
  EXPECT_EQ("\n", contents(script()));
  EXPECT_EQ("", c.err);
}

TEST_F(BashScript, ScriptOffTouchesNoFile) {
  put(script(), "old");
  int driveFlag = 1;
  writeGoScript(script().c_str(), &driveFlag, "c:", "/x", 0);
  writeNullGoScript(script().c_str(), 1, "c:", 0);
  EXPECT_EQ("old", contents(script()));
  std::string missing = path("m/vok.go");
  writeGoScript(missing.c_str(), &driveFlag, "c:", "/x", 0);
  writeNullGoScript(missing.c_str(), 0, "", 0);
  EXPECT_FALSE(fs::exists(path("m")));
}

TEST_F(BashScript, MissingDirectoriesOfTheScriptAreMade) {
  EnvVar bash("BASH", nullptr);
  std::string deep = path("a/b/vok.go");
  int driveFlag = 0;
  Printed c = capturePrinted([&] { writeGoScript(deep.c_str(), &driveFlag, "", "/x", 1); });
  EXPECT_EQ("cd /x\n", contents(deep));
  EXPECT_EQ("Vok: creating directory " + path("a") + "\nVok: creating directory " + path("a/b") + "\n",
            c.err);
}

TEST_F(BashScript, UnwritableScriptIsReportedAndTheRunGoesOn) {
  put(path("file"), "x");
  std::string unopenable = path("file/vok.go");
  int driveFlag = 0;
  Printed c = capturePrinted([&] { writeGoScript(unopenable.c_str(), &driveFlag, "", "/x", 1); });
  EXPECT_NE(std::string::npos, c.err.find("Vok: error: Unable to write file " + unopenable + ": ")) << c.err;

  if (fs::exists("/dev/full")) {
    c = capturePrinted([&] { writeGoScript("/dev/full", &driveFlag, "", "/x", 1); });
    EXPECT_NE(std::string::npos, c.err.find("Vok: error: Unable to write file /dev/full: ")) << c.err;
  }
}

TEST_F(BashScript, UnopenableNothingToDoScriptEndsTheRunWithStatusZero) {
  put(path("file"), "x");
  std::string unopenable = path("file/vok.go");
  EXPECT_EXIT(writeNullGoScript(unopenable.c_str(), 1, "c:", 1), ::testing::ExitedWithCode(0),
              "Vok: error: Unable to write file .*file/vok.go");
}

}  // namespace
