// The DOS current-drive services and the C library's directory and file
// calls over POSIX, in the host model dos.h describes.
#include "platform/dos32/shim/dos.h"

#include <unistd.h>

#include <cerrno>

namespace {

constexpr unsigned kDriveC = 3;
constexpr unsigned kLogicalDrives = 3;  // A, B and C

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

void dosGetDrive(unsigned* drive) {
  if (drive != nullptr) *drive = kDriveC;
}

// Only drive C exists; selecting another one changes nothing, as on DOS.
void dosSetDrive(unsigned, unsigned* drives) {
  if (drives != nullptr) *drives = kLogicalDrives;
}

// Maps a DOS path to the host's: separators, then the drive prefix.
bool dosHostPath(const char* path, std::string* out) {
  if (path == nullptr) {
    errno = EINVAL;
    return false;
  }
  std::string p = path;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.size() >= 2 && isAsciiLetter(p[0]) && p[1] == ':') {
    if (p[0] != 'c' && p[0] != 'C') {
      errno = ENODEV;
      return false;
    }
    p.erase(0, 2);
    if (p.empty()) p = ".";
  }
  *out = p;
  return true;
}

int dosChdir(const char* path) {
  std::string host;
  if (!dosHostPath(path, &host)) return -1;
  return chdir(host.c_str());
}

int dosMkdir(const char* path, unsigned mode) {
  std::string host;
  if (!dosHostPath(path, &host)) return -1;
  return mkdir(host.c_str(), static_cast<mode_t>(mode & 07777));
}

int dosMkdir(const char* path) { return dosMkdir(path, 0777); }

int dosRmdir(const char* path) {
  std::string host;
  if (!dosHostPath(path, &host)) return -1;
  return rmdir(host.c_str());
}

int dosRemove(const char* path) {
  std::string host;
  if (!dosHostPath(path, &host)) return -1;
  return unlink(host.c_str());
}

int dosStat(const char* path, struct stat* st) {
  std::string host;
  if (st == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (!dosHostPath(path, &host)) return -1;
  return stat(host.c_str(), st);
}

// The host's getcwd, which already refuses a buffer that is too small.
char* dosGetcwd(char* buf, int size) {
  if (buf == nullptr || size <= 0) {
    errno = size <= 0 ? EINVAL : EFAULT;
    return nullptr;
  }
  return getcwd(buf, static_cast<size_t>(size));
}
