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
#include <fstream>
#include <sstream>
#include <string>

#include "database/dbedit.h"
#include "editions/edition.h"

namespace fs = std::filesystem;

namespace {

// A tree file written by a Windows edition begins with the UTF-8 mark; a
// rewrite keeps a mark in the Unicode editions and writes none in the
// byte-text editions.
const std::string kMark = "\xEF\xBB\xBF";
const std::string kRewrittenMark = vok::edition::byteText ? "" : kMark;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string currentDir() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

size_t countOf(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// A directory of its own under /tmp, removed with everything in it.
struct TempDir {
  std::string path;
  TempDir() {
    char tmpl[] = "/tmp/vok-edit-XXXXXX";
    path = fs::canonical(mkdtemp(tmpl)).string();
  }
  ~TempDir() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
    }
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& rel) const { return path + "/" + rel; }
};

// A DD_MAXPATH buffer holding a text, as the callers pass paths.
struct PathBuffer {
  char buf[DD_MAXPATH];
  explicit PathBuffer(const std::string& s) {
    std::memset(buf, 0, sizeof buf);
    std::memcpy(buf, s.c_str(), s.size() + 1);
  }
};

struct Output {
  std::string out, err;
};

// Runs f with standard input reading the text and its output captured.
template <typename F>
Output run(F f, const std::string& input = "") {
  TempDir in;
  writeFile(in / "stdin", input);
  EXPECT_NE(std::freopen((in / "stdin").c_str(), "r", stdin), nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  f();
  Output o{testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
  std::freopen("/dev/null", "r", stdin);
  return o;
}

// Where the message of a failed directory operation begins: the console
// print (standard output) in the Windows editions, the one line on standard
// error in the DOS editions.
const std::string& failureHead(const Output& o) { return vok::edition::byteText ? o.err : o.out; }

class EditTest : public testing::Test {
 protected:
  std::string origin = currentDir();  // gone back to before the temporary directories go
  TempDir dir, data;
  std::string start = origin;
  std::string treeFile = data / "treedata.vok";
  int home = 1;
  void TearDown() override {
    EXPECT_EQ(currentDir(), start) << "the edit must put the current directory back";
    EXPECT_EQ(chdir(origin.c_str()), 0);
  }
  void enter(const std::string& d) {
    ASSERT_EQ(chdir(d.c_str()), 0);
    start = d;
  }
};

TEST_F(EditTest, AppendWithParentsAddsEachParentDownToTheFirstSlash) {
  fs::create_directories(dir / "a/b/c");
  enter(dir / "a/b/c");
  std::string file = data / "new.vok";
  Output o = run([&] { appendCwdToFile(file.c_str(), &home, 1); });
  // dir is /tmp/vok-edit-XXXXXX: every parent down to /tmp, not "/" itself
  std::string tmp = fs::path(dir.path).parent_path().string();
  ASSERT_EQ(tmp, "/tmp");
  std::string want, said;
  for (const std::string& p : {dir / "a/b/c", dir / "a/b", dir / "a", dir.path, tmp}) {
    want += p + "\n";
    said += "Vok: " + p + " added to file " + file + "\n";
  }
  EXPECT_EQ(readFile(file), want) << "an appended file gets no byte-order mark";
  EXPECT_EQ(o.out, said);
}

TEST_F(EditTest, AppendWithoutParentsAndAtTheRoot) {
  struct Case {
    const char* where;
    int parents;
    const char* want;
  } cases[] = {{"/", 1, "/\n"}, {"/", 0, "/\n"}};
  for (const auto& c : cases) {
    std::string file = data / "root.vok";
    std::remove(file.c_str());
    enter(c.where);
    run([&] { appendCwdToFile(file.c_str(), &home, c.parents); });
    EXPECT_EQ(readFile(file), c.want) << c.where << " parents " << c.parents;
  }
  enter(dir.path);
  std::string file = data / "one.vok";
  writeFile(file, "first\n");
  run([&] { appendCwdToFile(file.c_str(), &home, 0); });
  EXPECT_EQ(readFile(file), "first\n" + dir.path + "\n");
}

TEST_F(EditTest, AppendToAFileThatCannotBeOpenedAddsNothing) {
  enter(dir.path);
  Output o = run([&] { appendCwdToFile(data.path.c_str(), &home, 1); });
  EXPECT_NE(o.err.find("Vok: error: Unable to write file " + data.path + ": "), std::string::npos);
  EXPECT_EQ(o.out, "");
}

TEST_F(EditTest, AppendDirRecordsTheFullFormWhateverTheNameAndComesBack) {
  fs::create_directories(dir / "x/y");
  enter(dir.path);
  std::string relFile = "../" + fs::path(data.path).filename().string() + "/rel.vok";
  run([&] { appendDirToFile("x/./y/", relFile.c_str(), &home); });
  EXPECT_EQ(readFile(data / "rel.vok"), dir / "x/y" + "\n") << "the file is the one named from the start";

  Output o = run([&] { appendDirToFile("missing", relFile.c_str(), &home); });
  EXPECT_NE(failureHead(o).find("Vok: error: Unable to change to directory missing: "), std::string::npos);
  EXPECT_EQ(readFile(data / "rel.vok"), dir / "x/y" + "\n");
}

TEST_F(EditTest, MakeDirRecordsItAndAMissingParentRecordsNothing) {
  PathBuffer made(dir / "new");
  Output o = run([&] { EXPECT_EQ(createDirAndRecord(made.buf, treeFile.c_str(), &home), 0); });
  EXPECT_TRUE(fs::is_directory(dir / "new"));
  EXPECT_EQ(readFile(treeFile), dir / "new" + "\n");
  EXPECT_EQ(o.out, "Vok: " + dir / "new" + " added to file " + treeFile + "\n");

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
  std::string lines = dir / "gone" + "\n" + dir / "gone/sub" + "\n" + dir / "gonexx" + "\n" + dir / "full" +
                      "\n" + dir / "full/inner" + "\n";
  writeFile(treeFile, kMark + lines);

  PathBuffer gone(dir / "gone/");
  Output o = run([&] { removeDirChecked(gone.buf, treeFile.c_str(), 0, &home); });
  EXPECT_FALSE(fs::exists(dir / "gone"));
  EXPECT_EQ(o.out, "Vok: Removed directory " + dir / "gone" + "\n");
  EXPECT_EQ(readFile(treeFile),
            kRewrittenMark + dir / "gonexx" + "\n" + dir / "full" + "\n" + dir / "full/inner" + "\n");

  std::string before = readFile(treeFile);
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

TEST_F(EditTest, RelativeNameIsRemovedByItsFullForm) {
  fs::create_directories(dir / "rel");
  writeFile(treeFile, kMark + dir / "rel" + "\n" + dir / "other" + "\n");
  enter(dir.path);
  PathBuffer rel("rel");
  Output o = run([&] { removeDirChecked(rel.buf, treeFile.c_str(), 0, &home); });
  EXPECT_EQ(o.out, "Vok: Removed directory " + dir / "rel" + "\n");
  EXPECT_EQ(readFile(treeFile), kRewrittenMark + dir / "other" + "\n");
}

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
    fs::create_directories(dir / "t/a/b");
    writeFile(dir / "t/a/file", "x");
    writeFile(dir / "t/.dot", "x");
    writeFile(treeFile,
              kMark + dir / "t" + "\n" + dir / "t/a" + "\n" + dir / "t/a/b" + "\n" + dir / "u" + "\n");
    PathBuffer t(dir / "t");
    Output o = run([&] { removeDirChecked(t.buf, treeFile.c_str(), 1, &home); }, c.answers);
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
    fs::remove_all(dir / "t");
  }
}

TEST_F(EditTest, RecursiveRemovalRemovesLinksNotWhatTheyPointTo) {
  fs::create_directories(dir / "t/sub");
  fs::create_directories(dir / "outside/keep");
  writeFile(dir / "outside/keep/file", "x");
  fs::create_directory_symlink(dir / "outside", dir / "t/sub/link");
  fs::create_directory_symlink("..", dir / "t/sub/loop");
  PathBuffer t(dir / "t");
  run([&] { removeDirChecked(t.buf, treeFile.c_str(), 1, &home); }, "y\n");
  EXPECT_FALSE(fs::exists(dir / "t"));
  EXPECT_TRUE(fs::exists(dir / "outside/keep/file"));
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
  Output o = run([&] { removeDirChecked(t.buf, treeFile.c_str(), 1, &home); }, "y\n");
  EXPECT_EQ(readFile(dir / "victim"), "precious");
  EXPECT_FALSE(fs::exists(dir / "t/c:"));
  EXPECT_TRUE(fs::exists(dir / "t/..\\victim"));
  EXPECT_NE(o.err.find("Vok: error: Unable to remove file ..\\victim: "), std::string::npos);
  EXPECT_EQ(readFile(treeFile), kMark + dir / "t" + "\n") << "the directory is still there, so is its line";
}

TEST_F(EditTest, FileThatCannotBeDeletedKeepsItsDirectoryAndLines) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: a read-only directory does not stop root";
  fs::create_directories(dir / "t/ro");
  fs::create_directories(dir / "t/rw/x");
  writeFile(dir / "t/ro/stuck", "x");
  chmod((dir / "t/ro").c_str(), 0555);
  writeFile(treeFile, kMark + dir / "t" + "\n" + dir / "t/ro" + "\n" + dir / "t/rw" + "\n");
  PathBuffer t(dir / "t");
  Output o = run([&] { removeDirChecked(t.buf, treeFile.c_str(), 1, &home); }, "y\n");
  EXPECT_NE(o.err.find("Vok: error: Unable to remove file stuck: Permission denied\n"), std::string::npos);
  EXPECT_NE(failureHead(o).find("Vok: error: Unable to remove directory " + dir / "t" + ": "),
            std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "t/ro/stuck"));
  EXPECT_FALSE(fs::exists(dir / "t/rw")) << "the rest goes on";
  EXPECT_EQ(countOf(readFile(treeFile), "\n"), 3u);
}

TEST_F(EditTest, EraseLeavesTheDirectoryItselfAndEndsInItsParent) {
  fs::create_directories(dir / "t/a/b/c");
  writeFile(dir / "t/a/b/c/f", "x");
  writeFile(dir / "t/top", "x");
  enter(dir.path);
  start = dir.path;
  EXPECT_EQ(eraseDirContents("t"), 0);
  EXPECT_EQ(currentDir(), dir.path);
  EXPECT_TRUE(fs::is_directory(dir / "t"));
  EXPECT_TRUE(fs::is_empty(dir / "t"));
  EXPECT_EQ(eraseDirContents(nullptr), 0);
  Output o = run([&] { EXPECT_NE(eraseDirContents("missing"), 0); });
  EXPECT_EQ(currentDir(), dir.path);
}

}  // namespace
