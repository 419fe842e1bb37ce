// Test driver of the two DOS editions that change directory themselves. On
// DOS the current drive and directory outlive the program; on this host they
// end with the process. The driver calls the edition's entry point as the
// program would run, and when the process ends, on whatever way out
// (including the exit of an error end), writes where the run left it.
//
//   dos_driver REPORT-FILE [ARGUMENT...]
//
// REPORT-FILE (an absolute path) gets two lines: the current directory as
// the platform reads it, and the current drive ("C:"). The exit status and
// the standard streams are the program's own.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/run.h"
#include "platform/filesys.h"

namespace {

std::string reportFile;

// Writes the directory and the drive the run has left current.
void reportWhereTheRunEnded() {
  char here[4096];
  const char* dir = currentDirReported(here, sizeof here);
  FILE* report = std::fopen(reportFile.c_str(), "w");
  if (report == nullptr) return;
  std::fprintf(report, "%s\n%c:\n", dir != nullptr ? dir : "", static_cast<char>('A' + currentDriveIndex()));
  std::fclose(report);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] != '/') {
    std::fprintf(stderr, "usage: %s /REPORT-FILE [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  reportFile = argv[1];
  std::atexit(reportWhereTheRunEnded);
  // the program's own argument vector: its name, then the arguments
  argv[1] = argv[0];
  std::exit(vokMain(argc - 1, argv + 1));
}
