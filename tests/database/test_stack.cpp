// The directory stack: the ring, its moves and its file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "database/stack.h"

namespace {

class StackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vok-stack-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    file_ = dir_ + "/sub/stack.vok";
  }
  void TearDown() override {
    VokStackRelease(stack_, 1);
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  // Replaces the stack record by a new one of the given size.
  void fresh(int maxsize) {
    VokStackRelease(stack_, 1);
    stack_ = VokStackNew(maxsize);
  }
  std::vector<std::string> slots() const {
    std::vector<std::string> out;
    for (unsigned i = 0; i < VokStackCount(stack_); ++i) out.push_back(VokStackAt(i, stack_));
    return out;
  }
  std::string fileText() const {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void writeFile(const std::string& content) {
    ASSERT_EQ(system(("mkdir -p '" + dir_ + "/sub'").c_str()), 0);
    std::ofstream(file_) << content;
  }
  std::string dir_, file_;
  VokStack stack_ = nullptr;
};

TEST_F(StackTest, RingOverwritesOldestAndFileRoundTrips) {
  fresh(3);
  stackLoad(stack_, file_.c_str());  // missing file: empty stack
  EXPECT_EQ(VokStackLastadded(stack_), -1);
  for (const char* d : {"/p", "/q", "/r", "/s"}) stackRecordDir(stack_, d);
  EXPECT_EQ(slots(), (std::vector<std::string>{"/s", "/q", "/r"}));
  EXPECT_EQ(VokStackLastadded(stack_), 0);
  EXPECT_EQ(VokStackCurrent(stack_), 0);

  stackSave(stack_, file_.c_str());  // also makes the missing parent directory
  EXPECT_EQ(fileText(), "0 0\n/s\n/q\n/r\n");

  fresh(3);
  stackLoad(stack_, file_.c_str());
  EXPECT_EQ(slots(), (std::vector<std::string>{"/s", "/q", "/r"}));
  EXPECT_EQ(VokStackLastadded(stack_), 0);
  EXPECT_EQ(VokStackCurrent(stack_), 0);
}

TEST_F(StackTest, MovesWrapAroundTheRing) {
  fresh(3);  // never loaded: the first directory still goes to slot 0
  for (const char* d : {"/p", "/q", "/r", "/s"}) stackRecordDir(stack_, d);
  EXPECT_EQ(slots(), (std::vector<std::string>{"/s", "/q", "/r"}));
  EXPECT_STREQ(stackGoBack(stack_, 1), "/r");
  EXPECT_STREQ(stackGoBack(stack_, 1), "/q");
  EXPECT_STREQ(stackGoForward(stack_, 2), "/s");
  EXPECT_STREQ(stackGoBack(stack_, 4), "/r");  // 4 mod 3 is one step
  EXPECT_STREQ(stackGoBack(stack_, 0), "/r");
  EXPECT_STREQ(stackGoBack(stack_, -1), "/s");  // never leaves the ring
  EXPECT_EQ(VokStackCurrent(stack_), 0);
}

TEST_F(StackTest, EmptyStackGivesNoTarget) {
  fresh(10);
  stackLoad(stack_, file_.c_str());
  EXPECT_EQ(stackGoBack(stack_, 1), nullptr);
  EXPECT_EQ(stackGoForward(stack_, 1), nullptr);
  EXPECT_EQ(stackGoBack(nullptr, 1), nullptr);
}

struct LoadCase {
  const char* name;
  int maxsize;
  std::string content;  // owned: a case may hold a NUL byte
  std::vector<std::string> slots;
  int lastadded, current;
  bool parseError;
};

TEST_F(StackTest, LoadTable) {
  const LoadCase cases[] = {
      {"numbers beyond the slots become 0", 10, "7 9\n/a\n/b\n", {"/a", "/b"}, 0, 0, false},
      {"a word instead of numbers", 10, "x y\n/a\n", {}, -1, -1, true},
      {"more lines than maxsize", 2, "1 1\n/a\n/b\n/c\n", {"/a", "/b"}, 1, 1, false},
      {"CR LF, empty lines skipped", 10, "1 0\r\n/a\r\n\r\n/b\r\n", {"/a", "/b"}, 1, 0, false},
      {"numbers but no directories", 10, "0 0\n", {}, -1, -1, false},
      {"rest of the first line is a directory", 10, "0 0 /first\n/b\n", {" /first", "/b"}, 0, 0, false},
      {"garbage bytes", 10, std::string("\x01\xff\x00zz", 5), {}, -1, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(c.content);
    fresh(c.maxsize);
    testing::internal::CaptureStderr();
    stackLoad(stack_, file_.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(slots(), c.slots);
    EXPECT_EQ(VokStackLastadded(stack_), c.lastadded);
    EXPECT_EQ(VokStackCurrent(stack_), c.current);
    EXPECT_EQ(err, c.parseError ? "Vok: Error parsing stack\n" : "");
  }
}

TEST_F(StackTest, ZeroMaxsizeNeitherLoadsNorSaves) {
  writeFile("0 0\n/a\n");
  fresh(0);
  stackLoad(stack_, file_.c_str());
  EXPECT_EQ(VokStackCount(stack_), 0u);
  EXPECT_EQ(VokStackLastadded(stack_), -1);
  stackRecordDir(stack_, "/new");
  stackSave(stack_, file_.c_str());
  EXPECT_EQ(fileText(), "0 0\n/a\n");
}

TEST_F(StackTest, UnwritableFileIsReportedAndKept) {
  fresh(10);
  stackRecordDir(stack_, "/a");
  const std::string blocked = dir_ + "/file";
  std::ofstream(blocked) << "x";
  const std::string path = blocked + "/stack.vok";  // parent is a regular file
  testing::internal::CaptureStderr();
  stackSave(stack_, path.c_str());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Vok: error: Unable to write file " + path + ": "), std::string::npos) << err;
}

}  // namespace
