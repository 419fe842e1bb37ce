// For the Windows editions' tests: a mount table and a user-mount folder of
// the test's own, both empty, in place of the machine's, so that a server
// path ("//srv/share") names no share on any machine, whatever it has
// mounted. The machine's own come back when it goes.
#pragma once
#include <filesystem>

#include "platform/win32/shim/mounts.h"
#include "support/testing.h"

namespace vok::testing {

class NoHostShares {
 public:
  NoHostShares() {
    writeFile(dir_ / "mountinfo", "");
    std::filesystem::create_directory(dir_ / "gvfs");
    win32shim::useNetMounts((dir_ / "mountinfo").c_str(), (dir_ / "gvfs").c_str());
  }
  ~NoHostShares() { win32shim::useNetMounts(nullptr, nullptr); }
  NoHostShares(const NoHostShares&) = delete;
  NoHostShares& operator=(const NoHostShares&) = delete;

 private:
  TempDir dir_{"vok-noshares"};
};

}  // namespace vok::testing
