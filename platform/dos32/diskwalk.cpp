// The DOS editions' reading of one directory for the disk walks (the scan
// and the erase of the database): DOS find-first and find-next into a find
// block of their own. An entry is a sub-directory when its attribute byte has
// the directory bit, so links, which the find block never calls directories,
// are not followed. The scan's reading takes the host's own listing where it
// gives what the search gives, without examining every entry.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "containers/guards.h"
#include "platform/dos32/shim/dos.h"
#include "platform/dos32/shim/dosfind.h"
#include "platform/filesys.h"
#include "platform/namequeue.h"

namespace {

constexpr char kAllEntries[] = "*.*";
// Read-only, hidden, system, volume label, directory and archive entries.
constexpr unsigned kAllAttributes = 0x3F;

// One find block per walk serves every level: a level reads all its entries
// before it enters any sub-directory.
dosFindBlock walkBlock;
dosFindBlock eraseBlock;

// Reads the whole current directory through the DOS search and queues its
// sub-directories in search order.
void searchSubdirectories(nameQueue* subdirs) {
  if (dosFindFirst(kAllEntries, kAllAttributes, &walkBlock) != 0) return;
  do {
    if ((walkBlock.attrib & kDosDirectory) != 0 && !isDotName(walkBlock.name))
      nameQueuePut(subdirs, walkBlock.name);
  } while (dosFindNext(&walkBlock) == 0);
}

// The DOS search used for every directory, not only where the host's own
// listing could stand in for it (tests compare the two).
bool referencePath = false;

// Queues the sub-directories of the current directory from the host's own
// listing, which tells each entry's type without examining it: what the DOS
// search of "*.*" with every attribute gives on this host, the names that
// fit the find block, a directory being what the entry itself is (a link
// never), in the search's byte order. Only an entry of unknown type is
// examined. false (nothing queued) when the listing fails.
bool listSubdirectories(nameQueue* subdirs) {
  vok::DirGuard dir(opendir("."));
  if (!dir) return false;
  std::vector<std::string> names;
  errno = 0;
  while (dirent* entry = readdir(dir.get())) {
    const char* name = entry->d_name;
    if (!isDotName(name) && std::strlen(name) < sizeof walkBlock.name) {
      bool isDir = entry->d_type == DT_DIR;
      if (entry->d_type == DT_UNKNOWN) {
        struct stat st;
        isDir = fstatat(dirfd(dir.get()), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
      }
      if (isDir) names.emplace_back(name);
    }
    errno = 0;
  }
  if (errno != 0) return false;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) nameQueuePut(subdirs, name.c_str());
  return true;
}

}  // namespace

// Queues the sub-directories of the current directory in search order.
void queueSubdirectoriesHere(nameQueue* subdirs) {
  if (!referencePath && listSubdirectories(subdirs)) return;
  searchSubdirectories(subdirs);
}

namespace vok::scan {
void setReferencePath(bool on) { referencePath = on; }
}  // namespace vok::scan

// Queues the sub-directories of the current directory in search order and
// hands its files to fileFound. The volume label is no file.
void queueSubdirectoriesPassFiles(nameQueue* subdirs, void (*fileFound)(const char* name)) {
  if (dosFindFirst(kAllEntries, kAllAttributes, &eraseBlock) != 0) return;
  do {
    if ((eraseBlock.attrib & kDosDirectory) != 0) {
      if (!isDotName(eraseBlock.name)) nameQueuePut(subdirs, eraseBlock.name);
    } else if ((eraseBlock.attrib & kDosVolumeLabel) == 0) {
      fileFound(eraseBlock.name);
    }
  } while (dosFindNext(&eraseBlock) == 0);
}
