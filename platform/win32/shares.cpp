// The share listing of the Windows editions: the server's resources are
// walked through the network provider interface and every disk share found
// is collected as //server/share, for the scan to walk each one.
#include "platform/win32/shares.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/i18n.h"
#include "platform/platform.h"
#include "platform/shares.h"

namespace {

constexpr DWORD kLevelBufferSize = 32000;
constexpr DWORD kAsManyAsFit = 0xFFFFFFFF;
constexpr DWORD kErrorTextSize = 2048;

// The result buffer of one level of the walk; it lives while the levels below run.
struct LevelBuffer {
  void* bytes;
  LevelBuffer() : bytes(std::malloc(kLevelBufferSize)) {
    if (bytes == nullptr) allocFailed("enumNetShares");
  }
  ~LevelBuffer() { std::free(bytes); }
  LevelBuffer(const LevelBuffer&) = delete;
  LevelBuffer& operator=(const LevelBuffer&) = delete;
};

// Prints a share and appends it to list in normal form.
void takeShare(const char* remoteName, nameset list) {
  std::printf("Vok: %s\n", remoteName);
  char work[DD_MAXPATH];
  std::strncpy(work, remoteName, DD_MAXPATH - 1);
  work[DD_MAXPATH - 1] = '\0';
  vok_fixpath(work, DD_MAXPATH);
  addToNamesetArray(textNew(work), list);
}

// Handles the records of one batch in order: shares first, then the walk
// into each container.
void takeBatch(NETRESOURCEA* records, DWORD count, nameset list, int depth) {
  for (DWORD i = 0; i < count; ++i) {
    NETRESOURCEA& r = records[i];
    if (r.dwDisplayType == RESOURCEDISPLAYTYPE_SHARE && r.lpRemoteName != nullptr)
      takeShare(r.lpRemoteName, list);
    if ((r.dwUsage & RESOURCEUSAGE_CONTAINER) == 0) continue;
    if (depth + 1 < kMaxShareDepth) {
      enumNetShares(&r, list, depth + 1);
    } else {
      std::printf(_("Vok: %s: containers nested more than %d levels deep are not listed.\n"),
                  r.lpRemoteName != nullptr ? r.lpRemoteName : "", kMaxShareDepth);
    }
  }
}

}  // namespace

// Lists the server's disk shares into list and reports how many it holds.
void scanServerShares(char* server, nameset list) {
  if (server == nullptr || list == nullptr) return;
  if (isServerPath(server)) {
    server[0] = '\\';
    server[1] = '\\';
    std::printf(_("Vok: Searching for shared directories on server %s\n"), server);
    NETRESOURCEA start{RESOURCE_GLOBALNET,
                       RESOURCETYPE_ANY,
                       RESOURCEDISPLAYTYPE_SERVER,
                       RESOURCEUSAGE_CONTAINER,
                       nullptr,
                       server,
                       nullptr,
                       nullptr};
    enumNetShares(&start, list);
  }
  std::printf(_("Vok: Found %lu shared directories on server %s\n"),
              static_cast<unsigned long>(namesetCount(list)), server);
}

// Walks one level of the provider's resources below resource.
void enumNetShares(NETRESOURCEA* resource, nameset list, int depth) {
  HANDLE handle = nullptr;
  DWORD opened = WNetOpenEnumA(RESOURCE_GLOBALNET, RESOURCETYPE_DISK, 0, resource, &handle);
  if (opened == ERROR_ACCESS_DENIED) {
    std::printf("%s", _("Vok: access denied.\n"));
    return;
  }
  if (opened != NO_ERROR) {
    if (GetLastError() == ERROR_EXTENDED_ERROR) printNetError();
    return;
  }
  LevelBuffer buffer;
  DWORD result = NO_ERROR;
  for (;;) {
    DWORD count = kAsManyAsFit;
    DWORD size = kLevelBufferSize;
    std::memset(buffer.bytes, 0, kLevelBufferSize);
    result = WNetEnumResourceA(handle, &count, buffer.bytes, &size);
    if (result != NO_ERROR) break;
    takeBatch(static_cast<NETRESOURCEA*>(buffer.bytes), count, list, depth);
  }
  if (result != ERROR_NO_MORE_ITEMS && GetLastError() == ERROR_EXTENDED_ERROR) printNetError();
  WNetCloseEnum(handle);
}

// Prints the provider's extended error with its code, text and provider name.
void printNetError() {
  DWORD code = 0;
  char errorText[kErrorTextSize] = "";
  char providerName[kErrorTextSize] = "";
  if (WNetGetLastErrorA(&code, errorText, sizeof errorText, providerName, sizeof providerName) != NO_ERROR)
    return;
  std::printf(_("Vok: Error %lu (\"%s\") reported by \"%s\".\n"), static_cast<unsigned long>(code), errorText,
              providerName);
}
