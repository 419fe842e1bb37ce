// The PowerShell edition's go-script: the verbatim-string quoting of its
// target (the worked examples, every character PowerShell would act on
// outside such a string, targets too long to hand over whole), the exact
// bytes of "vokgo.ps1" for equal and for different code pages, and the
// nothing-to-do script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/edition.h"
#include "editions/powershell/goscript.h"
#include "platform/win32/shim/nls.h"
#include "support/testing.h"

namespace {

using vok::testing::readFile;
using vok::testing::TempDir;

const std::string kMark = "\xEF\xBB\xBF";

vok::testing::Rewritten quote(const std::string& target) {
  return vok::testing::rewrittenInBuffer(quoteForGoScript, target, DD_MAXPATH);
}

// The value PowerShell gives a verbatim string: false when quoted is not one
// whole string (a lone single-quote character between its ends).
bool verbatimValue(const std::string& quoted, std::string& value) {
  static const std::vector<std::string> quotes = {"'", "\u2018", "\u2019", "\u201A", "\u201B"};
  if (quoted.size() < 2 || quoted.front() != '\'' || quoted.back() != '\'') return false;
  value.clear();
  for (size_t i = 1; i + 1 < quoted.size();) {
    bool quote = false;
    for (const std::string& q : quotes) {
      if (quoted.compare(i, q.size(), q) != 0) continue;
      // a single quote of any kind stands for itself only when doubled
      if (quoted.compare(i + q.size(), q.size(), q) != 0 || i + 2 * q.size() > quoted.size() - 1)
        return false;
      value += q;
      i += 2 * q.size();
      quote = true;
      break;
    }
    if (!quote) value += quoted[i++];
  }
  return true;
}

// The target as Windows names it: '/' as '\'.
std::string windowsForm(std::string target) {
  for (char& c : target)
    if (c == '/') c = '\\';
  return target;
}

TEST(PowerShellQuote, WorkedExamples) {
  struct Case {
    const char* target;
    const char* quoted;
  } cases[] = {
      {"c:/work/src", "'c:\\work\\src'"},
      {"c:/budget/$2011", "'c:\\budget\\$2011'"},
      {"c:/bob's files", "'c:\\bob''s files'"},
      {"//server/share/dir", "'\\\\server\\share\\dir'"},
      {"", "''"},
  };
  for (const Case& c : cases) {
    vok::testing::Rewritten q = quote(c.target);
    EXPECT_EQ(q.result, 0) << c.target;
    EXPECT_EQ(q.text, c.quoted) << c.target;
    EXPECT_EQ(q.err, "") << c.target;
  }
}

// Every character PowerShell acts on outside a verbatim string, and the
// single quotes that end one: the quoted form is one whole string whose value
// is exactly the target.
TEST(PowerShellQuote, HostileNamesStayOneStringOfExactlyTheTarget) {
  struct Case {
    const char* target;
    const char* between;  // the text between the two apostrophes
  } cases[] = {
      {"c:/it's", "c:\\it''s"},
      {"c:/''", "c:\\''''"},
      {"c:/a\u2018b", "c:\\a\u2018\u2018b"},
      {"c:/\u2019; rm -r c:/", "c:\\\u2019\u2019; rm -r c:\\"},
      {"c:/\u201A\u201B", "c:\\\u201A\u201A\u201B\u201B"},
      {"c:/x'; Remove-Item -Recurse c:/ ; '", "c:\\x''; Remove-Item -Recurse c:\\ ; ''"},
      {"c:/$env:TEMP/$(calc)", "c:\\$env:TEMP\\$(calc)"},
      {"c:/`n`$", "c:\\`n`$"},
      {"c:/[ab]*?", "c:\\[ab]*?"},
      {"c:/a;b&c|d", "c:\\a;b&c|d"},
      {"c:/#x", "c:\\#x"},
      {"c:/{a}(b)", "c:\\{a}(b)"},
      {"c:/\"q\"", "c:\\\"q\""},
      {"c:/a\nb", "c:\\a\nb"},
      {"c:/a\r\nSet-Location c:/", "c:\\a\r\nSet-Location c:\\"},
      {"-x", "-x"},
      {"c:/-Path", "c:\\-Path"},
      {"c:/caf\u00e9/\u4e2d\u6587/\u2014", "c:\\caf\u00e9\\\u4e2d\u6587\\\u2014"},
      {"c:/\u201Cdq\u201D", "c:\\\u201Cdq\u201D"},  // double quotes of any kind stand as they are
      {"c:/\xE2\x80", "c:\\\xE2\x80"},              // a cut sequence is no quote
  };
  for (const Case& c : cases) {
    vok::testing::Rewritten q = quote(c.target);
    ASSERT_EQ(q.result, 0) << c.target;
    EXPECT_EQ(q.text, std::string("'") + c.between + "'") << c.target;
    std::string value;
    EXPECT_TRUE(verbatimValue(q.text, value)) << q.text;
    EXPECT_EQ(value, windowsForm(c.target)) << c.target;
  }
}

// Fault guarded: the conversion stopped at 1024 bytes, and the cut target
// was the path of another directory (one whose name is a prefix).
TEST(PowerShellQuote, TargetsThatDoNotFitWholeAreRefusedNotCut) {
  struct Case {
    std::string target;
    bool fits;
  } cases[] = {
      {std::string(1024, 'a'), true},
      {std::string(1025, 'a'), false},
      {std::string(1023, 'a') + "'", false},  // the doubled apostrophe makes 1025
      {std::string(1022, 'a') + "'", true},
      {std::string(1018, 'a') + "\u2019", true},  // six bytes doubled: 1024
      {std::string(1019, 'a') + "\u2019", false},
      {std::string(600, '\''), false},
      {std::string(1027, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.target.size()));
    vok::testing::Rewritten q = quote(c.target);
    if (c.fits) {
      EXPECT_EQ(q.result, 0);
      EXPECT_EQ(q.text.size(), 1026u);
      EXPECT_EQ(q.err, "");
    } else {
      EXPECT_EQ(q.result, -1);
      EXPECT_EQ(q.text, "") << "a refused target is left empty";
      EXPECT_EQ(q.err.rfind("Vok: error: Cannot go to ", 0), 0u) << q.err;
      EXPECT_NE(q.err.find("too long for the go-script"), std::string::npos) << q.err;
    }
  }
}

TEST(PowerShellScript, LinesForEqualAndDifferentCodePages) {
  EXPECT_EQ(powerShellScript("'c:\\work'", 65001, 65001), kMark + "Set-Location -LiteralPath 'c:\\work'\n");
  EXPECT_EQ(powerShellScript("'c:\\work'", 1252, 1252), kMark + "Set-Location -LiteralPath 'c:\\work'\n");
  EXPECT_EQ(powerShellScript("'c:\\work'", 1252, 850),
            kMark + "chcp 1252 > $null\nSet-Location -LiteralPath 'c:\\work'\nchcp 850 > $null\n");
  EXPECT_EQ(powerShellScript("'\\\\srv\\share'", 65001, 437),
            kMark + "chcp 65001 > $null\nSet-Location -LiteralPath '\\\\srv\\share'\nchcp 437 > $null\n");
}

// The script file, with the console's output code page set as a program
// would set it; the ANSI code page is the locale's (UTF-8 here).
class ScriptFile : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(locale_.ok()); }
  void TearDown() override { SetConsoleOutputCP(65001); }
  std::string written(const char* quoted, int on = 1) {
    int driveFlag = 1;
    writeGoScript(path_.c_str(), &driveFlag, "d:", quoted, on);
    return readFile(path_);
  }
  vok::testing::LocaleScope locale_{"C.UTF-8"};
  TempDir dir_{"vok-ps"};
  std::string path_ = dir_ / "sub/vokgo.ps1";
};

TEST_F(ScriptFile, EqualCodePagesGiveTheMarkAndOneLine) {
  ASSERT_TRUE(SetConsoleOutputCP(65001));
  EXPECT_EQ(written("'c:\\a b'"), kMark + "Set-Location -LiteralPath 'c:\\a b'\n");
}

TEST_F(ScriptFile, DifferentCodePagesSwitchToTheAnsiOneAndBack) {
  ASSERT_TRUE(SetConsoleOutputCP(850));
  EXPECT_EQ(written("'c:\\a'"),
            kMark + "chcp 65001 > $null\nSet-Location -LiteralPath 'c:\\a'\nchcp 850 > $null\n");
}

TEST_F(ScriptFile, RefusedOrForeignTargetsGetTheNothingToDoScript) {
  EXPECT_EQ(written(""), "\n");
  vok::testing::Printed p = vok::testing::capturePrinted([&] { EXPECT_EQ(written("'a'b'"), "\n"); });
  EXPECT_NE(p.err.find("not a quoted go-script target"), std::string::npos) << p.err;
  EXPECT_EQ(written("'a\u2019b'"), "\n");
  EXPECT_EQ(written("c:\\a"), "\n");
}

TEST_F(ScriptFile, NoScriptIsTouchedWhenTheScriptIsOff) {
  EXPECT_EQ(written("'c:\\a'", 0), "");
  writeNullGoScript(path_.c_str(), 0);
  EXPECT_EQ(readFile(path_), "");
  writeNullGoScript(path_.c_str(), 1);
  EXPECT_EQ(readFile(path_), "\n");
}

}  // namespace
