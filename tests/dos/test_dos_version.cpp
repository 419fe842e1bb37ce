// The version text of the plain DOS edition and of the 16-bit edition, line
// by line: the 32-bit edition names its platform, the 16-bit edition names
// none; the code page is the one the console reports (437 and 850 through
// the scripted interrupts).
#include <curses.h>
#include <gtest/gtest.h>

#include <string>

#include "config/edition.h"
#include "database/usage.h"
#include "editions/dos32/version.h"
#include "platform/dos32/shim/int86.h"
#include "vok_download.h"

namespace {

std::string printed(void (*show)()) {
  testing::internal::CaptureStdout();
  show();
  return testing::internal::GetCapturedStdout();
}

std::string expectedText(unsigned codePage) {
  return std::string("vok 5.2.0 (2011-11-12) - Tarnavel\n") +
         "Chdir for Dos and Unix.\n"
         "\n" +
         (vok::edition::sixteenBit ? "" : "DOS 32 bit version.\n") + "Interface: " + curses_version() +
         "\n"
         "ASCII_TREE=0\n"
         "No native language support included.\n"
         "Current locale uses CP" +
         std::to_string(codePage) +
         " encoding.\n"
         "Without Unicode support.\n"
         "Without Unicode normalization.\n"
         "\n"
         "Download the latest executables and sources from:\n" VOK_DOWNLOAD_URL "\n";
}

TEST(DosVersion, LinesInOrderWithTheConsolesCodePage) {
  struct Case {
    dosshim::CodePageAnswers answers;
    unsigned shown;
  };
  const Case cases[] = {{{false, 0, false, 0}, 437}, {{true, 850, false, 0}, 850}};
  for (const Case& c : cases) {
    dosshim::scriptCodePageAnswers(c.answers);
    EXPECT_EQ(expectedText(c.shown), printed([] { showVersion(); }));
  }
  dosshim::answerCodePageFromLocale();
}

// No line names the shell: the plain DOS edition is the bash edition's text
// without its bash line.
TEST(DosVersion, NoShellLine) {
  EXPECT_EQ(printed([] { showVersion(); }).find("bash"), std::string::npos);
  EXPECT_EQ(printed([] { showVersion(); }), printed([] { showVersion("c:/somewhere"); }));
}

}  // namespace
