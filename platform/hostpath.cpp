// Program paths on the host: the one drive, C:, is the host's root.
#include "platform/platform.h"

#include <sys/stat.h>

// Drops a "c:" or "C:" prefix; "c:" alone is the current directory.
const char* hostPathOf(const char* path) {
  if (path == nullptr) return nullptr;
  if ((path[0] == 'c' || path[0] == 'C') && path[1] == ':') return path[2] != '\0' ? path + 2 : ".";
  return path;
}

// Looks at the name itself, without following a link it may be.
int isSymbolicLink(const char* path) {
  struct stat st;
  if (path == nullptr || lstat(hostPathOf(path), &st) != 0) return 0;
  return S_ISLNK(st.st_mode) ? 1 : 0;
}
