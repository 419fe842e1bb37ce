// File, directory and drive services of the Win32 layer over POSIX, in the
// host model that files.h describes.
#include "platform/win32/shim/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shim/namepattern.h"
#include "platform/win32/shim/mounts.h"
#include "platform/win32/shim/unicode.h"

namespace {

constexpr int kDriveC = 3;  // drive numbers count from 1 for A
constexpr unsigned long kDriveMask = 1ul << (kDriveC - 1);
using win32shim::kEscapeBase;

// The errno each error code last came from here, so that a code's text is
// the host's own text for what happened (several errno values share one
// Win32 number, and unknown ones all give ERROR_INVALID_FUNCTION).
std::map<DWORD, int> errnoBehindCode;

// Sets errno and the last error for a host failure.
void failWithErrno(int err) {
  DWORD code = win32ErrorFromErrno(err);
  errno = err;
  errnoBehindCode[code] = err;
  SetLastError(code);
}

// Sets errno and a last error of the host model's own (drives, servers).
void failWith(DWORD code, int err) {
  errno = err;
  errnoBehindCode[code] = err;
  SetLastError(code);
}

// The errno that stands for a code that was not set from an errno here.
int errnoOfCode(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS: return 0;
    case ERROR_INVALID_FUNCTION: return ENOSYS;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
    case ERROR_INVALID_DRIVE: return ENODEV;
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY: return EBUSY;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_NOT_SUPPORTED: return ENOTSUP;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_FLAGS: return EINVAL;
    case ERROR_INSUFFICIENT_BUFFER: return ERANGE;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NO_UNICODE_TRANSLATION: return EILSEQ;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    default: return -1;
  }
}

// A host name or path in UTF-16, stray bytes escaped.
std::u16string wideOfHost(const char* host) { return win32shim::wideOfHostBytes(host, std::strlen(host)); }

// Appends the UTF-8 form of code point cp.
void putUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(win32shim::encodeUtf8(cp, bytes)));
}

// Appends the host bytes of a UTF-16 text to out; false for a surrogate that
// is neither paired nor an escaped byte.
bool hostOfWide(const WCHAR* in, std::string& out) {
  for (const WCHAR* p = in; *p; ++p) {
    char32_t u = *p;
    if (u < 0x80) {  // ASCII stands as itself; most names are nothing else
      out.push_back(static_cast<char>(u));
    } else if (u >= 0xD800 && u <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      putUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (p[1] - 0xDC00));
      ++p;
    } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      out.push_back(static_cast<char>(u - kEscapeBase));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      return false;
    } else {
      putUtf8(out, u);
    }
  }
  return true;
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The host path a Win32 path names; false after setting the error when it
// names nothing on this host (another drive, a server, a bad text).
bool hostPath(const WCHAR* path, std::string& out) {
  if (path == nullptr) {
    failWith(ERROR_INVALID_PARAMETER, EINVAL);
    return false;
  }
  out.clear();
  if (!hostOfWide(path, out)) {
    failWith(ERROR_NO_UNICODE_TRANSLATION, EILSEQ);
    return false;
  }
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  if (out.size() >= 2 && isAsciiLetter(out[0]) && out[1] == ':') {
    if (out[0] != 'c' && out[0] != 'C') {
      failWith(ERROR_PATH_NOT_FOUND, ENOENT);
      return false;
    }
    if (out.size() == 2)
      out = ".";
    else
      out.erase(0, 2);
    return true;
  }
  if (out.size() >= 2 && out[0] == '/' && out[1] == '/') {
    std::string netPath;
    netPath.swap(out);
    if (win32shim::hostPathOfNetPath(netPath, out)) return true;
    failWith(ERROR_BAD_NETPATH, ENOENT);
    return false;
  }
  return true;
}

// Runs a host call (0 on success, else -1 with errno) on the host path that
// path names: true on success, else false with errno and the last error set.
// The path's buffer is kept from call to call: a scan enters and leaves
// every directory.
template <typename HostCall>
bool onHostPath(const WCHAR* path, HostCall call) {
  static std::string host;
  if (!hostPath(path, host)) return false;
  if (call(host.c_str()) != 0) {
    failWithErrno(errno);
    return false;
  }
  return true;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// One open search: the directory being read and the name pattern.
struct Search {
  std::unique_ptr<DIR, DirCloser> dir;
  std::u16string pattern;
};

std::map<intptr_t, std::unique_ptr<Search>> searches;
intptr_t nextHandle = 1;

// Fills the find data of one entry (not followed when it is a link); false
// when the entry is gone or its name does not fit.
bool describeEntry(DIR* dir, const char* hostName, const std::u16string& wide, _wfinddata_t* info) {
  if (wide.size() >= sizeof info->name / sizeof info->name[0]) return false;
  struct stat st;
  if (fstatat(dirfd(dir), hostName, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  unsigned attrib = 0;
  uint64_t size = 0;
  if (S_ISLNK(st.st_mode)) {
    attrib = FILE_ATTRIBUTE_REPARSE_POINT;
  } else if (S_ISDIR(st.st_mode)) {
    attrib = FILE_ATTRIBUTE_DIRECTORY;
  } else {
    attrib = S_ISREG(st.st_mode) ? FILE_ATTRIBUTE_ARCHIVE : FILE_ATTRIBUTE_SYSTEM;
    size = static_cast<uint64_t>(st.st_size);
  }
  if ((st.st_mode & S_IWUSR) == 0) attrib |= FILE_ATTRIBUTE_READONLY;
  info->attrib = attrib;
  info->time_create = st.st_ctim.tv_sec;
  info->time_access = st.st_atim.tv_sec;
  info->time_write = st.st_mtim.tv_sec;
  info->size = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
  std::memcpy(info->name, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  return true;
}

// Reads on to the next entry the search asks for: true with info filled.
bool nextMatch(Search& search, _wfinddata_t* info) {
  errno = 0;
  while (struct dirent* entry = readdir(search.dir.get())) {
    std::u16string wide = wideOfHost(entry->d_name);
    if (shim::patternTakes(search.pattern, wide.c_str()) &&
        describeEntry(search.dir.get(), entry->d_name, wide, info)) {
      return true;
    }
    errno = 0;
  }
  return false;
}

// A filespec cut into its directory part (up to its last separator, or
// "." when it has none) and the name pattern after it.
struct SearchPlace {
  std::u16string dir;
  std::u16string pattern;
};

SearchPlace splitFilespec(const std::u16string& filespec) {
  size_t cut = filespec.find_last_of(u"/\\");
  if (cut == std::u16string::npos && filespec.size() >= 2 && filespec[1] == u':') cut = 1;
  if (cut == std::u16string::npos) return SearchPlace{std::u16string(1, u'.'), filespec};
  return SearchPlace{filespec.substr(0, cut + 1), filespec.substr(cut + 1)};
}

}  // namespace

intptr_t _wfindfirst(const WCHAR* filespec, _wfinddata_t* fileinfo) {
  if (filespec == nullptr || fileinfo == nullptr) {
    failWith(ERROR_INVALID_PARAMETER, EINVAL);
    return -1;
  }
  SearchPlace place = splitFilespec(filespec);
  std::string dir;
  if (!hostPath(place.dir.c_str(), dir)) return -1;
  auto search = std::make_unique<Search>();
  search->dir.reset(opendir(dir.c_str()));
  if (!search->dir) {
    failWithErrno(errno);
    return -1;
  }
  search->pattern = place.pattern;
  if (!nextMatch(*search, fileinfo)) {
    failWithErrno(errno != 0 ? errno : ENOENT);
    return -1;
  }
  intptr_t handle = nextHandle++;
  searches[handle] = std::move(search);
  return handle;
}

int _wfindnext(intptr_t handle, _wfinddata_t* fileinfo) {
  auto it = searches.find(handle);
  if (it == searches.end() || fileinfo == nullptr) {
    failWith(ERROR_INVALID_PARAMETER, EINVAL);
    return -1;
  }
  if (!nextMatch(*it->second, fileinfo)) {
    failWithErrno(errno != 0 ? errno : ENOENT);
    return -1;
  }
  return 0;
}

int _findclose(intptr_t handle) {
  if (searches.erase(handle) == 0) {
    failWith(ERROR_INVALID_PARAMETER, EINVAL);
    return -1;
  }
  return 0;
}

int _wstat(const WCHAR* path, struct _stat* buffer) {
  std::string host;
  if (buffer == nullptr) {
    failWith(ERROR_INVALID_PARAMETER, EINVAL);
    return -1;
  }
  if (!hostPath(path, host)) return -1;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    failWithErrno(errno);
    return -1;
  }
  buffer->st_dev = static_cast<uint32_t>(st.st_dev);
  buffer->st_ino = st.st_ino;
  buffer->st_mode = static_cast<unsigned short>(st.st_mode & 0xFFFF);
  buffer->st_nlink = static_cast<short>(st.st_nlink);
  buffer->st_uid = static_cast<short>(st.st_uid);
  buffer->st_gid = static_cast<short>(st.st_gid);
  buffer->st_rdev = static_cast<uint32_t>(st.st_rdev);
  buffer->st_size = st.st_size;
  buffer->st_atime = st.st_atim.tv_sec;
  buffer->st_mtime = st.st_mtim.tv_sec;
  buffer->st_ctime = st.st_ctim.tv_sec;
  return 0;
}

int _wremove(const WCHAR* path) {
  return onHostPath(path, [](const char* host) { return unlink(host); }) ? 0 : -1;
}

int _getdrive() { return kDriveC; }

int _chdrive(int drive) {
  if (drive == kDriveC) return 0;
  failWith(ERROR_INVALID_DRIVE, ENODEV);
  errno = EACCES;  // the run time's errno; the drive's text is that of ENODEV
  return -1;
}

unsigned long _getdrives() { return kDriveMask; }

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) {
  return onHostPath(lpPathName, [](const char* host) { return chdir(host); }) ? TRUE : FALSE;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  return onHostPath(lpPathName, [](const char* host) { return mkdir(host, 0777); }) ? TRUE : FALSE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
  return onHostPath(lpPathName, [](const char* host) { return rmdir(host); }) ? TRUE : FALSE;
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  // Kept from call to call: a scan reads the current directory at every level.
  static std::vector<char> host(PATH_MAX);
  static std::u16string wide;
  while (getcwd(host.data(), host.size()) == nullptr) {
    if (errno != ERANGE) {
      failWithErrno(errno);
      return 0;
    }
    host.resize(host.size() * 2);
  }
  std::string_view shown(host.data());
  std::string netPath;
  if (win32shim::netPathOfHostPath(shown, netPath)) shown = netPath;
  wide.clear();
  win32shim::appendWideOfHostBytes(shown.data(), shown.size(), wide);
  DWORD needed = static_cast<DWORD>(wide.size() + 1);
  if (lpBuffer == nullptr || nBufferLength < needed) return needed;
  std::memcpy(lpBuffer, wide.c_str(), needed * sizeof(char16_t));
  return needed - 1;
}

DWORD FormatMessageA(DWORD dwFlags, const void*, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize,
                     va_list*) {
  if ((dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || lpBuffer == nullptr) {
    failWith(ERROR_INVALID_PARAMETER, EINVAL);
    return 0;
  }
  auto behind = errnoBehindCode.find(dwMessageId);
  int err = behind != errnoBehindCode.end() ? behind->second : errnoOfCode(dwMessageId);
  if (err < 0) {
    failWith(ERROR_MR_MID_NOT_FOUND, EINVAL);
    return 0;
  }
  const char* text = std::strerror(err);
  size_t length = std::strlen(text);
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) {
      failWith(ERROR_NOT_ENOUGH_MEMORY, ENOMEM);
      return 0;
    }
    std::memcpy(copy, text, length + 1);
    *reinterpret_cast<char**>(lpBuffer) = copy;
  } else {
    if (nSize < length + 1) {
      failWith(ERROR_INSUFFICIENT_BUFFER, ERANGE);
      return 0;
    }
    std::memcpy(lpBuffer, text, length + 1);
  }
  return static_cast<DWORD>(length);
}

HLOCAL LocalFree(HLOCAL hMem) {
  std::free(hMem);
  return nullptr;
}
