// Benchmark driver for the disk scan: one buildTreeFile of ROOT into
// TREEFILE (a new file, nothing excluded, home flag 1), as -S ROOT does.
// bench/scan_bench.sh times it against find over the same tree.
#include <cstdio>
#include <cstring>

#include "database/scan.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::strlen(argv[1]) >= DD_MAXPATH || std::strlen(argv[2]) >= DD_MAXPATH) {
    std::fprintf(stderr, "usage: scan_bench_driver ROOT TREEFILE\n");
    return 2;
  }
  char root[DD_MAXPATH];
  char treeFile[DD_MAXPATH];
  std::strcpy(root, argv[1]);
  std::strcpy(treeFile, argv[2]);
  int homeFlag = 1;
  nameset excludes = namesetNew();
  buildTreeFile(root, treeFile, 0, 0, &homeFlag, excludes);
  namesetRelease(excludes, 1);
  return 0;
}
