// Drives, the directory search and the directory operations of the Windows
// editions, with their error reports: the head of a failed operation goes to
// the console and the system's text follows on standard error.
#include "platform/filesys.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/i18n.h"
#include "platform/platform.h"
#include "platform/win32/shim/files.h"

namespace {

constexpr int kWideUnits = DD_MAXPATH;
constexpr unsigned kTypeMask = _S_IFMT;
constexpr unsigned kDirectoryType = _S_IFDIR;
constexpr unsigned kLinkType = 0xA000;  // the host's type bits of a symbolic link
constexpr unsigned kFindBits = 0x3F;
constexpr unsigned kModeBits = 0xFFC0;

struct _stat entryStat;
char16_t currentWide[kWideUnits];
char16_t changeWide[kWideUnits];
char16_t makeWide[kWideUnits];
char16_t removeWide[kWideUnits];
char16_t testWide[kWideUnits];

// The system call behind a reported directory operation.
using DirectoryCall = BOOL (*)(LPCWSTR);

BOOL createDirectory(LPCWSTR path) { return CreateDirectoryW(path, nullptr); }

// Runs one reported directory operation: 0 on success, else 1 after the
// head (a catalogue format taking the path, looked up only when it is
// printed: a scan enters every directory) and the system's text unless quiet.
int reportedCall(const char* path, int quiet, char16_t* wide, DirectoryCall call, const char* head) {
  DWORD code = ERROR_INVALID_PARAMETER;
  if (path != nullptr) {
    if (pathToUtf16(wide, path, kWideUnits) < 0) {
      code = ERROR_FILENAME_EXCED_RANGE;  // the only way a conversion without flags fails
    } else if (call(wide)) {
      return 0;
    } else {
      code = GetLastError();
    }
  }
  if (quiet != 0) return 1;
  consolePrintf(_(head), path != nullptr ? path : "");
  printSystemError(code);
  return 1;
}

// The current directory in UTF-8 in buf of size bytes: true, or false with
// the system's error code (ERROR_FILENAME_EXCED_RANGE when it does not fit).
bool fetchCurrentDir(char* buf, int size, DWORD& code) {
  DWORD limit = size <= 0 ? 0 : static_cast<DWORD>(size < kWideUnits ? size : kWideUnits);
  DWORD got = GetCurrentDirectoryW(limit, currentWide);
  if (got == 0) {
    code = GetLastError();
  } else if (got >= limit || buf == nullptr || pathToUtf8(buf, currentWide, size) < 0) {
    code = ERROR_FILENAME_EXCED_RANGE;  // the directory is longer than the caller's buffer
  } else {
    return true;
  }
  if (buf != nullptr && size > 0) buf[0] = '\0';
  return false;
}

// isDirectory of a share root: a share cannot be examined with stat, so it is
// entered and left again. Without a saved directory there is no way back,
// so the share is not entered at all (reported unless quiet).
int shareIsDirectory(const char* path, int quiet) {
  char saved[DD_MAXPATH];
  DWORD ignored = 0;
  bool known = quiet != 0 ? fetchCurrentDir(saved, sizeof saved, ignored)
                          : currentDirReported(saved, sizeof saved) != nullptr;
  if (!known) return -1;
  if (changeDirReported(path, quiet) != 0) return -1;
  changeDirReported(saved, quiet);
  return 0;
}

// The text that examines the entry name of the current directory: "." for
// "..", else "./" + name; NULL when it does not fit.
char16_t* statNameOf(const char16_t* name) {
  static char16_t text[kWideUnits + 2];
  if (name[0] == u'.' && name[1] == u'.' && name[2] == 0) return std::memcpy(text, u".", sizeof u"."), text;
  size_t n = 0;
  while (name[n] != 0) ++n;
  if (n + 3 > sizeof text / sizeof text[0]) return nullptr;
  text[0] = u'.';
  text[1] = u'/';
  std::memcpy(text + 2, name, (n + 1) * sizeof(char16_t));
  return text;
}

}  // namespace

// Opens a search and fills rec with its first entry that can be examined.
int findFirstEntry(const char16_t* pattern, findRecord* rec, int mask) {
  if (rec == nullptr) return -1;
  rec->handle = -1;
  if (pattern == nullptr) return -1;
  intptr_t handle = _wfindfirst(pattern, &rec->findData);
  if (handle == -1) return -1;
  rec->handle = handle;
  rec->mask = static_cast<uint8_t>(mask);
  if (findEntryFill(rec) == 0) return 0;
  return findNextEntry(rec);
}

// Fills rec with the next entry that can be examined; closes the search at its end.
int findNextEntry(findRecord* rec) {
  if (rec == nullptr || rec->handle == -1) return -1;
  for (;;) {
    int end = _wfindnext(rec->handle, &rec->findData);
    if (end != 0) {
      _findclose(rec->handle);
      rec->handle = -1;
      return end;
    }
    if (findEntryFill(rec) == 0) return 0;
  }
}

// Examines the entry the search just found. A link keeps the link type in
// place of its target's, so that no walk takes it for a directory.
int findEntryFill(findRecord* rec) {
  if (pathToUtf8(rec->name, rec->findData.name, sizeof rec->name) < 0) {
    rec->name[0] = '\0';
    return -1;
  }
  // The entry is a name in the searched directory, never a path: "C:x" is
  // looked at as ./C:x, not as x on drive C:.
  char16_t* statName = statNameOf(rec->findData.name);
  if (statName == nullptr || _wstat(statName, &entryStat) != 0) return -1;
  unsigned mode = entryStat.st_mode;
  if (rec->findData.attrib & FILE_ATTRIBUTE_REPARSE_POINT) mode = (mode & ~kTypeMask) | kLinkType;
  rec->time = static_cast<uint32_t>(entryStat.st_mtime);
  rec->size = rec->findData.size;
  rec->attrib = static_cast<uint16_t>((rec->findData.attrib & kFindBits) | (mode & kModeBits));
  return 0;
}

// The current drive as an index, 0 for A.
int currentDriveIndex() { return _getdrive() - 1; }

// Makes drive index current if it exists; the mask of existing drives.
int selectDriveIndex(int index) {
  _chdrive(index + 1);
  return static_cast<int>(_getdrives());
}

// The current directory in UTF-8 in buf, or NULL after the report.
char* currentDirReported(char* buf, int size) {
  DWORD code = 0;
  if (fetchCurrentDir(buf, size, code)) return buf;
  std::fprintf(stderr, "%s", _("Vok: error: Unable to get current working directory: "));
  printSystemError(code);
  return nullptr;
}

// Enters path: 0, else 1 (reported unless quiet).
int changeDirReported(const char* path, int quiet) {
  return reportedCall(path, quiet, changeWide, SetCurrentDirectoryW,
                      N_("Vok: error: Unable to change to directory %s: "));
}

// Makes the directory path: 0, else 1 (reported unless quiet).
int makeDirReported(const char* path, int quiet) {
  return reportedCall(path, quiet, makeWide, createDirectory,
                      N_("Vok: error: Unable to create directory %s: "));
}

// Removes the empty directory path: 0, else 1 (reported unless quiet).
int removeDirReported(const char* path, int quiet) {
  return reportedCall(path, quiet, removeWide, RemoveDirectoryW,
                      N_("Vok: error: Unable to remove directory %s: "));
}

// 0 when path is an existing directory, links followed; else -1.
int isDirectory(const char* path, int quiet) {
  if (path == nullptr) return -1;
  if (isSharePath(path)) return shareIsDirectory(path, quiet);
  if (pathToUtf16(testWide, path, kWideUnits) < 0) {
    if (quiet == 0) {
      consolePrintf("Vok: %s: ", path);
      printSystemError(ERROR_FILENAME_EXCED_RANGE);
    }
    return -1;
  }
  struct _stat st;
  if (_wstat(testWide, &st) != 0) {
    int err = errno;
    if (quiet == 0) consolePrintf("Vok: %s: %s\n", path, std::strerror(err));
    return -1;
  }
  return (st.st_mode & kTypeMask) == kDirectoryType ? 0 : -1;
}

// The system's text for code on standard error, as the system gives it.
void printSystemError(uint32_t code) {
  char* text = nullptr;
  DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM, nullptr,
      code, LANG_USER_DEFAULT, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) {
    std::fprintf(stderr, _("Unknown system error %u\n"), static_cast<unsigned>(code));
    return;
  }
  std::fprintf(stderr, "%s\n", text);
  LocalFree(text);
}

// Deletes a file of the current directory by the name the layer takes.
int removeFileHereNamed(const char* layerName) {
  char16_t wide[DD_MAXPATH];
  if (pathToUtf16(wide, layerName, DD_MAXPATH) < 0) {
    errno = EILSEQ;
    return -1;
  }
  return _wremove(wide);
}
