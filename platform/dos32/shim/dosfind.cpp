// DOS find-first and find-next over POSIX directories, in the host model
// that dosfind.h describes.
//
// DOS keeps a search in the caller's find block and needs nothing closed, so
// the host side is a small table of searches: find-first reads the names of
// the directory at once and keeps the directory open to describe each entry
// when its turn comes; the block's search state names the table slot. A
// search that runs to its end frees its slot; one given up is freed when its
// slot is taken again by a later search.
#include "platform/dos32/shim/dosfind.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos32/shim/dos.h"
#include "platform/shim/namepattern.h"

namespace {

constexpr size_t kSlots = 16;
constexpr uint8_t kStateMagic = 0xD5;
constexpr uint8_t kWalledBits = kDosHidden | kDosSystem | kDosDirectory;  // the mask must let these in

// One search between find-first and its end.
struct Search {
  int dirFd = -1;
  uint32_t id = 0;  // 0: the slot is free
  unsigned attributes = 0;
  std::vector<std::string> names;  // those the pattern takes, in the order given out
  size_t next = 0;
  bool labelPending = false;

  void release() {
    if (dirFd >= 0) close(dirFd);
    dirFd = -1;
    id = 0;
    names.clear();
    names.shrink_to_fit();
    next = 0;
    labelPending = false;
  }
};

// The table; its slots close their directories when the process ends.
struct SearchTable {
  Search slots[kSlots];
  uint32_t lastId = 0;
  ~SearchTable() {
    for (Search& s : slots) s.release();
  }
};

SearchTable table;
unsigned lastAttributes = 0;

using shim::patternTakes;

bool isDotOrDotDot(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// The DOS error for a directory that cannot be searched.
unsigned dosErrorOf(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return kDosAccessDenied;
    case ENODEV: return kDosInvalidDrive;
    default: return kDosPathNotFound;
  }
}

uint8_t attributesOf(const char* name, const struct stat& st) {
  uint8_t attrib;
  if (S_ISDIR(st.st_mode))
    attrib = kDosDirectory;
  else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
    attrib = kDosArchive;
  else
    attrib = kDosSystem;
  if (name[0] == '.' && !isDotOrDotDot(name)) attrib |= kDosHidden;
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) attrib |= kDosReadOnly;
  return attrib;
}

// An entry passes the mask when every hidden, system or directory bit it
// has is in the mask.
bool maskTakes(unsigned attributes, uint8_t attrib) { return (attrib & kWalledBits & ~attributes) == 0; }

// The DOS time and date words of a host time, within what DOS can hold.
void packTime(time_t when, uint16_t* dosTime, uint16_t* dosDate) {
  struct tm local;
  if (localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
    *dosTime = 0;
    *dosDate = (1 << 5) | 1;  // 1980-01-01
    return;
  }
  if (local.tm_year > 80 + 127) {
    *dosTime = (23 << 11) | (59 << 5) | 29;
    *dosDate = (127 << 9) | (12 << 5) | 31;
    return;
  }
  *dosTime = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  *dosDate = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

void fillBlock(dosFindBlock* block, size_t slot, uint32_t id, const char* name, uint8_t attrib,
               const struct stat& st) {
  std::memset(block, 0, sizeof *block);
  block->searchState[0] = kStateMagic;
  block->searchState[1] = static_cast<uint8_t>(slot);
  std::memcpy(&block->searchState[2], &id, sizeof id);
  block->attrib = attrib;
  uint16_t dosTime, dosDate;
  packTime(st.st_mtime, &dosTime, &dosDate);
  block->time = dosTime;
  block->date = dosDate;
  uint64_t size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  block->size = size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size);
  std::memcpy(block->name, name, std::strlen(name) + 1);
}

// True when the directory is the host's root, drive C's root.
bool isDriveRoot(int dirFd) {
  struct stat here, root;
  return fstat(dirFd, &here) == 0 && stat("/", &root) == 0 && here.st_dev == root.st_dev &&
         here.st_ino == root.st_ino;
}

// Gives out the next entry of slot's search that passes its mask: true with
// the block filled; false at the end, which frees the slot.
bool advance(size_t slot, dosFindBlock* block) {
  Search& s = table.slots[slot];
  if (s.labelPending) {
    s.labelPending = false;
    struct stat st;
    if (fstat(s.dirFd, &st) == 0) {
      fillBlock(block, slot, s.id, dosshim::kDriveCLabel, kDosVolumeLabel, st);
      return true;
    }
  }
  if (s.attributes != kDosVolumeLabel) {
    while (s.next < s.names.size()) {
      const std::string& name = s.names[s.next++];
      struct stat st;
      if (fstatat(s.dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since
      uint8_t attrib = attributesOf(name.c_str(), st);
      if (!maskTakes(s.attributes, attrib)) continue;
      fillBlock(block, slot, s.id, name.c_str(), attrib, st);
      return true;
    }
  }
  s.release();
  return false;
}

// A free slot, else the one whose search began longest ago.
size_t takeSlot() {
  size_t oldest = 0;
  for (size_t i = 0; i < kSlots; ++i) {
    if (table.slots[i].id == 0) return i;
    if (table.slots[i].id < table.slots[oldest].id) oldest = i;
  }
  table.slots[oldest].release();
  return oldest;
}

// The names of the directory the pattern takes: "." and ".." first, then in
// byte order. false with errno when the directory cannot be read.
bool readNames(int dirFd, const std::string& pattern, std::vector<std::string>* names) {
  int readFd = dup(dirFd);
  if (readFd < 0) return false;
  DIR* dir = fdopendir(readFd);
  if (dir == nullptr) {
    close(readFd);
    return false;
  }
  errno = 0;
  while (struct dirent* entry = readdir(dir)) {
    if (std::strlen(entry->d_name) < sizeof(dosFindBlock::name) && patternTakes(pattern, entry->d_name))
      names->push_back(entry->d_name);
    errno = 0;
  }
  int err = errno;
  closedir(dir);
  if (err != 0) {
    errno = err;
    return false;
  }
  std::sort(names->begin(), names->end(), [](const std::string& a, const std::string& b) {
    bool aDot = isDotOrDotDot(a.c_str()), bDot = isDotOrDotDot(b.c_str());
    if (aDot != bDot) return aDot;
    return a < b;
  });
  return true;
}

}  // namespace

// Opens the search in the table and gives out its first entry.
unsigned dosFindFirst(const char* pattern, unsigned attributes, dosFindBlock* block) {
  lastAttributes = attributes;
  if (pattern == nullptr || block == nullptr) {
    errno = EINVAL;
    return kDosFileNotFound;
  }
  std::string filespec = pattern;
  size_t cut = filespec.find_last_of("/\\");
  if (cut == std::string::npos && filespec.size() >= 2 && filespec[1] == ':') cut = 1;
  std::string dirPart = cut == std::string::npos ? "." : filespec.substr(0, cut + 1);
  std::string namePart = cut == std::string::npos ? filespec : filespec.substr(cut + 1);

  std::string host;
  if (!dosHostPath(dirPart.c_str(), &host)) return dosErrorOf(errno);
  int dirFd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return dosErrorOf(errno);

  size_t slot = takeSlot();
  Search& s = table.slots[slot];
  s.dirFd = dirFd;
  if (!readNames(dirFd, namePart, &s.names)) {
    int err = errno;
    s.release();
    errno = err;
    return dosErrorOf(err);
  }
  s.id = ++table.lastId;
  if (s.id == 0) s.id = ++table.lastId;  // 0 marks a free slot
  s.attributes = attributes;
  s.labelPending = (attributes & kDosVolumeLabel) != 0 && isDriveRoot(dirFd) &&
                   patternTakes(namePart, dosshim::kDriveCLabel);
  if (advance(slot, block)) return 0;
  errno = ENOENT;
  return kDosFileNotFound;
}

// Gives out the next entry of the block's search.
unsigned dosFindNext(dosFindBlock* block) {
  if (block == nullptr) {
    errno = EINVAL;
    return kDosNoMoreFiles;
  }
  uint32_t id;
  std::memcpy(&id, &block->searchState[2], sizeof id);
  size_t slot = block->searchState[1];
  if (block->searchState[0] != kStateMagic || slot >= kSlots || id == 0 || table.slots[slot].id != id) {
    errno = ENOENT;
    return kDosNoMoreFiles;
  }
  if (advance(slot, block)) return 0;
  errno = ENOENT;
  return kDosNoMoreFiles;
}

namespace dosshim {

unsigned lastFindFirstAttributes() { return lastAttributes; }

}  // namespace dosshim
