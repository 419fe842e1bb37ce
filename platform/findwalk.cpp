// The disk walks' reading of one directory over the find record
// (findFirstEntry, findNextEntry), for the platforms whose directory search
// is the find record of platform/filesys.h.
//
// A level lists its sub-directories with the host's own directory listing,
// which gives each entry's type without examining it, wherever that yields
// exactly the names, types and order of the directory search; a directory
// holding a name the search might treat otherwise is read by the search.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "containers/guards.h"
#include "containers/utf.h"
#include "platform/filesys.h"
#include "platform/namequeue.h"

namespace {

constexpr int kSearchMask = 0x77;
constexpr unsigned kDirectoryBits = 0x4010;  // find attribute directory bit, stat directory type

findRecord walkFind;  // the one search of the walk; a level's search ends before it descends

// The directory search used for every directory, not only where the
// host's own listing could stand in for it (tests compare the two).
bool referencePath = false;

// Reads the whole current directory through the directory search and queues
// its sub-directories in search order; the search is over before any of them
// is entered.
void searchSubdirectories(nameQueue* subdirs) {
  if (findFirstEntry(kFindAllPattern, &walkFind, kSearchMask) != 0) return;
  do {
    if ((walkFind.attrib & kDirectoryBits) != 0 && !isDotName(walkFind.name))
      nameQueuePut(subdirs, walkFind.name);
  } while (findNextEntry(&walkFind) == 0);
}

#if defined(__unix__) && !defined(VOK_BYTE_TEXT)
// True for a name that the directory search reports unchanged and
// classifies by the entry itself: well-formed UTF-8 that fits the search's
// 260 units, no backslash, no drive-like prefix. Any other name may be
// treated otherwise by the search, which then lists that directory.
bool searchTakesAsItIs(const char* name) {
  if (((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')) && name[1] == ':')
    return false;
  int units = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(name);
  const size_t length = std::strlen(name);
  for (size_t i = 0; i < length;) {
    if (s[i] == '\\') return false;
    char32_t cp;
    const int n = vok::utf::decodeUtf8(s + i, length - i, cp);
    if (n == 0) return false;
    units += n == 4 ? 2 : 1;
    i += static_cast<size_t>(n);
  }
  return units < 260;
}

// Closes a descriptor of the listing on every way out.
struct DescriptorGuard {
  int fd;
  ~DescriptorGuard() { close(fd); }
};

// Queues the sub-directories of the current directory from the host's own
// listing, which tells each entry's type without examining it; the same
// names in the same order as the directory search, links excluded. false
// (nothing queued) when a name needs the search or the listing failed. The
// entries are read in blocks straight from the directory (getdents64, as a
// directory stream reads them), which spares the status call a stream makes
// when it opens: a scan lists every directory it enters.
bool listSubdirectories(nameQueue* subdirs) {
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DescriptorGuard guard{fd};
  alignas(dirent64) static char block[32768];  // a level's listing ends before the walk descends
  nameQueue found;
  for (;;) {
    const ssize_t got = getdents64(fd, block, sizeof block);
    if (got < 0) return false;
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(block + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (isDotName(name)) continue;
      if (!searchTakesAsItIs(name)) return false;
      bool isDir = entry->d_type == DT_DIR;
      if (entry->d_type == DT_UNKNOWN) {
        struct stat st;
        isDir = fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
      }
      if (isDir) nameQueuePut(&found, name);
    }
  }
  subdirs->head = found.head;
  subdirs->tail = found.tail;
  subdirs->tooLong += found.tooLong;
  found.head = nullptr;
  return true;
}
#else
bool listSubdirectories(nameQueue*) { return false; }
#endif

}  // namespace

// Queues the sub-directories of the current directory in search order.
void queueSubdirectoriesHere(nameQueue* subdirs) {
  if (!referencePath && listSubdirectories(subdirs)) return;
  searchSubdirectories(subdirs);
}

namespace vok {
namespace scan {
void setReferencePath(bool on) { referencePath = on; }
}  // namespace scan
}  // namespace vok

namespace {

findRecord eraseFind;  // the one search of an erase; a level's search ends before it descends

}  // namespace

// Queues the sub-directories of the current directory and hands its files
// to fileFound, while the one search of the erase runs.
void queueSubdirectoriesPassFiles(nameQueue* subdirs, void (*fileFound)(const char* name)) {
  if (findFirstEntry(kFindAllPattern, &eraseFind, kSearchMask) != 0) return;
  do {
    if ((eraseFind.attrib & kDirectoryBits) != 0) {
      if (!isDotName(eraseFind.name)) nameQueuePut(subdirs, eraseFind.name);
    } else {
      fileFound(eraseFind.name);
    }
  } while (findNextEntry(&eraseFind) == 0);
}
