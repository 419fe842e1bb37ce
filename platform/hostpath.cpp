// Program paths on the host: the one drive, C:, is the host's root.
#include "platform/platform.h"

// Drops a "c:" or "C:" prefix; "c:" alone is the current directory.
const char* hostPathOf(const char* path) {
  if (path == nullptr) return nullptr;
  if ((path[0] == 'c' || path[0] == 'C') && path[1] == ':') return path[2] != '\0' ? path + 2 : ".";
  return path;
}
