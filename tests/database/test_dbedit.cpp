// The database edits on real directories in a temporary directory: adding
// the current directory and its parents, recording a named or a new
// directory, and plain and recursive removal with the y/n question read from
// standard input, including removals that fail and names that must not be
// taken for paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "config/edition.h"
#include "database/dbedit.h"
#include "database/disk_testing.h"
#include "support/testing.h"

namespace fs = std::filesystem;

namespace {

using disktest::cwd;
using disktest::PathBuffer;
using vok::testing::capturePrinted;
using vok::testing::Printed;
using vok::testing::readFile;
using vok::testing::TempDir;
using vok::testing::writeFile;

// A tree file written by a Windows edition begins with the UTF-8 mark; a
// rewrite keeps a mark in the Unicode editions and writes none in the
// byte-text editions.
const std::string kMark = "\xEF\xBB\xBF";
const std::string kRewrittenMark = vok::edition::byteText ? "" : kMark;

// Moves on by one character after a hit, not by the needle's length, so overlapping hits count
// too: "aa" is found twice in "aaa". For a newline the count is the number of ended lines.
size_t countOf(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// Standard input reads the text for one scope, then nothing.
class StdinReading {
 public:
  // The member file_ is constructed before this body runs, so its directory is there to write
  // into. The text is written before stdin is reopened on it, so reading starts at its first byte
  // and meets the end of the file after its last.
  explicit StdinReading(const std::string& input) {
    writeFile(file_ / "stdin", input);
    EXPECT_NE(std::freopen((file_ / "stdin").c_str(), "r", stdin), nullptr);
  }
  // The body runs before file_ is destroyed, so stdin has left the file by the time its directory
  // goes. Later reads meet the end of input at once instead of waiting for a terminal.
  ~StdinReading() { EXPECT_NE(std::freopen("/dev/null", "r", stdin), nullptr); }
  // The process has one stdin: the destructor of a copy would switch it to /dev/null while the
  // other object still needed its text.
  StdinReading(const StdinReading&) = delete;
  StdinReading& operator=(const StdinReading&) = delete;

 private:
  TempDir file_{"vok-edit"};
};

// Runs f with standard input reading the text and its output captured.
template <typename F>
Printed run(F f, const std::string& input = "") {
  // Destroyed after the return value is made, so f has this input for its whole run. With the
  // default empty input, a question meets the end of input at once.
  StdinReading in(input);
  return capturePrinted(f);
}

// Where the message of a failed directory operation begins: the console
// print (standard output) in the Windows editions, the one line on standard
// error in the DOS editions.
template <typename Printout>
const std::string& failureHead(const Printout& o) {
  // The result refers into o, so o must live for as long as the result is used.
  return vok::edition::byteText ? o.err : o.out;
}

// The directories being edited live in dir and the tree file in data, so a removal under dir
// cannot take the tree file along. The TearDown of the base fails a test that ends in a current
// directory other than the last one entered.
class EditTest : public disktest::CwdCheckedTest {
 protected:
  TempDir dir{"vok-edit"}, data{"vok-edit"};
  // Has to stay below data: members are initialised in the order of their declaration, and this
  // one reads data.
  std::string treeFile = data / "treedata.vok";
  int home = 1;
};

TEST_F(EditTest, AppendWithParentsAddsEachParentDownToTheFirstSlash) {
  fs::create_directories(dir / "a/b/c");
  enter(dir / "a/b/c");
  std::string file = data / "new.vok";
  Printed o = run([&] { appendCwdToFile(file.c_str(), &home, 1); });
  // dir is /tmp/vok-edit-XXXXXX: every parent down to /tmp, not "/" itself
  std::string tmp = fs::path(dir.path()).parent_path().string();
  // The list below ends at tmp, so it is complete only if tmp lies directly under the root. With a
  // deeper temporary directory the further parents would be absent from it, hence the stop here.
  ASSERT_EQ(tmp, "/tmp");
  std::string want, said;
  // Deepest first, the order in which the lines must stand in the file and the messages must be
  // printed.
  for (const std::string& p : {dir / "a/b/c", dir / "a/b", dir / "a", dir.path(), tmp}) {
    want += p + "\n";
    said += "Vok: " + p + " added to file " + file + "\n";
  }
  EXPECT_EQ(readFile(file), want) << "an appended file gets no byte-order mark";
  EXPECT_EQ(o.out, said);
}

// The root has no parent to add, so both values of the flag must give the single line "/". The
// last part appends to a file that already has a line, which must stay in front.
TEST_F(EditTest, AppendWithoutParentsAndAtTheRoot) {
  struct Case {
    const char* where;
    int parents;
    const char* want;
  } cases[] = {{"/", 1, "/\n"}, {"/", 0, "/\n"}};
  for (const auto& c : cases) {
    std::string file = data / "root.vok";
    // Both cases use the same file, and appending would otherwise leave the line of the first case
    // in front of the second.
    std::remove(file.c_str());
    enter(c.where);
    run([&] { appendCwdToFile(file.c_str(), &home, c.parents); });
    EXPECT_EQ(readFile(file), c.want) << c.where << " parents " << c.parents;
  }
  enter(dir.path());
  std::string file = data / "one.vok";
  writeFile(file, "first\n");
  run([&] { appendCwdToFile(file.c_str(), &home, 0); });
  EXPECT_EQ(readFile(file), "first\n" + dir.path() + "\n");
}

// The path given as the file is that of a directory, which cannot be opened for writing. The empty
// standard output shows that no "added" message is printed for a line that was not written.
TEST_F(EditTest, AppendToAFileThatCannotBeOpenedAddsNothing) {
  enter(dir.path());
  Printed o = run([&] { appendCwdToFile(data.path().c_str(), &home, 1); });
  EXPECT_NE(o.err.find("Vok: error: Unable to write file " + data.path() + ": "), std::string::npos);
  EXPECT_EQ(o.out, "");
}

TEST_F(EditTest, AppendDirRecordsTheFullFormWhateverTheNameAndComesBack) {
  fs::create_directories(dir / "x/y");
  enter(dir.path());
  // The two temporary directories are siblings, so this relative name reaches data from dir.
  // Resolved from x/y instead, it would point into dir/x, where no such directory exists; the file
  // must therefore be found as seen from the starting directory.
  std::string relFile = "../" + fs::path(data.path()).filename().string() + "/rel.vok";
  // The "./" and the trailing slash must be gone from the recorded line, which is the absolute
  // path of x/y.
  run([&] { appendDirToFile("x/./y/", relFile.c_str(), &home); });
  EXPECT_EQ(readFile(data / "rel.vok"), dir / "x/y" + "\n") << "the file is the one named from the start";

  // A directory that cannot be entered must add no line, so the file still holds just the one from
  // the first call.
  Printed o = run([&] { appendDirToFile("missing", relFile.c_str(), &home); });
  EXPECT_NE(failureHead(o).find("Vok: error: Unable to change to directory missing: "), std::string::npos);
  EXPECT_EQ(readFile(data / "rel.vok"), dir / "x/y" + "\n");
}

TEST_F(EditTest, MakeDirRecordsItAndAMissingParentRecordsNothing) {
  PathBuffer made(dir / "new");
  // The result is 0 on success and something else on failure, as the second call shows.
  Printed o = run([&] { EXPECT_EQ(createDirAndRecord(made.buf, treeFile.c_str(), &home), 0); });
  EXPECT_TRUE(fs::is_directory(dir / "new"));
  EXPECT_EQ(readFile(treeFile), dir / "new" + "\n");
  EXPECT_EQ(o.out, "Vok: " + dir / "new" + " added to file " + treeFile + "\n");

  // Two levels are missing here. The parent "no" must not be created on the way, and the tree file
  // must keep its single line.
  PathBuffer orphan(dir / "no/such");
  o = run([&] { EXPECT_NE(createDirAndRecord(orphan.buf, treeFile.c_str(), &home), 0); });
  EXPECT_FALSE(fs::exists(dir / "no"));
  EXPECT_NE(failureHead(o).find("Vok: error: Unable to create directory " + dir / "no/such" + ": "),
            std::string::npos);
  EXPECT_EQ(readFile(treeFile), dir / "new" + "\n");
}

TEST_F(EditTest, PlainRemovalDropsTheSubtreeLinesOnlyWhenTheDirectoryWentAway) {
  fs::create_directories(dir / "gone");
  fs::create_directories(dir / "full/inner");
  // The line for gone/sub goes with gone although no such directory exists on disk: lines are
  // matched by path. The one for gonexx merely begins with the same letters and must stay, so a
  // match has to end at a slash or at the end of the line.
  std::string lines = dir / "gone" + "\n" + dir / "gone/sub" + "\n" + dir / "gonexx" + "\n" + dir / "full" +
                      "\n" + dir / "full/inner" + "\n";
  writeFile(treeFile, kMark + lines);

  // The trailing slash must not hinder the match with the stored line, and the message shows the
  // name without it.
  PathBuffer gone(dir / "gone/");
  Printed o = run([&] { removeDirChecked(gone.buf, treeFile.c_str(), 0, &home); });
  EXPECT_FALSE(fs::exists(dir / "gone"));
  EXPECT_EQ(o.out, "Vok: Removed directory " + dir / "gone" + "\n");
  EXPECT_EQ(readFile(treeFile),
            kRewrittenMark + dir / "gonexx" + "\n" + dir / "full" + "\n" + dir / "full/inner" + "\n");

  // Taken after the first rewrite, which may have dropped the mark. Comparing with this copy asks
  // for an untouched file in every edition.
  std::string before = readFile(treeFile);
  // The directory still holds inner, so a plain removal must fail and keep the lines of both.
  PathBuffer full(dir / "full");
  o = run([&] { removeDirChecked(full.buf, treeFile.c_str(), 0, &home); });
  EXPECT_TRUE(fs::exists(dir / "full/inner"));
  EXPECT_NE(failureHead(o).find("Vok: error: Unable to remove directory " + dir / "full" + ": "),
            std::string::npos);
  EXPECT_EQ(readFile(treeFile), before);

  writeFile(dir / "file", "x");
  PathBuffer file(dir / "file");
  o = run([&] { removeDirChecked(file.buf, treeFile.c_str(), 0, &home); });
  EXPECT_EQ(o.out, "Vok: " + dir / "file" + " is not a directory.\n");
  EXPECT_TRUE(fs::exists(dir / "file"));
}

// The tree file holds absolute paths, so the bare name "rel" can match its line only after it has
// been expanded from the current directory. The message shows the expanded form as well.
TEST_F(EditTest, RelativeNameIsRemovedByItsFullForm) {
  fs::create_directories(dir / "rel");
  writeFile(treeFile, kMark + dir / "rel" + "\n" + dir / "other" + "\n");
  enter(dir.path());
  PathBuffer rel("rel");
  Printed o = run([&] { removeDirChecked(rel.buf, treeFile.c_str(), 0, &home); });
  EXPECT_EQ(o.out, "Vok: Removed directory " + dir / "rel" + "\n");
  EXPECT_EQ(readFile(treeFile), kRewrittenMark + dir / "other" + "\n");
}

// The first letter of a line decides, in either case; a line starting with anything else, or an
// empty one, brings the question again. The end of input counts as no. So "\n\n" asks three times:
// two empty lines, then the end of input. "maybe\nn\n" asks twice, which shows that the rest of a
// rejected line is not read as further answers.
TEST_F(EditTest, RecursiveRemovalAsksUntilYesOrNo) {
  const std::string prompt = "  Are you sure? y/n :";
  struct Case {
    const char* answers;
    bool removed;
    int questions;
  } cases[] = {
      {"y\n", true, 1},   {"Yes please\n", true, 1}, {"n\n", false, 1}, {"No\n", false, 1},
      {"\ny\n", true, 2}, {"maybe\nn\n", false, 2},  {"", false, 1},    {"\n\n", false, 3},
      {"y", true, 1},     {"x\nY\n", true, 2},
  };
  for (const auto& c : cases) {
    // Built anew for each case, since a yes removes it all. The file with the leading dot must be
    // found and deleted too, or t could not be removed.
    fs::create_directories(dir / "t/a/b");
    writeFile(dir / "t/a/file", "x");
    writeFile(dir / "t/.dot", "x");
    // No directory u exists on disk, yet its line must survive: just the lines of t and what lies
    // below it are dropped.
    writeFile(treeFile,
              kMark + dir / "t" + "\n" + dir / "t/a" + "\n" + dir / "t/a/b" + "\n" + dir / "u" + "\n");
    PathBuffer t(dir / "t");
    Printed o = run([&] { removeDirChecked(t.buf, treeFile.c_str(), 1, &home); }, c.answers);
    SCOPED_TRACE(testing::Message() << "answers \"" << c.answers << "\"");
    EXPECT_EQ(countOf(o.out, "Vok: Recursively remove " + dir / "t" + prompt),
              static_cast<size_t>(c.questions));
    EXPECT_EQ(fs::exists(dir / "t"), !c.removed);
    EXPECT_EQ(o.out.find("Removed directory"), std::string::npos)
        << "the recursive road prints no Removed line";
    if (c.removed) {
      EXPECT_EQ(readFile(treeFile), kRewrittenMark + dir / "u" + "\n");
      EXPECT_EQ(o.err, "");
    } else {
      EXPECT_TRUE(fs::exists(dir / "t/a/file"));
      EXPECT_EQ(countOf(readFile(treeFile), "\n"), 4u);
    }
    // Clears what a "no" has left, so the next case starts afresh. After a "yes" the path is
    // missing, which remove_all does not treat as an error.
    fs::remove_all(dir / "t");
  }
}

TEST_F(EditTest, RecursiveRemovalRemovesLinksNotWhatTheyPointTo) {
  fs::create_directories(dir / "t/sub");
  fs::create_directories(dir / "outside/keep");
  writeFile(dir / "outside/keep/file", "x");
  fs::create_directory_symlink(dir / "outside", dir / "t/sub/link");
  // The target is relative to t/sub, so the link leads back to t. A removal that followed links
  // would go round in circles here and would empty outside through the other link.
  fs::create_directory_symlink("..", dir / "t/sub/loop");
  PathBuffer t(dir / "t");
  run([&] { removeDirChecked(t.buf, treeFile.c_str(), 1, &home); }, "y\n");
  EXPECT_FALSE(fs::exists(dir / "t"));
  EXPECT_TRUE(fs::exists(dir / "outside/keep/file"));
}

// Removing goes by the path read back after entering, which for a named link
// is the directory it points to: a link named for removal is refused.
TEST_F(EditTest, ALinkNamedForRemovalIsRefusedAndItsTargetKept) {
  fs::create_directories(dir / "target/inside");
  fs::create_directory_symlink(dir / "target", dir / "link");
  writeFile(treeFile, kMark + dir / "target" + "\n");
  // The answer "y" is on offer in both modes, but the output must be the refusal alone: the link
  // is turned down before any question is asked.
  for (int recursive : {0, 1}) {
    PathBuffer link(dir / "link");
    Printed o = run([&] { removeDirChecked(link.buf, treeFile.c_str(), recursive, &home); }, "y\n");
    EXPECT_EQ(o.out, "Vok: " + dir / "link" + " is a symbolic link, not a directory: not removed.\n");
    EXPECT_TRUE(fs::exists(dir / "target/inside"));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    // Compared with kMark, not kRewrittenMark: a refused removal must not rewrite the file, so the
    // mark stays in every edition.
    EXPECT_EQ(readFile(treeFile), kMark + dir / "target" + "\n");
  }
}

TEST_F(EditTest, NamesThatLookLikePathsAreNotTakenForPaths) {
  // Taken as paths, "..\victim" would delete a file outside the tree and "c:"
  // would be the directory itself, erased over and over.
  fs::create_directories(dir / "t/c:/deep");
  writeFile(dir / "victim", "precious");
  writeFile(dir / "t/..\\victim", "bait");
  writeFile(dir / "t/c:/deep/f", "x");
  writeFile(treeFile, kMark + dir / "t" + "\n");
  PathBuffer t(dir / "t");
  Printed o = run([&] { removeDirChecked(t.buf, treeFile.c_str(), 1, &home); }, "y\n");
  EXPECT_EQ(readFile(dir / "victim"), "precious");
  EXPECT_FALSE(fs::exists(dir / "t/c:"));
  EXPECT_TRUE(fs::exists(dir / "t/..\\victim"));
  // The 16-bit edition's find record leaves out an entry it cannot examine
  // (a name with a backslash); the directory holding it then stays, said.
  const std::string reported = vok::edition::sixteenBit ? "Vok: error: Unable to remove directory "
                                                        : "Vok: error: Unable to remove file ..\\victim: ";
  EXPECT_NE(o.err.find(reported), std::string::npos) << o.err;
  EXPECT_EQ(readFile(treeFile), kMark + dir / "t" + "\n") << "the directory is still there, so is its line";
}

// A file in a directory the user may not write, and a directory the user
// may enter but not read: both stay, with the directories that hold them.
TEST_F(EditTest, WhatCannotBeDeletedKeepsItsDirectoriesAndLines) {
  fs::create_directories(dir / "t/ro");
  fs::create_directories(dir / "t/rw/x");
  fs::create_directories(dir / "t/unreadable");
  writeFile(dir / "t/ro/stuck", "x");
  writeFile(dir / "t/unreadable/unseen", "x");
  // Mode 0555 allows listing and entering but no change of entries, so stuck cannot be deleted.
  // Mode 0300 allows entering and changing but no listing, so unseen cannot be found.
  ASSERT_EQ(chmod((dir / "t/ro").c_str(), 0555), 0);
  ASSERT_EQ(chmod((dir / "t/unreadable").c_str(), 0300), 0);
  std::string lines = kMark + dir / "t" + "\n" + dir / "t/ro" + "\n" + dir / "t/rw" + "\n";
  std::string tree = dir / "treedata.vok";  // the removal below may write only under dir
  writeFile(tree, lines);
  writeFile(dir / "answer", "y\n");
  std::string root = dir.path();
  std::optional<dostest::Output> o = disktest::runUnprivileged(root, [&] {
    // Leaving early produces none of the expected messages, so a failed setup shows up in the
    // checks below.
    if (chdir(root.c_str()) != 0 || std::freopen((root + "/answer").c_str(), "r", stdin) == nullptr) return;
    PathBuffer t(root + "/t");
    int homeFlag = 1;
    removeDirChecked(t.buf, tree.c_str(), 1, &homeFlag);
  });
  if (!o) GTEST_SKIP() << "running as root and cannot become an ordinary user: permissions are not enforced";
  EXPECT_NE(o->err.find("Vok: error: Unable to remove file stuck: Permission denied\n"), std::string::npos)
      << o->err;
  EXPECT_NE(failureHead(*o).find("Vok: error: Unable to remove directory " + dir / "t" + ": "),
            std::string::npos);
  // The directory named by the caller is reported by its full path, entries below it by their bare
  // names, as with stuck above.
  EXPECT_NE(failureHead(*o).find("Vok: error: Unable to remove directory unreadable: "), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "t/ro/stuck"));
  EXPECT_TRUE(fs::exists(dir / "t/unreadable/unseen"));
  EXPECT_FALSE(fs::exists(dir / "t/rw")) << "the rest goes on";
  EXPECT_EQ(countOf(readFile(tree), "\n"), 3u);
  EXPECT_EQ(readFile(tree), lines) << "the directory is still there, so are its lines";
}

// A relative name is used so that the parent of t is also the starting directory; both the
// successful and the failed call must end there. NULL is accepted and gives 0, while a missing
// directory gives a nonzero result.
TEST_F(EditTest, EraseLeavesTheDirectoryItselfAndEndsInItsParent) {
  fs::create_directories(dir / "t/a/b/c");
  writeFile(dir / "t/a/b/c/f", "x");
  writeFile(dir / "t/top", "x");
  enter(dir.path());
  EXPECT_EQ(eraseDirContents("t"), 0);
  EXPECT_EQ(cwd(), dir.path());
  EXPECT_TRUE(fs::is_directory(dir / "t"));
  EXPECT_TRUE(fs::is_empty(dir / "t"));
  EXPECT_EQ(eraseDirContents(nullptr), 0);
  Printed o = run([&] { EXPECT_NE(eraseDirContents("missing"), 0); });
  EXPECT_EQ(cwd(), dir.path());
}

}  // namespace
