// The tests that tell server names and share roots apart, in the Windows
// editions (DOS has no server paths), and the host folder a server path names.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/win32/shim/mounts.h"

// 1 for "//name": two leading separators of either kind and no further one.
int isServerPath(const char* s) {
  if (s == nullptr || std::strlen(s) <= 2 || !isSlash(s[0]) || !isSlash(s[1])) return 0;
  return std::strpbrk(s + 2, "/\\") == nullptr ? 1 : 0;
}

// 1 for "//server/share": two leading separators of either kind, then exactly
// one '/' (a backslash after the leading pair is part of a name).
int isSharePath(const char* s) {
  if (s == nullptr || std::strlen(s) <= 2 || !isSlash(s[0]) || !isSlash(s[1])) return 0;
  const char* slash = std::strchr(s + 2, '/');
  return (slash != nullptr && std::strchr(slash + 1, '/') == nullptr) ? 1 : 0;
}

namespace {
std::string serverPathHost;  // the last answer of hostPathOfServerPath
}

// Maps through the table of mounted shares; "" for a server path no mount holds.
const char* hostPathOfServerPath(const char* path) {
  if (path == nullptr || !isSlash(path[0]) || !isSlash(path[1])) return nullptr;
  std::string netPath = path;
  std::replace(netPath.begin(), netPath.end(), '\\', '/');
  if (!win32shim::hostPathOfNetPath(netPath, serverPathHost)) serverPathHost.clear();
  return serverPathHost.c_str();
}
