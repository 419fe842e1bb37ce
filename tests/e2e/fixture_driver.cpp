// A Windows edition's program over a fixture machine: the Win32 layer's
// network provider reads the mount table named by VOK_TEST_MOUNTINFO and the
// user mounts in the folder named by VOK_TEST_USERMOUNTS instead of the
// host's, and VOK_TEST_CONSOLE_CP, when set, is the console's output code
// page (as a program that ran SetConsoleOutputCP before would leave it).
#include <cstdlib>

#include "database/run.h"
#include "platform/win32/shim/mounts.h"
#include "platform/win32/shim/nls.h"

int main(int argc, char** argv) {
  win32shim::useNetMounts(std::getenv("VOK_TEST_MOUNTINFO"), std::getenv("VOK_TEST_USERMOUNTS"));
  if (const char* page = std::getenv("VOK_TEST_CONSOLE_CP")) {
    if (!SetConsoleOutputCP(static_cast<UINT>(std::atoi(page)))) return 99;
  }
  return vokMain(argc, argv);
}
