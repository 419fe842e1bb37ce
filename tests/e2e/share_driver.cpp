// The command-prompt program over a fixture network: the Win32 layer's
// provider reads the mount table named by VOK_TEST_MOUNTINFO and the user
// mounts in the folder named by VOK_TEST_USERMOUNTS instead of the host's.
#include <cstdlib>

#include "database/run.h"
#include "platform/win32/shim/mounts.h"

int main(int argc, char** argv) {
  win32shim::useNetMounts(std::getenv("VOK_TEST_MOUNTINFO"), std::getenv("VOK_TEST_USERMOUNTS"));
  return vokMain(argc, argv);
}
