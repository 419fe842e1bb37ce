// Program paths on the host: the one drive, C:, is the host's root, and a
// server path names the folder of a mounted share where the platform knows
// servers.
#include <sys/stat.h>

#include "platform/platform.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Drops a "c:" or "C:" prefix; "c:" alone is the current directory. Any
// other drive does not exist here: its paths become "", which every open,
// stat, mkdir and rename refuses (ENOENT), so that "e:/stack.vok" is never
// taken for a folder "e:" in whatever directory the run is in.
const char* hostPathOf(const char* path) {
  if (path == nullptr) return nullptr;
  if (const char* share = hostPathOfServerPath(path)) return share;
  if (isAsciiLetter(path[0]) && path[1] == ':') {
    if (path[0] != 'c' && path[0] != 'C') return "";
    return path[2] != '\0' ? path + 2 : ".";
  }
  return path;
}

// Looks at the name itself, without following a link it may be.
int isSymbolicLink(const char* path) {
  struct stat st;
  if (path == nullptr || lstat(hostPathOf(path), &st) != 0) return 0;
  return S_ISLNK(st.st_mode) ? 1 : 0;
}
