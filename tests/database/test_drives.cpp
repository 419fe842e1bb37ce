// Drive prefixes: cutting them for the stored form, selecting the drive a
// path names (on this host only C: exists), and the current directory read
// back without its drive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "config/edition.h"
#include "database/drives.h"
#include "platform/filesys.h"
#include "support/testing.h"

namespace {

// Drive indexes count from A as 0, so C is 2.
constexpr int kDriveC = 2;
constexpr int kNoHomeFlag = -1;  // stands for a NULL home-flag pointer

// The prefix goes only when a slash follows the colon: "c:/work/src" becomes "/work/src", while
// "c:" and "c:work" stay whole. A home flag of 1 keeps the prefix, and a null flag pointer acts
// like 0.
TEST(CutDriveUnlessHome, CutsOnlyWithoutHomeAndOnlyUpToTheFirstSlash) {
  struct Case {
    const char* path;
    int home;
    const char* expected;
  } cases[] = {
      {"c:/work/src", 0, "/work/src"},
      {"c:/work/src", 1, "c:/work/src"},
      {"/work/src", 0, "/work/src"},
      {"//srv/share", 0, "//srv/share"},
      {"c:", 0, "c:"},
      {"c:/", 0, "/"},
      {"c:work", 0, "c:work"},
      {"", 0, ""},
      {"c:/work", kNoHomeFlag, "/work"},
  };
  for (const Case& c : cases) {
    char path[DD_MAXPATH];
    // The path is edited in place, so each literal is first copied into a writable buffer.
    std::strcpy(path, c.path);
    int home = c.home;
    cutDriveUnlessHome(path, c.home == kNoHomeFlag ? nullptr : &home);
    EXPECT_STREQ(c.expected, path) << c.path << " home " << c.home;
  }
  int home = 0;
  cutDriveUnlessHome(nullptr, &home);  // ignored, no crash
}

// Unlike cutDriveUnlessHome, this call also cuts a prefix with no slash after it: "c:work" becomes
// "work", and a bare "c:" becomes "/". The result is the drive index, or -1 if the named drive
// cannot be selected. The flag and the text change only when a prefix was found and its drive
// selected; the text keeps the letter's case as written.
TEST(EnterDriveOf, SelectsTheDriveAndCutsThePrefixUnlessHome) {
  struct Case {
    const char* path;
    int home;
    int result;
    const char* pathAfter;
    int flagAfter;
    const char* textAfter;
  } cases[] = {
      {"c:/work", 0, kDriveC, "/work", 1, "c:"},
      {"c:/work", 1, kDriveC, "c:/work", 1, "c:"},
      {"c:/work", kNoHomeFlag, kDriveC, "/work", 1, "c:"},
      {"C:/a", 0, kDriveC, "/a", 1, "C:"},
      {"c:", 0, kDriveC, "/", 1, "c:"},
      {"c:", 1, kDriveC, "c:", 1, "c:"},
      {"c:work", 0, kDriveC, "work", 1, "c:"},
      // drives that do not exist here: nothing changes
      {"d:/x", 0, -1, "d:/x", 0, ""},
      {"q:/x", 1, -1, "q:/x", 0, ""},
      {"Z:", 0, -1, "Z:", 0, ""},
      // no drive prefix: only the current drive is reported
      {"x", 0, kDriveC, "x", 0, ""},
      {"", 0, kDriveC, "", 0, ""},
      {"1:/a", 0, kDriveC, "1:/a", 0, ""},
      {"/a", 0, kDriveC, "/a", 0, ""},
      {"//srv/share", 0, kDriveC, "//srv/share", 0, ""},
      {":/a", 0, kDriveC, ":/a", 0, ""},
  };
  for (const Case& c : cases) {
    char path[DD_MAXPATH];
    std::strcpy(path, c.path);
    int flag = 0;
    // Room for the letter, the colon and the terminator.
    char text[3] = "";
    int home = c.home;
    int result = enterDriveOf(path, &flag, text, c.home == kNoHomeFlag ? nullptr : &home);
    SCOPED_TRACE(std::string(c.path) + " home " + std::to_string(c.home));
    EXPECT_EQ(c.result, result);
    EXPECT_STREQ(c.pathAfter, path);
    EXPECT_EQ(c.flagAfter, flag);
    EXPECT_STREQ(c.textAfter, text);
    EXPECT_EQ(kDriveC, currentDriveIndex()) << "the current drive stays C";
  }
}

// The table above starts from 0 and "", so it cannot tell untouched outputs from cleared ones.
// Here the first call leaves 1 and "C:", which the failed second call must preserve.
TEST(EnterDriveOf, FailedSelectionKeepsTheDriveOfAnEarlierCall) {
  int flag = 0;
  char text[3] = "";
  int home = 0;
  char first[DD_MAXPATH] = "C:/a";
  ASSERT_EQ(kDriveC, enterDriveOf(first, &flag, text, &home));
  char second[DD_MAXPATH] = "d:/b";
  EXPECT_EQ(-1, enterDriveOf(second, &flag, text, &home));
  EXPECT_EQ(1, flag);
  EXPECT_STREQ("C:", text);
  EXPECT_STREQ("d:/b", second);
}

// Runs the test body inside a fresh temporary directory.
class CurrentDirNoDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, getcwd(saved_, sizeof saved_));
    ASSERT_EQ(0, chdir(dir_.path().c_str()));
    // Read back rather than taken from dir_, because getcwd resolves symbolic links and the two
    // spellings may differ.
    ASSERT_NE(nullptr, getcwd(here_, sizeof here_));  // the host's spelling
  }
  // Runs before the fixture's members are destroyed, so the process has left the temporary
  // directory by the time dir_ goes away.
  void TearDown() override { EXPECT_EQ(0, chdir(saved_)); }
  vok::testing::TempDir dir_{"vokdrv"};
  char saved_[PATH_MAX] = {};
  char here_[PATH_MAX] = {};
};

// The host path carries no drive prefix, so both flag values must give the same text. On success
// the result is the caller's own buffer.
TEST_F(CurrentDirNoDrive, GivesTheHostDirectoryWithAnyHomeFlag) {
  for (int home : {0, 1}) {
    char buffer[DD_MAXPATH];
    ASSERT_EQ(buffer, currentDirNoDrive(buffer, DD_MAXPATH, &home));
    EXPECT_STREQ(here_, buffer) << "home " << home;
  }
}

TEST_F(CurrentDirNoDrive, TooSmallBufferGivesNullAfterAMessage) {
  int home = 0;
  // Holds three characters and a terminator, too few for the temporary directory's path.
  char buffer[4];
  std::memset(buffer, 'x', sizeof buffer);
  testing::internal::CaptureStderr();
  EXPECT_EQ(nullptr, currentDirNoDrive(buffer, sizeof buffer, &home));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("Vok: error: Unable to get current working directory: ")) << err;
}

}  // namespace
