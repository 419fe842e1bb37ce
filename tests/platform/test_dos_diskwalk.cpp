// The disk walks of the 32-bit DOS editions over small real trees: the
// scan's lines (order, hidden directories, excludes, relative lines, links
// and link loops not followed, directories that cannot be entered or whose
// path is too long), and the erase (everything inside goes, nothing through
// a link, files that cannot be deleted are reported).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "containers/containers.h"
#include "database/dbedit.h"
#include "database/scan.h"
#include "dos_test_support.h"
#include "platform/dos32/shim/dosfind.h"

namespace {

using dostest::capture;
using dostest::Output;

// An owned nameset, released with its texts.
struct Names {
  nameset set = namesetNew();
  Names(std::initializer_list<std::string> items = {}) {
    // Each text is made anew with textNew, since the strings in the initializer list end with the
    // constructor call while the set lives on.
    for (const std::string& i : items) addToNamesetArray(textNew(i.c_str()), set);
  }
  ~Names() { namesetRelease(set, 1); }
};

// Empty lines are kept and the final newline adds none: "a\n\nb\n" gives "a", "", "b", and empty
// content gives no lines. The relative scan needs this, as its first line is empty.
std::vector<std::string> linesOf(const std::string& content) {
  std::vector<std::string> lines;
  std::istringstream in(content);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A failed ASSERT in a helper leaves only the helper, so the calling test still runs on after the
// failure is recorded.
void makeDir(const std::string& path, mode_t mode = 0700) { ASSERT_EQ(mkdir(path.c_str(), mode), 0) << path; }

// The target is stored as written and need not exist; a relative one is resolved from the
// directory that holds the link, not from the current one.
void makeLink(const std::string& target, const std::string& at) {
  ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
}

class DosWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The walked tree lies one level below t, so the tree file and "outside" are its siblings and
    // can never show up as lines of the walk.
    root = t / "root";
    makeDir(root);
    // Parents stand before their children because mkdir makes one level only. "buildtools" shares
    // its beginning with "build" to show that an exclude ends at a whole component, and "c:" is a
    // directory whose name reads like a drive.
    for (const char* d :
         {".hidden", ".hidden/deep", "a", "a/x", "build", "build/inner", "buildtools", "c:", "c:/inner"})
      makeDir(root + "/" + d);
    makeDir(t / "outside");
    makeDir(t / "outside/secret");
    makeLink("../a", root + "/a/back");  // a loop through a link
    makeLink(".", root + "/loop");       // and one onto itself
    makeLink(t / "outside", root + "/outside");
    dostest::writeFile(root + "/file.txt", "x");
  }

  // Runs the scan of directory into a new tree file: the file's lines.
  std::vector<std::string> scan(const std::string& directory, unsigned offset, nameset excludes, Output* o,
                                int home = 1) {
    std::string treePath = t / "tree.vok";
    // Mode "w" empties the file, so a second scan in the same test does not see the lines of the
    // first.
    FILE* tree = std::fopen(treePath.c_str(), "w");
    // EXPECT with a plain return, because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_NE(tree, nullptr);
    if (tree == nullptr) return {};
    *o = capture([&] { finddirs(directory.c_str(), &offset, tree, &home, excludes, 0); });
    // Closing flushes the buffered lines; reading the file before that could miss some of them.
    std::fclose(tree);
    written = dostest::readFile(treePath);
    return linesOf(written);
  }

  // An empty string stands for the root itself, without a trailing slash. The order given is kept,
  // and the tests compare it exactly.
  std::vector<std::string> under(std::initializer_list<const char*> rels) const {
    std::vector<std::string> out;
    for (const char* r : rels) out.push_back(*r ? root + "/" + r : root);
    return out;
  }

  // Members are destroyed in reverse order: the temporary tree goes first, then the directory
  // saved before the test is entered again.
  dostest::CwdGuard cwd;
  dostest::TempDir t;
  std::string root;
  std::string written;
};

TEST_F(DosWalk, EveryDirectoryBeforeWhatLiesBelowLinksNotFollowed) {
  Names none;
  Output o;
  std::vector<std::string> lines = scan(root, 0, none.set, &o);
  // The exact comparison also proves what is absent: file.txt, the three links, and "secret",
  // which could only be reached through one of them.
  EXPECT_EQ(lines, under({"", ".hidden", ".hidden/deep", "a", "a/x", "build", "build/inner", "buildtools",
                          "c:", "c:/inner"}));
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(dostest::cwd(), t.path) << "the walk ends in the root's parent";
  EXPECT_EQ(written.compare(0, root.size(), root), 0) << "the file begins with the first line, no mark";
}

TEST_F(DosWalk, ExcludesDropADirectoryAndAllBelowIt) {
  Names excludes{root + "/build", root + "/a/x"};
  Output o;
  EXPECT_EQ(scan(root, 0, excludes.set, &o),
            under({"", ".hidden", ".hidden/deep", "a", "buildtools", "c:", "c:/inner"}));
  EXPECT_EQ(dostest::cwd(), t.path);

  // Excluding the root leaves no line at all, yet the walk still has to end in the root's parent.
  Names all{root};
  EXPECT_TRUE(scan(root, 0, all.set, &o).empty());
  EXPECT_EQ(dostest::cwd(), t.path);
}

TEST_F(DosWalk, RelativeLinesAndADosStyleRoot) {
  Names none;
  Output o;
  // The offset cuts the root and the slash after it, so root + "/a/x" becomes "a/x". The root's
  // own line is one character shorter than the offset and must come out empty.
  EXPECT_EQ(scan(root, static_cast<unsigned>(root.size()) + 1, none.set, &o),
            (std::vector<std::string>{"", ".hidden", ".hidden/deep", "a", "a/x", "build", "build/inner",
                                      "buildtools", "c:", "c:/inner"}));

  std::string dosRoot = "C:" + root;
  for (char& c : dosRoot) c = c == '/' ? '\\' : c;
  // With home at 0 cutDriveUnlessHome may cut, but it leaves a path that already begins with a
  // slash unchanged.
  std::vector<std::string> lines = scan(dosRoot, 0, none.set, &o, 0);
  ASSERT_EQ(lines.size(), 10u) << dosRoot;
  EXPECT_EQ(lines.front(), root) << "the host's current directory carries no drive";
}

TEST_F(DosWalk, AMissingRootWritesNothing) {
  Names none;
  Output o;
  // Starting inside root, which is not where a finished walk ends, shows that a failed first
  // change leaves the current directory alone.
  ASSERT_EQ(chdir(root.c_str()), 0);
  EXPECT_TRUE(scan(t / "missing", 0, none.set, &o).empty());
  EXPECT_EQ(o.err, "Vok: error: Unable to change to directory " + t / "missing" + ": " +
                       std::strerror(ENOENT) + "\n");
  EXPECT_EQ(dostest::cwd(), root);
}

TEST_F(DosWalk, APathTooLongIsReportedAndTheWalkGoesOn) {
  std::string longRoot = t / "long";
  makeDir(longRoot);
  // Each level adds 251 characters, 1506 over six levels, while a single name stays short enough
  // for the host to create.
  const std::string name(250, 'n');
  std::vector<std::string> expected{longRoot};
  std::string tooLong;
  std::string at = longRoot;
  for (int depth = 0; depth < 6; ++depth) {
    at += "/" + name;
    makeDir(at);
    // The limit counts the closing NUL, so a path of DD_MAXPATH - 1 characters is the longest one
    // still listed.
    if (at.size() < DD_MAXPATH) expected.push_back(at);
    if (at.size() >= DD_MAXPATH && tooLong.empty()) tooLong = at;
  }
  ASSERT_FALSE(tooLong.empty());
  // "zz" sorts after the long name, so its line proves that the walk climbed back out and went on.
  makeDir(longRoot + "/zz");
  expected.push_back(longRoot + "/zz");

  Names none;
  Output o;
  EXPECT_EQ(scan(longRoot, 0, none.set, &o), expected);
  // Only the last component can be named, as the full path is what could not be had. The message
  // is expected once: the walk does not descend below the first directory that is too long.
  EXPECT_EQ(o.out, "Vok: error: finddirs(): can't determine path in directory " + name +
                       "\nVok: path probably too long.\n");
  EXPECT_EQ(o.err, std::string("Vok: error: Unable to get current working directory: ") +
                       std::strerror(ERANGE) + "\n");
  EXPECT_EQ(dostest::cwd(), t.path);
}

TEST_F(DosWalk, ADirectoryThatCannotBeEnteredIsSkippedSilently) {
  makeDir(root + "/b_locked");
  makeDir(root + "/b_locked/inner");
  // The permissions go last, since "inner" could not be made in a locked directory by an ordinary
  // user.
  ASSERT_EQ(chmod((root + "/b_locked").c_str(), 0), 0);
  std::string treePath = t / "tree.vok";
  std::string rootPath = root;
  // The fixture's scan() is no use here: it keeps its lines in memory, which would be lost with a
  // child process. The tree file lies under t.path so that the parent can read it afterwards.
  std::optional<Output> o = dostest::runUnprivileged(t.path, [rootPath, treePath] {
    FILE* tree = std::fopen(treePath.c_str(), "w");
    if (tree == nullptr) return;
    unsigned offset = 0;
    int home = 1;
    nameset none = namesetNew();
    finddirs(rootPath.c_str(), &offset, tree, &home, none, 0);
    namesetRelease(none, 1);
    std::fclose(tree);
  });
  if (!o) GTEST_SKIP() << "running as root and cannot become an ordinary user: permissions are not enforced";
  // Neither b_locked nor its child is listed, while "build", which sorts after it, is.
  EXPECT_EQ(linesOf(dostest::readFile(treePath)), under({"", ".hidden", ".hidden/deep", "a", "a/x", "build",
                                                         "build/inner", "buildtools", "c:", "c:/inner"}));
  EXPECT_EQ(o->out, "");
  EXPECT_EQ(o->err, "");
}

class DosErase : public ::testing::Test {
 protected:
  void SetUp() override {
    victim = t / "victim";
    makeDir(victim);
    for (const char* d : {"sub", "sub/deeper", ".hdir", "c:"}) makeDir(victim + "/" + d);
    for (const char* f : {"f1", ".hidden_file", "sub/g", "sub/deeper/h", ".hdir/k", "c:/in"})
      dostest::writeFile(victim + "/" + f, "x");
    makeDir(t / "keep");
    dostest::writeFile(t / "keep/keepme", "x");
    makeLink(t / "keep", victim + "/link_dir");
    makeLink(t / "keep/keepme", victim + "/link_file");
    makeLink("nowhere", victim + "/dangling");
  }

  // Lists hidden entries and directories too, without "." and "..". A directory that does not
  // exist also gives an empty list, so a test that expects nothing left must check separately that
  // the directory is still there.
  std::vector<std::string> left(const std::string& dir) {
    std::vector<std::string> names;
    std::string pattern = dir + "/*.*";
    dosFindBlock block;
    if (dosFindFirst(pattern.c_str(), 0x37, &block) != 0) return names;
    do {
      if (std::strcmp(block.name, ".") != 0 && std::strcmp(block.name, "..") != 0)
        names.push_back(block.name);
    } while (dosFindNext(&block) == 0);
    return names;
  }

  dostest::CwdGuard cwd;
  dostest::TempDir t;
  std::string victim;
};

TEST_F(DosErase, EverythingInsideGoesNothingThroughALink) {
  // A failure message of the inner EXPECT goes to the captured standard output, so the check of
  // o.out would fail as well.
  Output o = capture([&] { EXPECT_EQ(eraseDirContents(victim.c_str()), 0); });
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(left(victim).empty()) << "left: " << ::testing::PrintToString(left(victim));
  EXPECT_EQ(access(victim.c_str(), F_OK), 0) << "the directory itself stays";
  EXPECT_EQ(access((t / "keep/keepme").c_str(), F_OK), 0) << "a link's target is not touched";
  EXPECT_EQ(dostest::cwd(), t.path);
}

TEST_F(DosErase, AMissingDirectoryIsReported) {
  Output o = capture([&] { EXPECT_NE(eraseDirContents((t / "missing").c_str()), 0); });
  EXPECT_EQ(o.err, "Vok: error: Unable to change to directory " + t / "missing" + ": " +
                       std::strerror(ENOENT) + "\n");
  EXPECT_EQ(eraseDirContents(nullptr), 0);
}

TEST_F(DosErase, AFileThatCannotBeDeletedIsReportedAndTheRestGoes) {
  // Mode 0500 lets the directory be entered and read, but deleting an entry needs write permission
  // on the directory that holds it, so "h" must stay.
  ASSERT_EQ(chmod((victim + "/sub/deeper").c_str(), 0500), 0);
  std::string dir = victim;
  std::optional<Output> o = dostest::runUnprivileged(t.path, [dir] { eraseDirContents(dir.c_str()); });
  if (!o) GTEST_SKIP() << "running as root and cannot become an ordinary user: permissions are not enforced";
  EXPECT_EQ(o->out, "");
  // One failure carries outwards: "h" stays, so "deeper" is not empty, and so neither is "sub".
  // The lines come in that order, innermost first.
  EXPECT_EQ(o->err, std::string("Vok: error: Unable to remove file h: ") + std::strerror(EACCES) +
                        "\nVok: error: Unable to remove directory deeper: " + std::strerror(ENOTEMPTY) +
                        "\nVok: error: Unable to remove directory sub: " + std::strerror(ENOTEMPTY) + "\n");
  EXPECT_EQ(left(victim), (std::vector<std::string>{"sub"}));
  // "sub/g" is gone although "sub" itself could not be removed.
  EXPECT_EQ(left(victim + "/sub"), (std::vector<std::string>{"deeper"}));
  EXPECT_EQ(access((victim + "/sub/deeper/h").c_str(), F_OK), 0);
}

}  // namespace
