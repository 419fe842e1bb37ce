// The directory stack: the ring, its moves, its file and the choice from it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "database/stack.h"
#include "support/testing.h"

namespace {

using vok::testing::readFile;
using vok::testing::TempDir;
using vok::testing::writeFile;
using Slots = std::vector<std::string>;

class StackTest : public ::testing::Test {
 protected:
  void SetUp() override { file_ = dir_ / "sub/stack.vok"; }
  void TearDown() override { VokStackRelease(stack_, 1); }
  // Replaces the stack record by a new one of the given size.
  void fresh(int maxsize) {
    VokStackRelease(stack_, 1);
    stack_ = VokStackNew(maxsize);
  }
  // A stack of the given slots, newest and current slot as given.
  void filled(int maxsize, const Slots& slots, int lastadded, int current) {
    fresh(maxsize);
    for (const std::string& s : slots) addToVokStackDir(textNew(s.c_str()), stack_);
    VokStackSetLastadded(lastadded, stack_);
    VokStackSetCurrent(current, stack_);
  }
  Slots slots() const {
    Slots out;
    for (unsigned i = 0; i < VokStackCount(stack_); ++i) out.push_back(VokStackAt(i, stack_));
    return out;
  }
  void writeStackFile(const std::string& content) {
    mkdir((dir_ / "sub").c_str(), 0755);
    writeFile(file_, content);
  }
  // stackLoad of the given path; what it wrote on standard error.
  std::string load(const std::string& path) {
    testing::internal::CaptureStderr();
    stackLoad(stack_, path.c_str());
    return testing::internal::GetCapturedStderr();
  }
  // stackSave to the given path in a child process, as the unprivileged user
  // when asked (root passes every permission test); the child's standard
  // error. limitBytes > 0 limits the size of the files the child writes, as a
  // full disk would. Sets skipped when the user cannot be changed.
  std::string saveInChild(const std::string& path, bool unprivileged, rlim_t limitBytes, bool& skipped) {
    const std::string errPath = errDir_ / "err";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      if (std::freopen(errPath.c_str(), "w", stderr) == nullptr) _exit(76);
      if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
      if (limitBytes > 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(75);
      }
      stackSave(stack_, path.c_str());
      std::fflush(nullptr);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    skipped = WIFEXITED(status) && WEXITSTATUS(status) == 77;
    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || skipped)) << status;
    return readFile(errPath);
  }
  TempDir dir_{"vok-stack"};
  TempDir errDir_{"vok-stack-err"};
  std::string file_;
  VokStack stack_ = nullptr;
};

TEST_F(StackTest, RingOverwritesOldestAndFileRoundTrips) {
  fresh(3);
  EXPECT_EQ(load(file_), "");  // a missing file is normal: an empty stack, silently
  EXPECT_EQ(VokStackLastadded(stack_), -1);
  EXPECT_EQ(VokStackCurrent(stack_), -1);
  for (const char* d : {"/p", "/q", "/r", "/s"}) stackRecordDir(stack_, d);
  EXPECT_EQ(slots(), (Slots{"/s", "/q", "/r"}));
  EXPECT_EQ(VokStackLastadded(stack_), 0);
  EXPECT_EQ(VokStackCurrent(stack_), 0);

  stackSave(stack_, file_.c_str());  // also makes the missing parent directory
  EXPECT_EQ(readFile(file_), "0 0\n/s\n/q\n/r\n");

  fresh(3);
  stackLoad(stack_, file_.c_str());
  EXPECT_EQ(slots(), (Slots{"/s", "/q", "/r"}));
  EXPECT_EQ(VokStackLastadded(stack_), 0);
  EXPECT_EQ(VokStackCurrent(stack_), 0);
}

TEST_F(StackTest, MovesWrapAroundTheRing) {
  fresh(3);  // never loaded: the first directory still goes to slot 0
  for (const char* d : {"/p", "/q", "/r", "/s"}) stackRecordDir(stack_, d);
  EXPECT_EQ(slots(), (Slots{"/s", "/q", "/r"}));
  EXPECT_STREQ(stackGoBack(stack_, 1), "/r");
  EXPECT_STREQ(stackGoBack(stack_, 1), "/q");
  EXPECT_STREQ(stackGoForward(stack_, 2), "/s");
  EXPECT_STREQ(stackGoBack(stack_, 4), "/r");  // 4 mod 3 is one step
  EXPECT_STREQ(stackGoBack(stack_, 0), "/r");
  EXPECT_STREQ(stackGoBack(stack_, -1), "/s");  // never leaves the ring
  EXPECT_EQ(VokStackCurrent(stack_), 0);
  EXPECT_STREQ(stackGoForward(stack_, 5), "/r");  // 5 mod 3 is two steps
  EXPECT_STREQ(stackGoForward(stack_, 1), "/s");  // past the last slot to the first
  EXPECT_EQ(VokStackLastadded(stack_), 0);        // moving records nothing
  EXPECT_EQ(slots(), (Slots{"/s", "/q", "/r"}));
}

TEST_F(StackTest, RecordingFillsTheSlotAfterTheNewest) {
  // A loaded, not yet full ring: the next slot, even one that is in use.
  filled(10, {"/a", "/b", "/c"}, 0, 2);
  stackRecordDir(stack_, "/new");
  EXPECT_EQ(slots(), (Slots{"/a", "/new", "/c"}));
  EXPECT_EQ(VokStackLastadded(stack_), 1);
  EXPECT_EQ(VokStackCurrent(stack_), 1);
  stackRecordDir(stack_, nullptr);  // no directory: nothing changes
  EXPECT_EQ(slots(), (Slots{"/a", "/new", "/c"}));
  EXPECT_EQ(VokStackLastadded(stack_), 1);
  stackSave(stack_, file_.c_str());
  EXPECT_EQ(readFile(file_), "1 1\n/a\n/new\n/c\n");
  // After an empty load the first directory goes to slot 0.
  fresh(10);
  load(dir_ / "missing");
  stackRecordDir(stack_, "/first");
  EXPECT_EQ(slots(), (Slots{"/first"}));
  EXPECT_EQ(VokStackLastadded(stack_), 0);
}

TEST_F(StackTest, UnusableStackGivesNoTarget) {
  fresh(10);
  load(file_);
  EXPECT_EQ(stackGoBack(stack_, 1), nullptr);
  EXPECT_EQ(stackGoForward(stack_, 1), nullptr);
  EXPECT_EQ(stackGoBack(nullptr, 1), nullptr);
  EXPECT_EQ(stackGoForward(nullptr, 1), nullptr);
  filled(2, {"/a", "/b", "/c"}, 0, 0);  // more directories than slots
  EXPECT_EQ(stackGoBack(stack_, 1), nullptr);
  EXPECT_EQ(stackGoForward(stack_, 1), nullptr);
  EXPECT_EQ(VokStackCurrent(stack_), 0);
}

struct LoadCase {
  const char* name;
  int maxsize;
  std::string content;  // owned: a case may hold a NUL byte
  Slots slots;
  int lastadded, current;
  bool parseError;
};

TEST_F(StackTest, LoadTable) {
  const LoadCase cases[] = {
      {"numbers beyond the slots become 0", 10, "7 9\n/a\n/b\n", {"/a", "/b"}, 0, 0, false},
      {"negative numbers become 0", 10, "-3 -1\n/a\n/b\n", {"/a", "/b"}, 0, 0, false},
      // Fault guarded: read as ints, numbers beyond them wrapped into slot
      // numbers (4294967297 into 1, and in 16 bits 65537 into 1).
      {"numbers beyond int become 0, not wrapped",
       10,
       "4294967297 -4294967295\n/a\n/b\n",
       {"/a", "/b"},
       0,
       0,
       false},
      {"numbers beyond 16 bits become 0", 10, "65537 65537\n/a\n/b\n", {"/a", "/b"}, 0, 0, false},
      {"a word instead of numbers", 10, "x y\n/a\n", {}, -1, -1, true},
      {"one number only", 10, "5\n/a\n", {}, -1, -1, true},
      {"empty file", 10, "", {}, -1, -1, true},
      {"more lines than maxsize", 2, "1 1\n/a\n/b\n/c\n", {"/a", "/b"}, 1, 1, false},
      {"CR LF, empty lines skipped", 10, "1 0\r\n/a\r\n\r\n/b\r\n", {"/a", "/b"}, 1, 0, false},
      {"last line without its line end", 10, "1 1\n/a\n/b", {"/a", "/b"}, 1, 1, false},
      {"numbers but no directories", 10, "0 0\n", {}, -1, -1, false},
      {"rest of the first line is a directory", 10, "0 0 /first\n/b\n", {" /first", "/b"}, 0, 0, false},
      {"a UTF-8 mark in front",
       10,
       "\xEF\xBB\xBF"
       "1 0\n/a\n/b\n",
       {"/a", "/b"},
       1,
       0,
       false},
      {"garbage bytes", 10, std::string("\x01\xff\x00zz", 5), {}, -1, -1, true},
      // Fault found by fuzzing: a line that is empty up to its NUL made an
      // empty slot, a target of no directory, which the next save wrote as an
      // empty line and the next load dropped, moving every later slot.
      {"a line empty up to its NUL is skipped",
       10,
       std::string("1 1\n/a\n\0/x\n/b\n", 14),
       {"/a", "/b"},
       1,
       1,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeStackFile(c.content);
    fresh(c.maxsize);
    const std::string err = load(file_);
    EXPECT_EQ(slots(), c.slots);
    EXPECT_EQ(VokStackLastadded(stack_), c.lastadded);
    EXPECT_EQ(VokStackCurrent(stack_), c.current);
    EXPECT_EQ(err, c.parseError ? "Vok: Error parsing stack\n" : "");
  }
}

TEST_F(StackTest, UnreadableFileLoadsAnEmptyStackSilently) {
  mkdir((dir_ / "adir").c_str(), 0755);
  for (const std::string& path : {dir_ / "missing", dir_ / "adir"}) {
    SCOPED_TRACE(path);
    fresh(10);
    EXPECT_EQ(load(path), "");
    EXPECT_EQ(VokStackCount(stack_), 0u);
    EXPECT_EQ(VokStackLastadded(stack_), -1);
    EXPECT_EQ(VokStackCurrent(stack_), -1);
  }
}

TEST_F(StackTest, ZeroMaxsizeNeitherLoadsNorSaves) {
  for (int maxsize : {0, -1}) {
    SCOPED_TRACE(maxsize);
    writeStackFile("0 0\n/a\n");
    fresh(maxsize);
    EXPECT_EQ(load(file_), "");
    EXPECT_EQ(VokStackCount(stack_), 0u);
    EXPECT_EQ(VokStackLastadded(stack_), -1);
    EXPECT_EQ(VokStackCurrent(stack_), -1);
    stackRecordDir(stack_, "/new");
    stackSave(stack_, file_.c_str());
    EXPECT_EQ(readFile(file_), "0 0\n/a\n");
  }
}

// Two runs at once read the stack at their start and write it at their end:
// the later one wrote its stale copy over the other's record. Its save now
// puts its own record (or its move) onto what the file holds by then.
TEST_F(StackTest, ASaveKeepsWhatAnotherRunWroteMeanwhile) {
  writeStackFile("0 0\n/a\n");
  fresh(10);
  load(file_);
  writeFile(file_, "1 1\n/a\n/other\n");  // another run recorded /other
  stackRecordDir(stack_, "/mine");
  stackSave(stack_, file_.c_str());
  EXPECT_EQ("2 2\n/a\n/other\n/mine\n", readFile(file_));
  EXPECT_EQ(slots(), (Slots{"/a", "/other", "/mine"}));

  // a move keeps the directory it went to current, where that one now is
  writeFile(file_, "0 0\n/x\n/a\n/other\n/mine\n");
  text target = stackGoBack(stack_, 1);  // from /mine to /other
  ASSERT_STREQ("/other", target);
  stackSave(stack_, file_.c_str());
  EXPECT_EQ("0 2\n/x\n/a\n/other\n/mine\n", readFile(file_));
  EXPECT_STREQ("/other", target) << "a text handed out before the save stays valid";
}

TEST_F(StackTest, SaveWritesAtMostMaxsizeSlots) {
  filled(2, {"/a", "/b", "/c"}, 1, 0);
  stackSave(stack_, file_.c_str());
  EXPECT_EQ(readFile(file_), "1 0\n/a\n/b\n");
}

TEST_F(StackTest, SaveThroughALinkKeepsTheLink) {
  filled(10, {"/a"}, 0, 0);
  writeStackFile("0 0\n/old\n");
  const std::string link = dir_ / "link.vok";
  ASSERT_EQ(symlink(file_.c_str(), link.c_str()), 0);
  stackSave(stack_, link.c_str());
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile(file_), "0 0\n/a\n");
}

// A save whose bytes are already the file's (the second save of a stack
// move, a run that changed nothing) leaves the file itself in place, while
// one that differs in any byte, or in length, replaces it.
TEST_F(StackTest, SaveOfTheBytesOnDiskLeavesTheFileInPlace) {
  struct Case {
    const char* name;
    std::string onDisk;
    bool kept;
  } cases[] = {
      {"the same bytes", "1 0\n/a\n/b\n", true},
      {"another current slot", "1 1\n/a\n/b\n", false},
      {"a carriage return", "1 0\r\n/a\n/b\n", false},
      {"a line more", "1 0\n/a\n/b\n/c\n", false},
      {"a line less", "1 0\n/a\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeStackFile(c.onDisk);
    struct stat before;
    ASSERT_EQ(stat(file_.c_str(), &before), 0);
    filled(10, {"/a", "/b"}, 1, 0);
    stackSave(stack_, file_.c_str());
    struct stat after;
    ASSERT_EQ(stat(file_.c_str(), &after), 0);
    EXPECT_EQ(readFile(file_), "1 0\n/a\n/b\n");
    EXPECT_EQ(after.st_ino == before.st_ino, c.kept);
  }
}

// A stack file that cannot be written is reported with the system's reason,
// and the file of the earlier runs stays as it was.
TEST_F(StackTest, UnwritableFileIsReportedAndKept) {
  const std::string old = "0 0\n/old\n";
  const std::string blocked = dir_ / "file";
  writeFile(blocked, "x");  // a regular file where a directory should be
  mkdir((dir_ / "adir").c_str(), 0755);
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  } cases[] = {
      {"parent is a regular file", blocked + "/stack.vok", "Not a directory"},
      {"the stack file is a directory", dir_ / "adir", "Is a directory"},
  };
  filled(10, {"/a"}, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    stackSave(stack_, c.path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Vok: error: Unable to write file " + c.path + ": " + c.reason + "\n"),
              std::string::npos)
        << err;
  }
  EXPECT_EQ(readFile(blocked), "x");

  // A write that fails half way (beyond the file-size limit, as on a full disk).
  writeStackFile(old);
  filled(10, Slots(10, "/" + std::string(1000, 'd')), 9, 9);
  bool skipped = false;
  EXPECT_EQ(saveInChild(file_, false, 4096, skipped),
            "Vok: error: Unable to write file " + file_ + ": File too large\n");
  EXPECT_EQ(readFile(file_), old);
}

// The permission bits count as for an open for writing: a read-only stack
// file is not replaced, and a writable one in a directory that takes no new
// file is rewritten in place.
TEST_F(StackTest, PermissionsOfTheFileAndItsDirectory) {
  struct Case {
    const char* name;
    mode_t dirMode, fileMode;
    std::string content, err;
  } cases[] = {
      {"read-only file", 0777, 0444, "0 0\n/old\n",
       "Vok: error: Unable to write file %: Permission denied\n"},
      {"read-only directory, writable file", 0555, 0666, "0 0\n/a\n", ""},
      {"read-only directory, read-only file", 0555, 0444, "0 0\n/old\n",
       "Vok: error: Unable to write file %: Permission denied\n"},
  };
  filled(10, {"/a"}, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("vok-stack-perm");
    const std::string path = dir / "stack.vok";
    writeFile(path, "0 0\n/old\n");
    chmod(path.c_str(), c.fileMode);
    chmod(dir.path().c_str(), c.dirMode);
    bool skipped = false;
    const std::string err = saveInChild(path, true, 0, skipped);
    if (skipped) GTEST_SKIP() << "cannot run as an unprivileged user";
    std::string want = c.err;
    if (const auto at = want.find('%'); at != std::string::npos) want.replace(at, 1, path);
    EXPECT_EQ(err, want);
    EXPECT_EQ(readFile(path), c.content);
  }
}

// The choice from the stack: the numbered list on standard output when asked
// for, or when the screen cannot be used (no terminal here).
TEST_F(StackTest, ChooseOnStandardOutputOrInsteadOfTheScreen) {
  struct Case {
    const char* name;
    int stdoutMode;
    const char* input;
    int result, current;
    const char* out;
    bool screenMessage;
  } cases[] = {
      {"numbered list", 1, "2\n", 1, 1,
       " 1 /a\n 2 /b\n 3 /c *\n\nPlease choose one (<Enter> to abort): ", false},
      {"dump", 3, "2\n", -1, 2, "/a\n/b\n/c *\n", false},
      {"no terminal for the screen", 0, "1\n", 0, 0,
       " 1 /a\n 2 /b\n 3 /c *\n\nPlease choose one (<Enter> to abort): ", true},
      {"nothing chosen", 1, "\n", -1, 2,
       " 1 /a\n 2 /b\n 3 /c *\n\nPlease choose one (<Enter> to abort): ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    filled(10, {"/a", "/b", "/c"}, 2, 2);
    const std::string in = dir_ / "stdin";
    writeFile(in, c.input);
    ASSERT_NE(std::freopen(in.c_str(), "r", stdin), nullptr);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(stackChoose(stack_, 0, c.stdoutMode), c.result);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(VokStackCurrent(stack_), c.current);
    EXPECT_EQ(!err.empty(), c.screenMessage) << err;
  }
}

}  // namespace
