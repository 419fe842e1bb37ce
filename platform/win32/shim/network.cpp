// The network provider of the Win32 layer over the host's mounted shares:
// enumerations of a server's shares and the provider's extended error.
#include "platform/win32/shim/network.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/shim/mounts.h"

namespace {

// Each record's lpProvider points straight at this constant, so it takes no room in the caller's
// buffer and stays valid after the enumeration is closed.
constexpr const char* kProviderName = "Host network mounts";
constexpr DWORD kAsManyAsFit = 0xFFFFFFFF;

// One resource an enumeration gives.
struct Resource {
  DWORD displayType;
  DWORD usage;
  std::string remoteName;
};

struct Enumeration {
  std::vector<Resource> resources;
  // Index of the first resource not yet returned. It moves only when a read succeeds, so a read
  // that failed for lack of room can be repeated.
  size_t next = 0;
};

// Owns the open enumerations. A handle is only a key here and is never dereferenced, so an unknown
// or closed one is simply not found.
std::map<HANDLE, std::unique_ptr<Enumeration>> enumerations;
uintptr_t nextHandle = 0x4E00;

// The provider's last extended error.
struct ExtendedError {
  DWORD code = NO_ERROR;
  std::string text;
} extendedError;

// Called with NO_ERROR too, so a successful call also resets the last error.
DWORD failWith(DWORD code) {
  SetLastError(code);
  return code;
}

// Fails with the extended error of an errno from the host.
DWORD failWithHostError(int err) {
  // Kept apart from the last error, which says only ERROR_EXTENDED_ERROR. Later successful calls
  // leave it in place.
  extendedError.code = win32ErrorFromErrno(err);
  extendedError.text = std::strerror(err);
  return failWith(ERROR_EXTENDED_ERROR);
}

// The server and share of a remote name \\server or \\server\share (either
// separator); false for any other form.
bool splitRemoteName(const char* remote, std::string& server, std::string& share) {
  if (remote == nullptr) return false;
  std::string name = remote;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.size() < 3 || name.compare(0, 2, "//") != 0) return false;
  size_t cut = name.find('/', 2);
  server = name.substr(2, cut == std::string::npos ? std::string::npos : cut - 2);
  share = cut == std::string::npos ? "" : name.substr(cut + 1);
  return !server.empty() && share.find('/') == std::string::npos &&
         (cut == std::string::npos || !share.empty());
}

// The shares below a server, as resources.
DWORD serverResources(const std::string& server, DWORD type, std::vector<Resource>& out) {
  std::vector<win32shim::NetShare> shares = win32shim::netSharesOf(server);
  if (shares.empty()) return ERROR_BAD_NETPATH;
  // Tested after the look-up, so an unknown server still fails. A known one opens as an empty
  // enumeration, because the shares are disks only.
  if (type == RESOURCETYPE_PRINT) return NO_ERROR;
  for (const win32shim::NetShare& s : shares) {
    // The backslash name and the container bit let a caller pass the returned record back to
    // WNetOpenEnumA to open the share itself.
    out.push_back(Resource{RESOURCEDISPLAYTYPE_SHARE, RESOURCEUSAGE_CONNECTABLE | RESOURCEUSAGE_CONTAINER,
                           "\\\\" + s.server + "\\" + s.share});
  }
  return NO_ERROR;
}

// A share as a container: it holds nothing, once the user may read it.
DWORD shareResources(const std::string& server, const std::string& share) {
  std::string host;
  // With nothing after the share, only a mount of the share's root matches. A share mounted just
  // at an inner folder ends here.
  if (!win32shim::hostPathOfNetPath("//" + server + "/" + share, host)) return ERROR_BAD_NETPATH;
  // AT_EACCESS checks the effective user, not the real one. Listing the folder needs read
  // permission and entering it needs search permission.
  if (faccessat(AT_FDCWD, host.c_str(), R_OK | X_OK, AT_EACCESS) == 0) return NO_ERROR;
  return errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_BAD_NETPATH;
}

// The room one record takes with its texts.
size_t recordSize(const Resource& r) { return sizeof(NETRESOURCEA) + r.remoteName.size() + 1; }

}  // namespace

DWORD WNetOpenEnumA(DWORD dwScope, DWORD dwType, DWORD, LPNETRESOURCEA lpNetResource, LPHANDLE lphEnum) {
  if (lphEnum == nullptr) return failWith(ERROR_INVALID_ADDRESS);
  if (dwScope != RESOURCE_GLOBALNET || lpNetResource == nullptr) return failWith(ERROR_NOT_SUPPORTED);
  if ((lpNetResource->dwUsage & RESOURCEUSAGE_CONTAINER) == 0) return failWith(ERROR_NOT_CONTAINER);
  std::string server;
  std::string share;
  if (!splitRemoteName(lpNetResource->lpRemoteName, server, share)) return failWith(ERROR_BAD_NETPATH);
  // Must precede the look-ups: after a failed read a server could look as if it had no shares, and
  // the host's reason would be lost.
  if (int err = win32shim::netMountsError()) return failWithHostError(err);
  auto enumeration = std::make_unique<Enumeration>();
  DWORD code =
      share.empty() ? serverResources(server, dwType, enumeration->resources) : shareResources(server, share);
  if (code != NO_ERROR) return failWith(code);
  // The handle is made only after the resources were gathered, so a failed open leaves no entry
  // behind and *lphEnum untouched.
  HANDLE handle = reinterpret_cast<HANDLE>(nextHandle++);
  enumerations[handle] = std::move(enumeration);
  *lphEnum = handle;
  return failWith(NO_ERROR);
}

DWORD WNetEnumResourceA(HANDLE hEnum, LPDWORD lpcCount, LPVOID lpBuffer, LPDWORD lpBufferSize) {
  auto it = enumerations.find(hEnum);
  if (it == enumerations.end()) return failWith(ERROR_INVALID_HANDLE);
  if (lpcCount == nullptr || lpBufferSize == nullptr || lpBuffer == nullptr)
    return failWith(ERROR_INVALID_ADDRESS);
  Enumeration& e = *it->second;
  if (e.next >= e.resources.size()) {
    *lpcCount = 0;
    return failWith(ERROR_NO_MORE_ITEMS);
  }
  // As many records as fit, with their texts after them.
  size_t count = 0;
  size_t room = 0;
  DWORD wanted = *lpcCount == 0 ? kAsManyAsFit : *lpcCount;
  // If the struct takes 48 bytes, \\nas\media needs 48 + 11 + 1 = 60, so a 130-byte buffer gets
  // two records.
  while (e.next + count < e.resources.size() && count < wanted &&
         room + recordSize(e.resources[e.next + count]) <= *lpBufferSize) {
    room += recordSize(e.resources[e.next + count]);
    ++count;
  }
  if (count == 0) {
    *lpBufferSize = static_cast<DWORD>(recordSize(e.resources[e.next]));
    *lpcCount = 0;
    return failWith(ERROR_MORE_DATA);
  }
  auto* records = static_cast<NETRESOURCEA*>(lpBuffer);
  // The texts start where the last record ends, so count must be final before anything is written.
  char* texts = reinterpret_cast<char*>(records + count);
  for (size_t i = 0; i < count; ++i) {
    const Resource& r = e.resources[e.next + i];
    std::memcpy(texts, r.remoteName.c_str(), r.remoteName.size() + 1);
    records[i] = NETRESOURCEA{RESOURCE_GLOBALNET,
                              RESOURCETYPE_DISK,
                              r.displayType,
                              r.usage,
                              nullptr,
                              texts,
                              nullptr,
                              const_cast<char*>(kProviderName)};
    texts += r.remoteName.size() + 1;
  }
  e.next += count;
  *lpcCount = static_cast<DWORD>(count);
  return failWith(NO_ERROR);
}

DWORD WNetCloseEnum(HANDLE hEnum) {
  // Erasing frees the enumeration. Records already read stay usable, since their names were copied
  // into the caller's buffer.
  if (enumerations.erase(hEnum) == 0) return failWith(ERROR_INVALID_HANDLE);
  return failWith(NO_ERROR);
}

DWORD WNetGetLastErrorA(LPDWORD lpError, LPSTR lpErrorBuf, DWORD nErrorBufSize, LPSTR lpNameBuf,
                        DWORD nNameBufSize) {
  // Zero sizes are refused because put computes size - 1, which would wrap around. This call
  // leaves the last error alone.
  if (lpError == nullptr || lpErrorBuf == nullptr || lpNameBuf == nullptr || nErrorBufSize == 0 ||
      nNameBufSize == 0)
    return ERROR_INVALID_ADDRESS;
  *lpError = extendedError.code;
  auto put = [](const std::string& text, LPSTR buf, DWORD size) {
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
  };
  put(extendedError.text, lpErrorBuf, nErrorBufSize);
  put(kProviderName, lpNameBuf, nNameBufSize);
  return NO_ERROR;
}
