// The DOS editions' file-system services over real directories made in a
// temporary directory: drives, the reported directory operations with their
// one-line messages, the directory test, and the directory search with its
// find record (masks, hidden entries, links, the volume label).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dos_test_support.h"
#include "platform/dos32/shim/dosfind.h"
#include "platform/filesys.h"

namespace {

using dostest::capture;
using dostest::Output;

std::string errorLine(const std::string& head, int err) { return head + ": " + std::strerror(err) + "\n"; }

class DosFiles : public ::testing::Test {
 protected:
  dostest::CwdGuard cwd;
  dostest::TempDir t;
};

TEST(DosDrives, OnlyDriveCExists) {
  EXPECT_EQ(currentDriveIndex(), 2);
  EXPECT_EQ(selectDriveIndex(0), 3) << "DOS tells the number of logical drives";
  EXPECT_EQ(currentDriveIndex(), 2) << "a drive that does not exist is not selected";
  selectDriveIndex(25);
  selectDriveIndex(-1);
  EXPECT_EQ(currentDriveIndex(), 2);
  selectDriveIndex(2);
  EXPECT_EQ(currentDriveIndex(), 2);
}

TEST_F(DosFiles, CurrentDirectoryAsTheHostGivesIt) {
  ASSERT_EQ(chdir(t.path.c_str()), 0);
  char buf[DD_MAXPATH];
  Output o = capture([&] { EXPECT_EQ(currentDirReported(buf, sizeof buf), buf); });
  EXPECT_EQ(std::string(buf), t.path) << "no drive prefix";
  EXPECT_EQ(o.err, "");

  // exactly fits, then one byte short: NULL, its line, nothing past the size
  std::vector<char> exact(t.path.size() + 1);
  EXPECT_NE(currentDirReported(exact.data(), static_cast<int>(exact.size())), nullptr);
  std::vector<char> small(t.path.size() + 8, '\x5A');
  o = capture([&] { EXPECT_EQ(currentDirReported(small.data(), static_cast<int>(t.path.size())), nullptr); });
  EXPECT_EQ(o.err, errorLine("Vok: error: Unable to get current working directory", ERANGE));
  EXPECT_EQ(o.out, "");
  for (size_t i = t.path.size(); i < small.size(); ++i) EXPECT_EQ(small[i], '\x5A') << i;
}

TEST_F(DosFiles, ChangeDirectory) {
  ASSERT_EQ(mkdir((t / "sub").c_str(), 0700), 0);
  dostest::writeFile(t / "file", "x");
  ASSERT_EQ(chdir("/"), 0);

  struct Case {
    std::string path;
    int quiet;
    int result;
    std::string err;  // the line on standard error
    std::string at;   // the current directory afterwards, when the change works
  };
  std::string back = t.path;
  for (char& c : back) c = c == '/' ? '\\' : c;
  const Case cases[] = {
      {t / "sub", 0, 0, "", t / "sub"},
      {"c:" + t.path, 0, 0, "", t.path},
      {"C:" + back + "\\sub\\", 0, 0, "", t / "sub"},
      {"c:", 0, 0, "", t / "sub"},  // drive C's current directory
      {t / "missing", 0, -1, errorLine("Vok: error: Unable to change to directory " + t / "missing", ENOENT),
       ""},
      {t / "missing", 1, -1, "", ""},
      {t / "file", 0, -1, errorLine("Vok: error: Unable to change to directory " + t / "file", ENOTDIR), ""},
      {"d:/", 0, -1, errorLine("Vok: error: Unable to change to directory d:/", ENODEV), ""},
  };
  for (const Case& c : cases) {
    Output o = capture([&] { EXPECT_EQ(changeDirReported(c.path.c_str(), c.quiet), c.result) << c.path; });
    EXPECT_EQ(o.err, c.err) << c.path;
    EXPECT_EQ(o.out, "") << c.path;
    if (!c.at.empty()) {
      EXPECT_EQ(dostest::cwd(), c.at) << c.path;
    }
  }
}

TEST_F(DosFiles, MakeDirectoryWithModeAndTheCommonCallersForm) {
  std::string made = t / "made";
  Output o = capture([&] { EXPECT_EQ(makeDirReported(made.c_str(), 0700, 0), 0); });
  EXPECT_EQ(o.err, "");
  struct stat st;
  ASSERT_EQ(stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  o = capture([&] { EXPECT_EQ(makeDirReported(made.c_str(), 0x1FF, 0), -1); });
  EXPECT_EQ(o.err, errorLine("Vok: error: Unable to create directory " + made, EEXIST));
  o = capture([&] { EXPECT_EQ(makeDirReported(made.c_str(), 0x1FF, 1), -1); });
  EXPECT_EQ(o.err, "");

  // the two-argument form of the common callers makes the directory with 0777
  std::string common = t / "common";
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(makeDirReported(common.c_str(), 0), 0);
  ASSERT_EQ(stat(common.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0777u & ~mask);
  o = capture([&] { EXPECT_EQ(makeDirReported((t / "no/parent").c_str(), 0), -1); });
  EXPECT_EQ(o.err, errorLine("Vok: error: Unable to create directory " + t / "no/parent", ENOENT));
}

TEST_F(DosFiles, RemoveDirectory) {
  ASSERT_EQ(mkdir((t / "empty").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((t / "full").c_str(), 0700), 0);
  dostest::writeFile(t / "full/f", "x");
  EXPECT_EQ(removeDirReported((t / "empty").c_str(), 0), 0);
  EXPECT_NE(access((t / "empty").c_str(), F_OK), 0);
  Output o = capture([&] { EXPECT_EQ(removeDirReported((t / "full").c_str(), 0), -1); });
  EXPECT_EQ(o.err, errorLine("Vok: error: Unable to remove directory " + t / "full", ENOTEMPTY));
  o = capture([&] { EXPECT_EQ(removeDirReported((t / "full").c_str(), 1), -1); });
  EXPECT_EQ(o.err, "");
}

TEST_F(DosFiles, IsDirectory) {
  ASSERT_EQ(mkdir((t / "dir").c_str(), 0700), 0);
  dostest::writeFile(t / "file", "x");
  ASSERT_EQ(symlink((t / "dir").c_str(), (t / "link").c_str()), 0);
  struct Case {
    std::string path;
    int quiet;
    int result;
    std::string err;
  };
  const Case cases[] = {
      {t / "dir", 0, 0, ""},
      {"c:" + t.path + "\\dir", 0, 0, ""},
      {t / "link", 0, 0, ""},  // a link the user names is followed
      {"c:/", 0, 0, ""},
      {t / "file", 0, -1, ""},  // silent even when not quiet
      {t / "missing", 0, -1, errorLine("Vok: " + t / "missing", ENOENT)},
      {t / "missing", 1, -1, ""},
      {"e:/x", 0, -1, errorLine("Vok: e:/x", ENODEV)},
  };
  for (const Case& c : cases) {
    Output o = capture([&] { EXPECT_EQ(isDirectory(c.path.c_str(), c.quiet), c.result) << c.path; });
    EXPECT_EQ(o.err, c.err) << c.path;
    EXPECT_EQ(o.out, "") << c.path;
  }
}

// One entry of a search, as the find record gave it.
struct Entry {
  unsigned attrib;
  uint32_t time;
  uint32_t size;
};

// Every entry findFirstEntry/findNextEntry give for the pattern in the
// current directory, by name.
std::map<std::string, Entry> searchAll(const char* pattern, int mask, int* first = nullptr) {
  std::map<std::string, Entry> found;
  findRecord rec;
  int r = findFirstEntry(pattern, &rec, mask);
  if (first != nullptr) *first = r;
  if (r != 0) return found;
  do {
    EXPECT_EQ(rec.name, rec.block.name) << "name points into the find block";
    found[rec.name] = Entry{rec.attrib, rec.time, rec.size};
  } while (findNextEntry(&rec) == 0);
  return found;
}

class DosSearch : public DosFiles {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((t / "sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((t / ".hid").c_str(), 0700), 0);
    dostest::writeFile(t / "b.txt", "12345");
    dostest::writeFile(t / "noext", "");
    dostest::writeFile(t / "ro", "");
    ASSERT_EQ(chmod((t / "ro").c_str(), 0444), 0);
    ASSERT_EQ(symlink("sub", (t / "ldir").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (t / "dangle").c_str()), 0);
    // "." gets a time of its own, so that ".." shows whose time it carries
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, t.path.c_str(), times, 0), 0);
    ASSERT_EQ(chdir(t.path.c_str()), 0);
  }
};

TEST_F(DosSearch, TheProgramsMaskFindsEverythingButTheLabel) {
  std::map<std::string, Entry> found = searchAll(kFindAllPattern, 0x77);
  EXPECT_EQ(dosshim::lastFindFirstAttributes(), 0x37u) << "mask & 0x3F goes to DOS";
  std::vector<std::string> names;
  for (const auto& f : found) names.push_back(f.first);
  // the dangling link cannot be stat-ed and is left out
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", ".hid", "b.txt", "ldir", "noext", "ro", "sub"}));

  EXPECT_NE(found["sub"].attrib & 0x10, 0u);
  EXPECT_EQ(found["sub"].attrib & 0xF000, 0x4000u);
  EXPECT_EQ(found[".hid"].attrib & 0x12, 0x12u) << "hidden directories are found";
  EXPECT_EQ(found["ldir"].attrib & 0x4010, 0u) << "a link to a directory is no directory";
  EXPECT_NE(found["ro"].attrib & 0x01, 0u);
  EXPECT_EQ(found["b.txt"].attrib & 0x3F, 0x20u);
  EXPECT_EQ(found["b.txt"].attrib & 0xF000, 0x8000u);
  EXPECT_EQ(found["b.txt"].size, 5u);
  struct stat st;
  ASSERT_EQ(stat("b.txt", &st), 0);
  EXPECT_EQ(found["b.txt"].time, static_cast<uint32_t>(st.st_mtime));
  EXPECT_EQ(found[".."].time, 1000000000u) << "\"..\" is examined as \".\"";
  EXPECT_EQ(found["."].time, 1000000000u);
}

// attrib joins the find block's six attribute bits with the stat mode above
// them: the type and the owner's permission bits; the group's and others'
// bits fall under the attribute bits.
TEST_F(DosSearch, AttribIsTheBlocksBitsOverTheStatMode) {
  ASSERT_EQ(chmod("b.txt", 0666), 0);
  ASSERT_EQ(chmod("noext", 0600), 0);
  ASSERT_EQ(chmod(".", 0750), 0);
  std::map<std::string, Entry> found = searchAll(kFindAllPattern, 0x77);
  const struct {
    const char* name;
    unsigned attrib;
  } cases[] = {
      {".", 0x4000 | 0700 | 0x10},
      {"..", 0x4000 | 0700 | 0x10},  // examined as "."
      {"sub", 0x4000 | 0700 | 0x10},
      {".hid", 0x4000 | 0700 | 0x10 | 0x02},
      {"b.txt", 0x8000 | 0600 | 0x20},
      {"noext", 0x8000 | 0600 | 0x20},
      {"ro", 0x8000 | 0400 | 0x20 | 0x01},
      {"ldir", 0xA000 | 0700 | 0x20},  // what it names, with the link's type
  };
  for (const auto& c : cases) {
    ASSERT_EQ(found.count(c.name), 1u) << c.name;
    EXPECT_EQ(found[c.name].attrib, c.attrib) << std::hex << c.name << " has " << found[c.name].attrib;
  }
}

// An entry that cannot be examined is passed over, also as the first one;
// a search whose every entry fails gives the end at once.
TEST_F(DosSearch, EntriesThatCannotBeExaminedArePassedOver) {
  ASSERT_EQ(mkdir("links", 0700), 0);
  ASSERT_EQ(chdir("links"), 0);
  ASSERT_EQ(symlink("nowhere", "adangle"), 0);
  ASSERT_EQ(symlink("nowhere", "cdangle"), 0);
  dostest::writeFile("b", "");
  findRecord rec;
  ASSERT_EQ(findFirstEntry(kFindAllPattern, &rec, 0x00), 0)
      << "no directories: the dangling link comes first";
  EXPECT_STREQ(rec.name, "b");
  EXPECT_NE(findNextEntry(&rec), 0);

  ASSERT_EQ(unlink("b"), 0);
  EXPECT_NE(findFirstEntry(kFindAllPattern, &rec, 0x00), 0);
}

// Names the C library would read otherwise: one with a backslash (its
// separator) is left out; one that begins like a drive is examined as an
// entry of the current directory, not as a path on that drive.
TEST_F(DosSearch, NamesThatLookLikePaths) {
  ASSERT_EQ(mkdir("odd", 0700), 0);
  ASSERT_EQ(chdir("odd"), 0);
  ASSERT_EQ(mkdir("a", 0700), 0);
  dostest::writeFile("a/b", "4444");  // what "a\\b" would name
  dostest::writeFile("a\\b", "1");
  dostest::writeFile("c:own", "22");
  dostest::writeFile("d:x", "333");
  struct timespec times[2] = {{0, UTIME_OMIT}, {1200000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "c:own", times, 0), 0);
  std::map<std::string, Entry> found = searchAll(kFindAllPattern, 0x00);
  std::vector<std::string> names;
  for (const auto& f : found) names.push_back(f.first);
  EXPECT_EQ(names, (std::vector<std::string>{"c:own", "d:x"}));
  EXPECT_EQ(found["c:own"].size, 2u);
  EXPECT_EQ(found["c:own"].time, 1200000000u) << "its own time, not the directory's";
  EXPECT_EQ(found["c:own"].attrib & 0xF000, 0x8000u);
  EXPECT_EQ(found["d:x"].size, 3u);
}

TEST_F(DosSearch, MaskDecidesWhichEntriesDosGivesOut) {
  std::map<std::string, Entry> found = searchAll(kFindAllPattern, 0x00);
  std::vector<std::string> names;
  for (const auto& f : found) names.push_back(f.first);
  EXPECT_EQ(names, (std::vector<std::string>{"b.txt", "ldir", "noext", "ro"}));

  found = searchAll(kFindAllPattern, 0x10);
  EXPECT_EQ(found.count(".hid"), 0u) << "hidden needs its own bit";
  EXPECT_EQ(found.count("sub"), 1u);
}

TEST_F(DosSearch, NamePatterns) {
  auto names = [](const std::map<std::string, Entry>& m) {
    std::vector<std::string> v;
    for (const auto& e : m) v.push_back(e.first);
    return v;
  };
  EXPECT_EQ(names(searchAll("*.TXT", 0x37)), (std::vector<std::string>{"b.txt"}));
  EXPECT_EQ(names(searchAll("NOEXT", 0x37)), (std::vector<std::string>{"noext"}));
  EXPECT_EQ(names(searchAll("??", 0x37)), (std::vector<std::string>{"..", "ro"}));
  int first = 0;
  EXPECT_TRUE(searchAll("*.none", 0x37, &first).empty());
  EXPECT_NE(first, 0);
  EXPECT_TRUE(searchAll("missing/*.*", 0x37, &first).empty());
  EXPECT_NE(first, 0);
}

TEST_F(DosSearch, AnEmptyDirectoryYieldsDotAndDotDot) {
  ASSERT_EQ(chdir("sub"), 0);
  std::map<std::string, Entry> found = searchAll(kFindAllPattern, 0x77);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found.count("."), 1u);
  EXPECT_EQ(found.count(".."), 1u);
}

TEST_F(DosSearch, AGivenUpSearchDoesNotDisturbTheNext) {
  findRecord a, b;
  for (int i = 0; i < 40; ++i) ASSERT_EQ(findFirstEntry(kFindAllPattern, &a, 0x37), 0);
  ASSERT_EQ(findFirstEntry(kFindAllPattern, &b, 0x37), 0);
  int count = 1;
  while (findNextEntry(&b) == 0) ++count;
  EXPECT_EQ(count, 8);
  EXPECT_NE(findNextEntry(&b), 0) << "the end stays the end";
}

// The root of drive C has a volume label, which only the label bit finds.
TEST(DosVolumeLabel, OnlyTheLabelBitFindsIt) {
  auto labelFound = [](unsigned attributes) {
    dosFindBlock block;
    if (dosFindFirst("c:\\*.*", attributes, &block) != 0) return false;
    do {
      if (block.attrib & kDosVolumeLabel) return std::strcmp(block.name, dosshim::kDriveCLabel) == 0;
    } while (dosFindNext(&block) == 0);
    return false;
  };
  EXPECT_TRUE(labelFound(0x3F));
  EXPECT_FALSE(labelFound(0x37));
  dosFindBlock block;
  ASSERT_EQ(dosFindFirst("c:/*.*", 0x08, &block), 0u);
  EXPECT_STREQ(block.name, dosshim::kDriveCLabel);
  EXPECT_EQ(dosFindNext(&block), kDosNoMoreFiles) << "the label alone for the label mask";

  dostest::CwdGuard cwd;
  ASSERT_EQ(chdir("/"), 0);
  for (const auto& f : searchAll(kFindAllPattern, 0x77)) {
    EXPECT_EQ(f.second.attrib & 0x08, 0u) << f.first;
    EXPECT_NE(f.first, dosshim::kDriveCLabel);
  }
  EXPECT_EQ(dosshim::lastFindFirstAttributes(), 0x37u);
}

TEST(DosFindBlock, TimeAndDateInDosForm) {
  dostest::CwdGuard cwd;
  dostest::TempDir t;
  dostest::writeFile(t / "f", "");
  struct tm when = {};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 2;  // March
  when.tm_mday = 9;
  when.tm_hour = 13;
  when.tm_min = 45;
  when.tm_sec = 31;
  when.tm_isdst = -1;
  struct timespec times[2] = {{0, UTIME_OMIT}, {mktime(&when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (t / "f").c_str(), times, 0), 0);
  dosFindBlock block;
  ASSERT_EQ(dosFindFirst((t / "f").c_str(), 0x37, &block), 0u);
  EXPECT_EQ(+block.date, ((2024 - 1980) << 9) | (3 << 5) | 9);
  EXPECT_EQ(+block.time, (13 << 11) | (45 << 5) | 15);
  EXPECT_EQ(+block.size, 0u);
}

}  // namespace
