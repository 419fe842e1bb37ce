// The disk scan over real directory trees made in a temporary directory: the
// lines and their order, excludes, hidden and unreadable directories, links,
// relative and appending scans, the safe rewrite of the tree file, the
// guarded TEMP fallback, and the name queue the walks use.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "config/edition.h"
#include "database/disk_testing.h"
#include "database/scan.h"
#include "database/treefile.h"
#include "platform/filesys.h"
#include "support/testing.h"
#if defined(VOK_UNICODE)
#include "support/noshares.h"
#endif

namespace fs = std::filesystem;

namespace {

using disktest::PathBuffer;
using vok::testing::capturePrinted;
using vok::testing::EnvVar;
using vok::testing::Printed;
using vok::testing::readFile;
using vok::testing::TempDir;
using vok::testing::writeFile;

// What a tree file that a scan writes anew begins with: the UTF-8 mark in the
// Unicode editions, nothing in the byte-text editions.
const std::string kMark = vok::edition::byteText ? "" : "\xEF\xBB\xBF";

using vok::testing::splitLines;

// Parents are made along the way, so "a/b/c" alone gives three directories. Tests count on this
// when they work out the lines to expect.
void makeDirs(const TempDir& t, const std::vector<std::string>& dirs) {
  for (const auto& d : dirs) fs::create_directories(t / d);
}

// The 32-bit DOS editions walk with the DOS search, which hands out the
// names of a directory in byte order on this host; the other editions walk
// with the find record, whose order is the host's own.
constexpr bool kWalkInNameOrder = vok::walk::searchInNameOrder;

// The lines a scan must give: a walk in the directory order of the walk's
// search, each directory before what lies below it, links and excluded paths
// left out.
void referenceWalk(const std::string& dir, const std::function<bool(const std::string&)>& excluded,
                   std::vector<std::string>* out) {
  // Testing before the line is stored prunes the whole subtree, since nothing below an excluded
  // path is ever reached. An excluded root therefore gives an empty list.
  if (excluded(dir)) return;
  out->push_back(dir);
  DIR* d = opendir(dir.c_str());
  // The directory's own line is already stored here, so one that cannot be read still appears,
  // without children.
  if (!d) return;
  std::vector<std::string> subdirs;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // The root directory already ends in a slash. Without this case its children would read
    // "//name" and never match a scan's lines.
    std::string full = dir == "/" ? "/" + name : dir + "/" + name;
    // lstat reports a link as a link, not as its target, so a link to a directory is not walked
    // and a link loop cannot trap the recursion.
    if (lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subdirs.push_back(full);
  }
  // Closing before the recursion keeps one directory open at a time, however deep the tree is.
  closedir(d);
  // The paths share the same parent prefix, so sorting them whole gives the byte order of their
  // names.
  if (kWalkInNameOrder) std::sort(subdirs.begin(), subdirs.end());
  for (const auto& s : subdirs) referenceWalk(s, excluded, out);
}

std::vector<std::string> referenceLines(const std::string& root,
                                        std::function<bool(const std::string&)> excluded = nullptr) {
  // Calling an empty std::function throws, so a missing filter becomes one that excludes nothing.
  if (!excluded) excluded = [](const std::string&) { return false; };
  std::vector<std::string> lines;
  referenceWalk(root, excluded, &lines);
  return lines;
}

// An owned nameset, released with its texts.
struct Names {
  nameset set = namesetNew();
  Names(std::initializer_list<const char*> items = {}) {
    for (const char* i : items) addToNamesetArray(textNew(i), set);
  }
  ~Names() { namesetRelease(set, 1); }
};

// Runs a scan as the callers do, from path buffers; treeFile names the file
// actually written afterwards.
void scanInto(const std::string& root, std::string* treeFile, int relative = 0, int append = 0,
              nameset excludes = nullptr, int home = 1) {
  // The scan works on writable buffers and may put another path into the second one, as it does
  // when it falls back to a TEMP directory. Copying it back lets the caller open the file that was
  // really written.
  PathBuffer r(root), t(*treeFile);
  buildTreeFile(r.buf, t.buf, relative, append, &home, excludes);
  *treeFile = t.buf;
}

// Runs a scan and gives what it printed on standard output and error.
Printed scan(const std::string& root, std::string* treeFile, int relative = 0, int append = 0,
             nameset excludes = nullptr, int home = 1) {
  return capturePrinted([&] { scanInto(root, treeFile, relative, append, excludes, home); });
}

// Keeps the scanned tree and the tree file in separate temporary directories. Tests can then look
// through data for leftovers, or take its write permission away, without changing what is scanned.
class ScanTest : public disktest::CwdCheckedTest {
 protected:
  TempDir tree{"vok-scan"}, data{"vok-scan"};
};

TEST(NameQueue, KeepsOrderAndDropsEmptyNames) {
  nameQueue q;
  char buf[DD_MAXPATH];
  // Taking from an empty queue gives 0, which is also what ends the loop below.
  EXPECT_EQ(nameQueueTake(&q, buf), 0);
  // The second "b" must survive and "a" must stay behind the first "b": the queue neither removes
  // duplicates nor sorts. Only the empty name goes, and ".x" shows that a leading dot is no reason
  // to drop a name.
  for (const char* n : {"b", "", "a", ".x", "b"}) nameQueuePut(&q, n);
  std::vector<std::string> got;
  while (nameQueueTake(&q, buf)) got.push_back(buf);
  EXPECT_EQ(got, (std::vector<std::string>{"b", "a", ".x", "b"}));
  // the queue works again after it ran empty (tail is reset with head)
  nameQueuePut(&q, "c");
  ASSERT_EQ(nameQueueTake(&q, buf), 1);
  EXPECT_STREQ(buf, "c");
}

TEST(NameQueue, ReleasesWhatIsLeftAndRefusesNamesTooLongToHandBack) {
  nameQueue q;
  // With its terminating zero this name needs DD_MAXPATH + 1 bytes, one more than the buffer a
  // caller takes names into. It has to be turned away on entry, where it is counted in tooLong and
  // leaves head null.
  std::string tooLong(DD_MAXPATH, 'x');
  nameQueuePut(&q, tooLong.c_str());
  EXPECT_EQ(q.head, nullptr);
  EXPECT_EQ(q.tooLong, 1u);
  // The longest name that still fits: DD_MAXPATH - 1 bytes and the terminating zero fill the
  // buffer exactly.
  std::string longest(DD_MAXPATH - 1, 'y');
  nameQueuePut(&q, longest.c_str());
  nameQueuePut(&q, "left over");  // freed by the destructor (the leak checker watches)
  char buf[DD_MAXPATH];
  ASSERT_EQ(nameQueueTake(&q, buf), 1);
  EXPECT_EQ(std::string(buf), longest);
}

// A name counts when its first component, up to a slash or the end, is "." or "..". So "./x" gives
// 1, while "..x", "..." and ".\" give 0, the last because a backslash does not end a component
// here. Null and the empty string give 0.
TEST(IsDotName, TellsDotEntriesFromNames) {
  struct Case {
    const char* name;
    int want;
  } cases[] = {{".", 1},        {"..", 1},  {"./", 1}, {"../", 1}, {"./x", 1}, {"", 0},     {"...", 0},
               {".profile", 0}, {"..x", 0}, {"a", 0},  {"a.", 0},  {".\\", 0}, {nullptr, 0}};
  for (const auto& c : cases) EXPECT_EQ(isDotName(c.name), c.want) << (c.name ? c.name : "NULL");
}

// A letter followed by a colon would read as a drive, so such a name is handed on with "./" before
// it: "c:" becomes "./c:". "1:x" stays as it is because a digit is no drive letter. A name with a
// backslash is refused, since the backslash could be taken for a separator.
TEST(WalkNames, NamesTheLayerCouldMisreadAreGuarded) {
  struct Case {
    const char* name;
    bool ok;
    const char* handed;
  } cases[] = {{"src", true, "src"}, {"c:", true, "./c:"}, {"C:x", true, "./C:x"},      {"1:x", true, "1:x"},
               {"a\\..", false, ""}, {"a\\b", false, ""},  {".hidden", true, ".hidden"}};
  for (const auto& c : cases) {
    char out[DD_MAXPATH] = "";
    EXPECT_EQ(vok::layerNameOf(c.name, out), c.ok) << c.name;
    if (c.ok) {
      EXPECT_STREQ(out, c.handed);
    }
  }
  // At DD_MAXPATH - 2 bytes the name itself would fit. The second byte makes it look like a drive,
  // and the added "./" brings it to DD_MAXPATH bytes with no room for the terminating zero, so it
  // must be refused rather than cut.
  std::string longest(DD_MAXPATH - 2, 'c');
  longest[1] = ':';
  char out[DD_MAXPATH];
  EXPECT_FALSE(vok::layerNameOf(longest.c_str(), out)) << "./ would not fit";
}

// The path reached must be the parent, one separator and the name, with nothing more. "/p/ab"
// fails for "a" because a prefix is not enough, and "/pa" fails because the separator is missing.
// A parent of "/" brings its own separator. "/p" with the name "c:" is the case where entering the
// name led nowhere new.
TEST(WalkNames, ChildPathMustBeParentAndNameExactly) {
  struct Case {
    const char* here;
    const char* parent;
    const char* name;
    bool want;
  } cases[] = {{"/p/a", "/p", "a", true},        {"/a", "/", "a", true},
               {"C:\\p\\a", "C:\\p", "a", true}, {"/p", "/p", "c:", false},
               {"/p/a/b", "/p", "a\\b", false},  {"/q/a", "/p", "a", false},
               {"/p/ab", "/p", "a", false},      {"/p/a", "/p", "ab", false},
               {"/pa", "/p", "a", false},        {"/other/x", "/p", "x", false}};
  for (const auto& c : cases)
    EXPECT_EQ(vok::isChildPath(c.here, c.parent, std::strlen(c.parent), c.name), c.want)
        << c.here << " " << c.parent << " " << c.name;
}

TEST_F(ScanTest, WritesEveryDirectoryOnceInWalkOrderWithoutFollowingLinks) {
  makeDirs(tree, {"a/b/c", "a/d", ".hidden/inner", "e", "with space/x"});
  for (const char* f : {"a/file", "a/b/f1", "e/f2", ".hidden/f3"}) writeFile(tree / f, "x");
  // Following this link would lead back to the root of the tree and round again without end.
  fs::create_directory_symlink("..", tree / "a/loop");  // a link loop
  // Following this one would list the host's whole file system.
  fs::create_directory_symlink("/", tree / "e/toroot");
  fs::create_symlink(tree / "missing", tree / "dangling");
  std::string treeFile = data / "treedata.vok";

  Printed run = scan(tree.path(), &treeFile);

  std::string content = readFile(treeFile);
  // This has to stop the test on failure: cutting the mark off contents shorter than the mark
  // would throw.
  ASSERT_EQ(content.substr(0, kMark.size()), kMark) << "a new tree file begins with its mark";
  std::vector<std::string> want = referenceLines(tree.path());
  // Checks the reference walk itself, so that it and the scan cannot agree on a wrong list. The
  // ten are the root, a, a/b, a/b/c, a/d, .hidden, .hidden/inner, e, "with space" and "with
  // space/x".
  EXPECT_EQ(want.size(), 10u);
  EXPECT_EQ(splitLines(content.substr(kMark.size())), want);
  EXPECT_EQ(run.out, "Vok: Please wait. Scanning disk. Building treedata-file " + treeFile + " from " +
                         tree.path() + "\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(ScanTest, ExcludedSubtreeIsLeftOutButNotItsNamesakes) {
  makeDirs(tree, {"proj/build/obj", "proj/buildtools", "proj/src/build", "other/build"});
  std::string treeFile = data / "t.vok";
  // case is ignored, wildcards work, the entry covers its whole subtree
  Names excludes{(tree.path() + "/PROJ/build").c_str(), "*/src/build"};

  scan(tree.path(), &treeFile, 0, 0, excludes.set);

  // The trailing slash in the second comparison matters: without it the prefix "proj/build" would
  // also take in "proj/buildtools".
  auto excluded = [&](const std::string& p) {
    return p == tree / "proj/build" || p.rfind(tree / "proj/build/", 0) == 0 || p == tree / "proj/src/build";
  };
  std::vector<std::string> lines = splitLines(readFile(treeFile).substr(kMark.size()));
  EXPECT_EQ(lines, referenceLines(tree.path(), excluded));
  // The two namesakes are looked up by name as well, so a mistake in the predicate above cannot
  // hide their loss.
  EXPECT_NE(std::find(lines.begin(), lines.end(), tree / "proj/buildtools"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), tree / "other/build"), lines.end());
}

// A tree file holds one path per line: a name with a line end would be
// stored as two made-up paths, so such a directory is left out with its subtree.
TEST_F(ScanTest, NamesWithLineEndsAreLeftOutWithTheirSubtrees) {
  makeDirs(tree, {"ok/inner", "two\nlines/below", "cr\rname", "sibling"});
  std::string treeFile = data / "t.vok";

  Printed run = scan(tree.path(), &treeFile);

  std::vector<std::string> lines = splitLines(readFile(treeFile).substr(kMark.size()));
  // Written out by hand in byte order. Sorting the result to match makes the host's own directory
  // order irrelevant.
  std::vector<std::string> want{tree.path(), tree / "ok", tree / "ok/inner", tree / "sibling"};
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, want);
  EXPECT_EQ(run.err, "");
}

TEST_F(ScanTest, ExcludedRootGivesOnlyTheMark) {
  makeDirs(tree, {"a"});
  std::string treeFile = data / "t.vok";
  Names excludes{tree.path().c_str()};
  scan(tree.path(), &treeFile, 0, 0, excludes.set);
  // Excluding the root is not an error: the tree file is still written, with no lines after the
  // mark.
  EXPECT_EQ(readFile(treeFile), kMark);
}

// A directory the user may not enter, and one the user may enter but not
// read: the first is left out without a word, the second gives its own line
// and nothing below it.
TEST_F(ScanTest, DirectoriesThatCannotBeEnteredOrReadAreSkippedSilently) {
  makeDirs(tree, {"open/x", "locked/hidden", "unreadable/below", "z"});
  ASSERT_EQ(chmod((tree / "locked").c_str(), 0), 0);
  // Write and search permission without read: the directory can be entered, but its entries cannot
  // be listed.
  ASSERT_EQ(chmod((tree / "unreadable").c_str(), 0300), 0);
  std::string treeFile = tree / "t.vok";  // the scan below may write only under tree
  std::string root = tree.path();
  std::optional<dostest::Output> run = disktest::runUnprivileged(root, [&] {
    if (chdir(root.c_str()) == 0) scanInto(root, &treeFile);
  });
  if (!run)
    GTEST_SKIP() << "running as root and cannot become an ordinary user: permissions are not enforced";

  std::vector<std::string> lines = splitLines(readFile(treeFile).substr(kMark.size()));
  // The reference walk may run as root, where permissions stop nothing, so the blocked paths are
  // spelled out. "locked" is blocked itself; for "unreadable" the trailing slash blocks what lies
  // below and keeps the directory's own line.
  auto blocked = [&](const std::string& p) {
    return p == tree / "locked" || p.rfind(tree / "unreadable/", 0) == 0;
  };
  EXPECT_EQ(lines, referenceLines(tree.path(), blocked));
  EXPECT_NE(std::find(lines.begin(), lines.end(), tree / "unreadable"), lines.end());
  EXPECT_EQ(run->out,
            "Vok: Please wait. Scanning disk. Building treedata-file " + treeFile + " from " + root + "\n");
  EXPECT_EQ(run->err, "");
}

TEST_F(ScanTest, RelativeScanWritesTheRootAsAnEmptyLine) {
  makeDirs(tree, {"proj/src/x", "proj/doc"});
  std::string treeFile = data / "rtdata.vok";
  scan(tree / "proj", &treeFile, 1);
  std::vector<std::string> want;
  // One byte more than the root's length is cut, to take the slash too. The root's own line is
  // shorter than that, and substr would throw past its end, so the offset is held to the line's
  // length and the line becomes empty.
  for (const auto& l : referenceLines(tree / "proj"))
    want.push_back(l.substr(std::min(l.size(), (tree / "proj").size() + 1)));
  std::vector<std::string> lines = splitLines(readFile(treeFile).substr(kMark.size()));
  EXPECT_EQ(lines, want);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "src/x"), lines.end());
}

TEST_F(ScanTest, RelativeScanOfTheRootDirectoryCutsOnlyTheSlash) {
  // offset = length of "/" less its trailing '/' plus one: every line loses its first byte
  std::string treeFile = data / "rt.vok";
  // The "?" asks for at least one character after the slash, so "/" itself does not match and is
  // still scanned.
  Names excludes{"/?*"};  // everything below the root, so the walk writes the root's line only
  scan("/", &treeFile, 1, 0, excludes.set);
  EXPECT_EQ(readFile(treeFile), kMark + "\n");
}

TEST_F(ScanTest, RelativeRootGivenByRelativeName) {
  makeDirs(tree, {"proj/src"});
  // The root is named relative to the current directory here, yet the lines must come out cut just
  // as for a root given by its full path.
  enter(tree.path());
  std::string treeFile = data / "rt.vok";
  scan("proj", &treeFile, 1);
  EXPECT_EQ(readFile(treeFile), kMark + "\nsrc\n");
}

TEST_F(ScanTest, AppendingScanAddsLinesWithoutAMark) {
  makeDirs(tree, {"one", "two"});
  std::string treeFile = data / "t.vok";
  writeFile(treeFile, kMark + "/old\n");
  // The last argument asks for appending. The old contents must stay in front, and no second mark
  // may appear in the middle of the file. "two" has no subdirectories, so one line is added.
  scan(tree / "two", &treeFile, 0, 1);
  EXPECT_EQ(readFile(treeFile), kMark + "/old\n" + tree / "two" + "\n");
}

TEST_F(ScanTest, RootThatIsNoDirectoryTouchesNothing) {
  writeFile(tree / "plain", "x");
  std::string treeFile = data / "t.vok";
  writeFile(treeFile, "keep\n");
  // The root is checked before the tree file is touched, so a mistyped root does not cost the user
  // the existing database. The message goes to standard output, not to standard error.
  Printed run = scan(tree / "plain", &treeFile);
  EXPECT_EQ(run.out, "Vok: " + tree / "plain" + " is not a directory.\n");
  EXPECT_EQ(readFile(treeFile), "keep\n");

  run = scan(tree / "missing", &treeFile);
  EXPECT_NE(run.out.find("is not a directory."), std::string::npos);
  EXPECT_EQ(readFile(treeFile), "keep\n");
}

TEST_F(ScanTest, RewriteKeepsTheUsersLinkAndThePermissions) {
  makeDirs(tree, {"a"});
  std::string real = data / "real.vok", link = data / "link.vok";
  writeFile(real, "old\n");
  chmod(real.c_str(), 0640);
  fs::create_symlink(real, link);
  // The scan is given the link, not the file. Renaming a new file over that name would turn the
  // link into a plain file and leave the real file old, so the link's target is what has to be
  // replaced.
  std::string treeFile = link;

  scan(tree.path(), &treeFile);

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFile(real), kMark + tree.path() + "\n" + tree / "a" + "\n");
  struct stat st;
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  // A newly created file would get its mode from the scan, so the old mode has to be carried over
  // to the replacement.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  for (const auto& e : fs::directory_iterator(data.path()))
    EXPECT_EQ(e.path().filename().string().rfind(".vok-new", 0), std::string::npos)
        << "no new file left behind";
}

TEST_F(ScanTest, ScanThatCannotBeWrittenWholeKeepsTheOldTreeFile) {
  makeDirs(tree, {"a/b", "c"});
  std::string treeFile = data / "t.vok";
  const std::string old = kMark + "/old/line/one\n/old/line/two\n";
  writeFile(treeFile, old);
  // Sixteen bytes are fewer than the lines need, so the write breaks off partway. The old contents
  // must survive that, and the error must name the tree file the user gave.
  Printed run = vok::testing::printedUnderFileSizeLimit(16, [&] { scanInto(tree.path(), &treeFile); });
  EXPECT_EQ(readFile(treeFile), old) << "no half-written database";
  EXPECT_EQ(run.err, "Vok: error: Unable to write file " + treeFile + ": " + std::strerror(EFBIG) + "\n");
  for (const auto& e : fs::directory_iterator(data.path()))
    EXPECT_EQ(e.path().filename().string().rfind(".vok-new", 0), std::string::npos)
        << "no new file left behind";
}

TEST_F(ScanTest, TreeFileNamedRelativeToTheStartIsTheOneReplaced) {
  makeDirs(tree, {"a"});
  // The start directory differs from the scanned tree, so a name looked up after the scan had
  // moved into the tree would put the file in the wrong place.
  enter(data.path());
  std::string treeFile = "rel.vok";
  scan(tree.path(), &treeFile);
  EXPECT_EQ(readFile(data / "rel.vok"), kMark + tree.path() + "\n" + tree / "a" + "\n");
}

TEST_F(ScanTest, WritableFileInAReadOnlyDirectoryIsRewrittenInPlace) {
  makeDirs(tree, {"a"});
  fs::create_directory(data / "ro");
  std::string treeFile = data / "ro/t.vok";
  writeFile(treeFile, "old\n");
  // Without write permission on the directory an ordinary user cannot create a new file beside the
  // old one, so replacing by renaming is impossible and the old file has to be opened and written
  // itself.
  chmod((data / "ro").c_str(), 0555);
  Printed run = scan(tree.path(), &treeFile);
  chmod((data / "ro").c_str(), 0755);
  // An unchanged path shows that the fallback to a TEMP directory was not taken.
  EXPECT_EQ(treeFile, data / "ro/t.vok");
  EXPECT_EQ(readFile(treeFile), kMark + tree.path() + "\n" + tree / "a" + "\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(ScanTest, ReadOnlyTreeFileIsNotReplaced) {
  // With these variables set, the scan could fall back to another directory instead of reporting
  // that it was denied.
  EnvVar t("TEMP", nullptr), tm("TMP", nullptr), td("TMPDIR", nullptr);
  std::string treeFile = tree / "t.vok";  // the scan below may write only under tree
  writeFile(treeFile, "kept\n");
  // Renaming over a file needs permission on its directory only, so a replacement could succeed in
  // spite of this mode. The file's own write permission has to be respected separately.
  ASSERT_EQ(chmod(treeFile.c_str(), 0444), 0);
  std::string root = tree.path();
  std::optional<dostest::Output> run = disktest::runUnprivileged(root, [&] {
    if (chdir(root.c_str()) == 0) scanInto(root, &treeFile);
  });
  if (!run)
    GTEST_SKIP() << "running as root and cannot become an ordinary user: permissions are not enforced";
  EXPECT_EQ(readFile(treeFile), "kept\n");
  EXPECT_NE(run->err.find("Vok: error: Unable to write file " + treeFile + ": Permission denied\n"),
            std::string::npos)
      << run->err;
  EXPECT_NE(run->err.find("Write access to tree-file denied."), std::string::npos);
}

// Gives the tests a tree file that cannot be written and two candidate directories for the
// fallback. The three variables start out cleared, so the host's own settings cannot pick the
// directory, and a test sets just those it is about.
class TempFallbackTest : public ScanTest {
 protected:
  TempDir temp1{"vok-scan"}, temp2{"vok-scan"};
  // The directory does not exist, so neither a new file nor the named file itself can be created
  // there, even by root.
  std::string unwritable = "/nonexistent-vok-dir/treedata.vok";
  EnvVar t{"TEMP", nullptr}, tm{"TMP", nullptr}, td{"TMPDIR", nullptr};
};

TEST_F(TempFallbackTest, UnwritableTreeFileGoesToTempWithTheMark) {
  makeDirs(tree, {"a"});
  EnvVar temp("TEMP", temp1.path().c_str());
  std::string treeFile = unwritable;
  Printed run = scan(tree.path(), &treeFile);
  // The fallback keeps the file's name and changes its directory, and the caller's path is updated
  // to match.
  EXPECT_EQ(treeFile, temp1 / "treedata.vok") << "the rest of the run reads the file written";
  EXPECT_EQ(readFile(treeFile), kMark + tree.path() + "\n" + tree / "a" + "\n");
  EXPECT_NE(run.err.find("Vok: error: Unable to write file " + unwritable + ": "), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(treeFile.c_str(), &st), 0);
  // The mask covers the permission bits of group and others, all of which must be off.
  EXPECT_EQ(st.st_mode & 077, 0u) << "a file in a shared directory is for its owner only";
}

TEST_F(TempFallbackTest, AppendingScanFallsBackWithoutAMark) {
  EnvVar tmp("TMPDIR", temp2.path().c_str());
  std::string treeFile = unwritable;
  // Appending applies to the file the user named. A file that happens to lie in the fallback
  // directory holds unrelated lines, so it is emptied first even though appending was asked for.
  writeFile(temp2 / "treedata.vok", "stale contents\n");
  scan(tree.path(), &treeFile, 0, 1);
  EXPECT_EQ(treeFile, temp2 / "treedata.vok");
  EXPECT_EQ(readFile(treeFile), tree.path() + "\n") << "the fallback file is begun anew, without a mark";
}

TEST_F(TempFallbackTest, FailedWriteOfTheFallbackNamesTheFallbackFile) {
  makeDirs(tree, {"a/b", "c"});
  EnvVar temp("TEMP", temp1.path().c_str());
  std::string treeFile = unwritable;
  // Two failures follow each other: the named file cannot be opened, then the fallback opens but
  // runs into the size limit. The second message must carry the fallback's path, or the user would
  // look at the wrong file.
  Printed run = vok::testing::printedUnderFileSizeLimit(16, [&] { scanInto(tree.path(), &treeFile); });
  EXPECT_EQ(treeFile, temp1 / "treedata.vok");
  EXPECT_NE(run.err.find("Vok: error: Unable to write file " + treeFile + ": " + std::strerror(EFBIG) + "\n"),
            std::string::npos)
      << run.err;
}

TEST_F(TempFallbackTest, PlantedLinkIsRefusedAndTheNextVariableUsed) {
  std::string victim = data / "victim";
  writeFile(victim, "precious\n");
  // Opening the fallback name through this link would overwrite the victim. The refusal applies to
  // this one directory, and the search goes on from TEMP to TMP.
  fs::create_symlink(victim, temp1 / "treedata.vok");
  EnvVar temp("TEMP", temp1.path().c_str());
  EnvVar tmp("TMP", temp2.path().c_str());
  std::string treeFile = unwritable;
  scan(tree.path(), &treeFile);
  EXPECT_EQ(readFile(victim), "precious\n");
  EXPECT_EQ(treeFile, temp2 / "treedata.vok");
  EXPECT_EQ(readFile(treeFile), kMark + tree.path() + "\n");
}

// Each variable fails for its own reason: a link to an existing file, a link to a missing one, and
// a value too long to use. With no candidate left, the path must stay as given.
TEST_F(TempFallbackTest, NothingUsableLeavesThePathAndSaysWriteAccessDenied) {
  std::string victim = data / "victim";
  writeFile(victim, "precious\n");
  fs::create_symlink(victim, temp1 / "treedata.vok");
  fs::create_symlink(data / "not-there",
                     temp2 / "treedata.vok");  // a dangling link must not be created through
  EnvVar temp("TEMP", temp1.path().c_str());
  EnvVar tmp("TMP", temp2.path().c_str());
  EnvVar tmpdir("TMPDIR", std::string(DD_MAXPATH, 'x').c_str());  // cannot fit the buffer: passed over
  std::string treeFile = unwritable;

  Printed run = scan(tree.path(), &treeFile);

  EXPECT_EQ(readFile(victim), "precious\n");
  EXPECT_FALSE(fs::exists(data / "not-there"));
  EXPECT_EQ(treeFile, unwritable) << "a refused file must not be read as the tree file afterwards";
  EXPECT_NE(
      run.err.find("Vok: error: Write access to tree-file denied.\nVok: Set TEMP environment variable if "
                   "this is a read-only disk.\n"),
      std::string::npos);
}

TEST_F(TempFallbackTest, FileOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file that belongs to someone else";
  std::string foreign = temp1 / "treedata.vok";
  writeFile(foreign, "theirs\n");
  // Write access is open to everybody, so the permission bits cannot be what causes the refusal:
  // the owner decides.
  chmod(foreign.c_str(), 0666);
  ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  EnvVar temp("TEMP", temp1.path().c_str());
  std::string treeFile = unwritable;
  Printed run = scan(tree.path(), &treeFile);
  EXPECT_EQ(readFile(foreign), "theirs\n");
  EXPECT_NE(run.err.find("Write access to tree-file denied."), std::string::npos);
}

TEST_F(ScanTest, PathTooLongForTheBufferSkipsThatSubtreeAndGoesOn) {
  // Two hundred bytes are within the host's limit for one name, so only the joined path grows too
  // long. Six segments and five slashes make 1205 bytes.
  std::string segment(200, 'd');
  std::string deep;
  for (int i = 0; i < 6; ++i) deep += (i ? "/" : "") + segment;  // past 1027 bytes below the root
  makeDirs(tree, {"a/" + deep, "b"});
  std::string treeFile = data / "t.vok";

  Printed run = scan(tree.path(), &treeFile);

  std::vector<std::string> lines = splitLines(readFile(treeFile).substr(kMark.size()));
  // One byte of the buffer belongs to the terminating zero, so the longest path that can be listed
  // has DD_MAXPATH - 1 bytes.
  auto tooLong = [](const std::string& p) { return p.size() > DD_MAXPATH - 1; };
  EXPECT_EQ(lines, referenceLines(tree.path(), tooLong));
  // The sibling must still be listed: the walk has to find its way back out of the deep branch and
  // carry on.
  EXPECT_NE(std::find(lines.begin(), lines.end(), tree / "b"), lines.end());
  // Where a path buffer holds fewer bytes than a name (the 16-bit edition's
  // 80), the name cannot even be queued: the directory holding it is named.
  const std::string where = DD_MAXPATH > 255 ? segment : tree / "a";
  EXPECT_NE(run.out.find("Vok: error: finddirs(): can't determine path in directory " + where +
                         "\nVok: path probably too long.\n"),
            std::string::npos)
      << run.out;
  if (DD_MAXPATH > 255) {
    EXPECT_NE(run.err.find("Vok: error: Unable to get current working directory: "), std::string::npos);
  }
}

TEST_F(ScanTest, NamesThatLookLikePathsDoNotLeadTheWalkAstray) {
  // "c:" would be the current directory and "up\.." the parent if taken as
  // paths: the walk would never end, or list what is not below the root.
  makeDirs(tree, {"c:/x", "up", "up\\..", "a/b", "a\\b"});
  std::string treeFile = data / "t.vok";

  scan(tree.path(), &treeFile);

  std::vector<std::string> lines = splitLines(readFile(treeFile).substr(kMark.size()));
  // Names with a backslash are left out of the expected lines, while "c:" stays in because it can
  // be reached as "./c:".
  auto unnameable = [](const std::string& p) { return p.find('\\') != std::string::npos; };
  EXPECT_EQ(lines, referenceLines(tree.path(), unnameable));
  EXPECT_NE(std::find(lines.begin(), lines.end(), tree / "c:/x"), lines.end());
}

// Turns the walk's reference road on for one scope.
struct ReferenceWalk {
  ReferenceWalk() { vok::scan::setReferencePath(true); }
  ~ReferenceWalk() { vok::scan::setReferencePath(false); }
};

TEST_F(ScanTest, HostListingGivesWhatTheDirectorySearchGives) {
  // The names probe where two ways of listing could differ: multi-byte characters, a 255-byte
  // name, a drive lookalike, a backslash, and a byte that is not valid UTF-8. The links and the
  // fifo added below are entries that neither way may list.
  makeDirs(tree, {"plain/a/b", ".hidden/x", "caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC", "emoji\xF0\x9F\x98\x80/z",
                  std::string(255, 'n') + "/deep", "odd/c:/inside", "odd/back\\slash", "odd/plainsub",
                  "odd/bad\xFF/below", "plain/.hid/den", "ex/cluded/below", "ex/kept"});
  for (const char* f : {"plain/file", "plain/a/file.txt", "odd/c:x", "ex/f"}) writeFile(tree / f, "x");
  fs::create_directory_symlink("..", tree / "plain/loop");
  fs::create_directory_symlink(tree / "plain", tree / "link-to-dir");
  fs::create_symlink(tree / "plain/file", tree / "link-to-file");
  fs::create_symlink(tree / "nowhere", tree / "dangling");
  mkfifo((tree / "plain/fifo").c_str(), 0600);
  // Root can enter a directory whatever its mode, so this case has meaning for an ordinary user
  // only.
  if (geteuid() != 0) {
    makeDirs(tree, {"locked/in"});
    chmod((tree / "locked").c_str(), 0);
  }
  Names excludes{(tree / "ex/cluded").c_str()};
  std::string treeFile = data / "t.vok";

  Printed fast = scan(tree.path(), &treeFile, 0, 0, excludes.set);
  // Both runs write to the same path so that their printed messages can be compared, which means
  // the first result has to be read before the second run replaces it.
  std::string got = readFile(treeFile);
  Printed reference;
  {
    ReferenceWalk on;
    reference = scan(tree.path(), &treeFile, 0, 0, excludes.set);
  }

  chmod((tree / "locked").c_str(), 0700);  // so that the directory can be removed

  EXPECT_EQ(got, readFile(treeFile));
  EXPECT_EQ(fast.out, reference.out);
  EXPECT_EQ(fast.err, reference.err);
  // These checks do not depend on the comparison, since both ways could share the same mistake and
  // still agree.
  EXPECT_NE(got.find(tree / "odd/c:/inside\n"), std::string::npos);
  EXPECT_NE(got.find(tree / "ex/kept\n"), std::string::npos);
  EXPECT_EQ(got.find(tree / "ex/cluded"), std::string::npos);
  EXPECT_EQ(got.find("loop"), std::string::npos);
}

// A directory whose entries fill many of the listing's blocks, in an order
// of names the host hashes as it likes, lists what the search lists.
TEST_F(ScanTest, HostListingOfAHugeDirectoryGivesWhatTheDirectorySearchGives) {
  std::vector<std::string> dirs;
  for (int i = 0; i < 3000; ++i) {
    // 7919 and 3000 have no common factor, so the numbers run through 0 to 2999 without repeating,
    // in scattered order: i = 1 gives 1919. The added letters vary the length of the names, so the
    // entries differ in size as well.
    std::string name = std::to_string(i * 7919 % 3000) + std::string(static_cast<size_t>(i % 24), 'n');
    if (i % 3 == 0) {
      writeFile(tree / ("f" + name), "x");
    } else {
      // Of the 2000 directories, the 200 with i % 10 == 1 get a child, given as one path that
      // makes both.
      dirs.push_back("big/" + name + (i % 10 == 1 ? "/below" : ""));
    }
  }
  makeDirs(tree, dirs);
  std::string treeFile = data / "t.vok";

  scan(tree.path(), &treeFile);
  std::string got = readFile(treeFile);
  {
    ReferenceWalk on;
    scan(tree.path(), &treeFile);
  }
  EXPECT_EQ(got, readFile(treeFile));
  const auto below = std::count_if(
      dirs.begin(), dirs.end(), [](const std::string& d) { return d.find("/below") != std::string::npos; });
  if (DD_MAXPATH > 255) {  // the 16-bit edition's paths hold fewer names
    // The 2 stands for the root and "big". With 2000 directories and 200 children that makes 2202
    // lines, so entries lost by both ways alike would still be noticed.
    EXPECT_EQ(splitLines(got.substr(kMark.size())).size(), 2 + dirs.size() + static_cast<size_t>(below));
  }
}

#if defined(VOK_UNICODE)
TEST_F(ScanTest, ServerWithoutSharesLeavesTheTreeFileUntouched) {
  vok::testing::NoHostShares noHostShares;  // "//srv" has none on any machine
  std::string treeFile = data / "t.vok";
  writeFile(treeFile, "keep\n");
  PathBuffer server("//srv"), t(treeFile);
  int home = 1;
  testing::internal::CaptureStdout();
  // With no shares found there is nothing to scan, so the tree file must not be opened for
  // writing, which would empty it.
  buildTreeFileFromShares(server.buf, t.buf, 0, &home, nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Vok: Searching for shared directories on server \\\\srv\n"
            "Vok: Found 0 shared directories on server \\\\srv\n");
  // The server name is rewritten in the caller's own buffer, with its slashes turned into
  // backslashes.
  EXPECT_STREQ(server.buf, "\\\\srv");
  EXPECT_EQ(readFile(treeFile), "keep\n");
}
#endif

}  // namespace
