// Drives, the directory search with its find record, and the directory
// operations of the DOS editions. A failed operation prints one line on
// standard error that ends with the C library's text for errno.
#include "platform/filesys.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos32/shim/dos.h"
#include "platform/dos32/shim/dosfind.h"

namespace {

constexpr unsigned kFindBits = 0x3F;

struct stat entryStat;

// Prints a failed operation's line: the format takes the path, then the error text.
void reportFailure(const char* format, const char* path, int err) {
  std::fprintf(stderr, format, path != nullptr ? path : "", std::strerror(err));
}

// Runs one reported directory call: 0, or -1 after the line unless quiet.
template <typename Call>
int reportedCall(const char* path, int quiet, const char* format, Call call) {
  if (call() == 0) return 0;
  int err = errno;
  if (quiet == 0) reportFailure(format, path, err);
  return -1;
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text that names an entry of the current directory to the C library:
// the entry's own name, or "./name" where the name would be read as a drive.
// false for a name the library cannot address (it holds a backslash, which
// the library takes for a separator).
bool entryPathOf(const char* name, char* out, size_t size) {
  if (std::strchr(name, '\\') != nullptr) return false;
  bool drive = isAsciiLetter(name[0]) && name[1] == ':';
  int n = std::snprintf(out, size, drive ? "./%s" : "%s", name);
  return n >= 0 && static_cast<size_t>(n) < size;
}

}  // namespace

// Starts a DOS search and fills rec with its first entry that can be examined.
int findFirstEntry(const char* pattern, findRecord* rec, int mask) {
  if (rec == nullptr) return static_cast<int>(kDosFileNotFound);
  rec->name = rec->block.name;
  unsigned err = dosFindFirst(pattern, static_cast<unsigned>(mask) & kFindBits, &rec->block);
  if (err != 0) return static_cast<int>(err);
  if (findEntryFill(rec) == 0) return 0;
  return findNextEntry(rec);
}

// Fills rec with the next entry of its search that can be examined.
int findNextEntry(findRecord* rec) {
  if (rec == nullptr) return static_cast<int>(kDosNoMoreFiles);
  for (;;) {
    unsigned err = dosFindNext(&rec->block);
    if (err != 0) return static_cast<int>(err);
    if (findEntryFill(rec) == 0) return 0;
  }
}

// Examines the entry the search just found. A directory the find block does
// not call one (a link to a directory, which the block describes as itself)
// keeps the link type, so that no walk takes it for a directory.
int findEntryFill(findRecord* rec) {
  rec->name = rec->block.name;
  char statName[sizeof rec->block.name + 2];
  const char* name = std::strcmp(rec->name, "..") == 0 ? "." : rec->name;
  if (!entryPathOf(name, statName, sizeof statName)) return -1;
  if (dosStat(statName, &entryStat) != 0) return -1;
  unsigned mode = entryStat.st_mode;
  if ((rec->block.attrib & kDosDirectory) == 0 && S_ISDIR(mode)) mode = (mode & ~S_IFMT) | S_IFLNK;
  rec->time = static_cast<uint32_t>(entryStat.st_mtime);
  rec->size = rec->block.size;
  rec->attrib = (rec->block.attrib & kFindBits) | (mode & ~kFindBits);
  return 0;
}

// The current drive as an index, 0 for A.
int currentDriveIndex() {
  unsigned drive = 0;
  dosGetDrive(&drive);
  return static_cast<int>(drive) - 1;
}

// Makes drive index current if it exists; DOS's number of logical drives.
int selectDriveIndex(int index) {
  unsigned drive = 0;
  unsigned drives = 0;
  dosGetDrive(&drive);
  if (index >= 0) drive = static_cast<unsigned>(index) + 1;  // no drive lies below A
  dosSetDrive(drive, &drives);
  return static_cast<int>(drives);
}

// The current directory in buf (at most size bytes), or NULL after its line
// with buf left empty, so that a caller that prints it prints nothing stale.
char* currentDirReported(char* buf, int size) {
  if (dosGetcwd(buf, size) != nullptr) return buf;
  int err = errno;
  if (buf != nullptr && size > 0) buf[0] = '\0';
  std::fprintf(stderr, "Vok: error: Unable to get current working directory: %s\n", std::strerror(err));
  return nullptr;
}

// Enters path: 0, else -1 (its line unless quiet).
int changeDirReported(const char* path, int quiet) {
  return reportedCall(path, quiet, "Vok: error: Unable to change to directory %s: %s\n",
                      [&] { return dosChdir(path); });
}

constexpr char kCannotCreate[] = "Vok: error: Unable to create directory %s: %s\n";

#if defined(VOK_EDITION_DOS16)
// Makes the directory path (the 16-bit run time takes no mode): 0, else -1
// (its line unless quiet).
int makeDirReported(const char* path, int quiet) {
  return reportedCall(path, quiet, kCannotCreate, [&] { return dosMkdir(path); });
}
#else
// Makes the directory path with mode: 0, else -1 (its line unless quiet).
int makeDirReported(const char* path, int mode, int quiet) {
  return reportedCall(path, quiet, kCannotCreate,
                      [&] { return dosMkdir(path, static_cast<unsigned>(mode)); });
}
#endif

// Deletes a file of the current directory with the DOS delete (both DOS
// walks: the 32-bit one's and the 16-bit edition's over the find record).
int removeFileHereNamed(const char* layerName) { return dosRemove(layerName); }

// Removes the empty directory path: 0, else -1 (its line unless quiet).
int removeDirReported(const char* path, int quiet) {
  return reportedCall(path, quiet, "Vok: error: Unable to remove directory %s: %s\n",
                      [&] { return dosRmdir(path); });
}

// 0 when path is an existing directory, links followed; else -1.
int isDirectory(const char* path, int quiet) {
  struct stat st;
  if (dosStat(path, &st) != 0) {
    int err = errno;
    if (quiet == 0) reportFailure("Vok: %s: %s\n", path, err);
    return -1;
  }
  return S_ISDIR(st.st_mode) ? 0 : -1;
}
