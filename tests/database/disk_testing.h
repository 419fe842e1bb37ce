// Helpers of the tests of the disk scan and the database edits, which run
// in the Windows edition and, over the DOS walks, in the bash edition: path
// buffers as the callers pass them, a fixture that checks where the current
// directory was left, and running code where permissions are enforced.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "config/edition.h"
#include "platform/dos_test_support.h"

namespace disktest {

using dostest::cwd;
using dostest::runUnprivileged;

// A DD_MAXPATH buffer holding a text, as the callers pass paths.
struct PathBuffer {
  char buf[DD_MAXPATH];
  explicit PathBuffer(const std::string& s) {
    std::memset(buf, 0, sizeof buf);
    s.copy(buf, sizeof buf - 1);
  }
};

// Checks at the end that the code under test left the current directory in
// start, then goes back to where the test began (before the temporary
// directories of the derived fixture are removed).
class CwdCheckedTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(cwd(), start) << "the current directory must be put back";
    EXPECT_EQ(chdir(origin.c_str()), 0);
  }
  // Makes d the current directory, and the one the test must end in.
  void enter(const std::string& d) {
    ASSERT_EQ(chdir(d.c_str()), 0);
    start = d;
  }

  std::string origin = cwd();
  std::string start = origin;
};

}  // namespace disktest
