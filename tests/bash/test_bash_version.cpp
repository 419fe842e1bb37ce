// The bash edition's version text, line by line.
#include <curses.h>
#include <gtest/gtest.h>

#include <string>

#include "database/usage.h"
#include "editions/dos32-bash/version.h"
#include "platform/platform.h"
#include "vok_download.h"

namespace {

// Runs a printing function with standard output captured and compares the whole text, so that a
// line added, lost or moved in the version text fails a test.
std::string printed(void (*show)()) {
  testing::internal::CaptureStdout();
  show();
  // Fetching the text also ends the capture; only one may be open at a time, so show must not
  // start its own.
  return testing::internal::GetCapturedStdout();
}

TEST(BashVersion, LinesInOrder) {
  // The curses version and the code page are asked for at run time, so the expected text follows
  // the linked library and the current setting.
  std::string expected = std::string("vok 5.2.0 (2011-11-12) - Tarnavel\n") +
                         "Chdir for Dos and Unix.\n"
                         "\n"
                         "DOS 32 bit version.\n"
                         "This version is for DJGPP DOS bash.\n"
                         "Interface: " +
                         curses_version() +
                         "\n"
                         "ASCII_TREE=0\n"
                         "No native language support included.\n"
                         "Current locale uses CP" +
                         std::to_string(query_con_codepage()) +
                         " encoding.\n"
                         "Without Unicode support.\n"
                         "Without Unicode normalization.\n"
                         "\n"
                         "Download the latest executables and sources from:\n" VOK_DOWNLOAD_URL "\n";
  // A lambda without captures converts to the plain function pointer that printed takes.
  EXPECT_EQ(expected, printed([] { showVersion(); }));
  // the library linked names itself and its version
  EXPECT_EQ(0u, std::string(curses_version()).find("ncurses ")) << curses_version();
}

TEST(BashVersion, TheCommonWalksFormPrintsTheSameText) {
  EXPECT_EQ(printed([] { showVersion(); }), printed([] { showVersion("c:/somewhere"); }));
}

}  // namespace
