// Program paths on the host: the one drive, C:, is the host's root, and a
// server path names the folder of a mounted share where the platform knows
// servers.
#include <sys/stat.h>

#include "platform/platform.h"

// Drops a "c:" or "C:" prefix; "c:" alone is the current directory.
const char* hostPathOf(const char* path) {
  if (path == nullptr) return nullptr;
  if (const char* share = hostPathOfServerPath(path)) return share;
  if ((path[0] == 'c' || path[0] == 'C') && path[1] == ':') return path[2] != '\0' ? path + 2 : ".";
  return path;
}

// Looks at the name itself, without following a link it may be.
int isSymbolicLink(const char* path) {
  struct stat st;
  if (path == nullptr || lstat(hostPathOf(path), &st) != 0) return 0;
  return S_ISLNK(st.st_mode) ? 1 : 0;
}
