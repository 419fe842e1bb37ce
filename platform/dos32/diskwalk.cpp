// The disk walks of the 32-bit DOS editions: the scan that writes one
// tree-file line for every directory below a root, and the erase that
// deletes everything inside a directory. Both read each directory with DOS
// find-first and find-next into a find block of their own; an entry is a
// sub-directory when its attribute byte has the directory bit, so links,
// which the find block never calls directories, are not followed.
//
// A level reads all its entries before it enters any sub-directory, so one
// find block serves every depth. Sub-directories are entered by name and
// left with "..". A name DOS would read as a path (a drive prefix), or a
// directory swapped for a link between the search and the change, would take
// the walk elsewhere, so every level checks that it really stands in
// parent/name before it writes or deletes anything, and otherwise goes back
// to its parent by the parent's full path.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "database/drives.h"
#include "database/scan.h"
#include "database/treefile.h"
#include "platform/dos32/shim/dos.h"
#include "platform/dos32/shim/dosfind.h"
#include "platform/filesys.h"
#include "platform/platform.h"

namespace {

constexpr char kAllEntries[] = "*.*";
// Read-only, hidden, system, volume label, directory and archive entries.
constexpr unsigned kAllAttributes = 0x3F;

// State of the one scan that runs at a time; all levels share it.
dosFindBlock walkBlock;
char walkPath[DD_MAXPATH];   // the current directory of the level being written
char walkName[DD_MAXPATH];   // the sub-directory a level is about to enter
char walkEnter[DD_MAXPATH];  // that name as handed to DOS
std::string walkHere;        // the current directory, as read back, of the deepest level
int walkDepth = 0;
bool walkLost = false;  // a level could not get back to its parent: stop the walk

// State of the one erase that runs at a time.
dosFindBlock eraseBlock;
char eraseTaken[DD_MAXPATH];
char eraseEnter[DD_MAXPATH];
bool eraseLost = false;

// Counts the levels of a scan; the outermost level's end clears a lost walk.
struct WalkLevel {
  WalkLevel() { ++walkDepth; }
  ~WalkLevel() {
    if (--walkDepth == 0) walkLost = false;
  }
  WalkLevel(const WalkLevel&) = delete;
  WalkLevel& operator=(const WalkLevel&) = delete;
};

// Goes back to the parent by its full path after a level that cannot climb
// with ".."; when even that fails the rest of the walk is given up.
void returnToParent(size_t parentLength) {
  walkHere.resize(parentLength);
  if (changeDirReported(walkHere.c_str(), 1) != 0) walkLost = true;
}

// Writes one tree-file line: the path without its first offset bytes.
void writeTreeLine(const char* path, unsigned offset, FILE* treeFile) {
  size_t length = std::strlen(path);
  if (length > offset) std::fwrite(path + offset, 1, length - offset, treeFile);
  std::putc('\n', treeFile);
}

// Reads the whole current directory and queues its sub-directories in
// search order; the search is over before any of them is entered.
void queueSubdirectories(nameQueue* subdirs) {
  if (dosFindFirst(kAllEntries, kAllAttributes, &walkBlock) != 0) return;
  do {
    if ((walkBlock.attrib & kDosDirectory) != 0 && !isDotName(walkBlock.name))
      nameQueuePut(subdirs, walkBlock.name);
  } while (dosFindNext(&walkBlock) == 0);
}

void reportFileNotRemoved(const char* name, int err) {
  std::fprintf(stderr, "Vok: error: Unable to remove file %s: %s\n", name, std::strerror(err));
}

// Deletes one file of the current directory, named as the search gave it.
void removeFileNamed(const char* name) {
  char path[DD_MAXPATH];
  if (!vok::layerNameOf(name, path)) {
    reportFileNotRemoved(name, EINVAL);
    return;
  }
  if (dosRemove(path) != 0) reportFileNotRemoved(name, errno);
}

// The current directory as read back; false after the platform's report.
bool readCurrentDir(std::string* out) {
  char buffer[DD_MAXPATH];
  if (currentDirReported(buffer, DD_MAXPATH) == nullptr) return false;
  out->assign(buffer);
  return true;
}

// Back to a directory by its full path; when that fails the erase stops.
void eraseReturnTo(const std::string& dir) {
  if (changeDirReported(dir.c_str(), 0) != 0) eraseLost = true;
}

// How a sub-directory's erase ended, which decides whether it is removed.
enum class Erased { kDone, kNotEntered, kLeftAlone };

Erased eraseSubdirectory(const std::string& here, const std::string& name);

// Deletes every file of the current directory (here) and every
// sub-directory with all it holds. The search ends before anything is
// entered; sub-directories go in search order. The volume label is no file.
void eraseEntriesHere(const std::string& here) {
  nameQueue subdirs;
  if (dosFindFirst(kAllEntries, kAllAttributes, &eraseBlock) == 0) {
    do {
      if ((eraseBlock.attrib & kDosDirectory) != 0) {
        if (!isDotName(eraseBlock.name)) nameQueuePut(&subdirs, eraseBlock.name);
      } else if ((eraseBlock.attrib & kDosVolumeLabel) == 0) {
        removeFileNamed(eraseBlock.name);
      }
    } while (dosFindNext(&eraseBlock) == 0);
  }
  while (!eraseLost && nameQueueTake(&subdirs, eraseTaken)) {
    std::string name = eraseTaken;
    if (!vok::layerNameOf(name.c_str(), eraseEnter)) {
      reportFileNotRemoved(name.c_str(), EINVAL);
      continue;
    }
    if (eraseSubdirectory(here, name) == Erased::kLeftAlone || eraseLost) continue;
    vok::layerNameOf(name.c_str(), eraseEnter);
    removeDirReported(eraseEnter, 0);
  }
}

// Erases what the sub-directory name of here holds and comes back to here.
Erased eraseSubdirectory(const std::string& here, const std::string& name) {
  if (changeDirReported(eraseEnter, 0) != 0) return Erased::kNotEntered;
  std::string inside;
  if (!readCurrentDir(&inside)) {
    eraseReturnTo(here);
    return Erased::kLeftAlone;
  }
  if (!vok::isChildPath(inside.c_str(), here.c_str(), here.size(), name.c_str())) {
    consolePrintf("Vok: error: %s is not the directory it was when it was listed; it is left alone.\n",
                  name.c_str());
    eraseReturnTo(here);
    return Erased::kLeftAlone;
  }
  eraseEntriesHere(inside);
  if (!eraseLost) eraseReturnTo(here);
  return Erased::kDone;
}

}  // namespace

// Writes the lines of directory and of everything below it that is not
// excluded; depth first, each directory before its sub-directories.
void finddirs(const char* directory, unsigned* offset, FILE* treeFile, int* homeFlag, nameset excludeList,
              int quiet) {
  if (directory == nullptr || treeFile == nullptr || walkLost) return;
  bool isChild = walkDepth > 0;
  WalkLevel level;
  size_t parentLength = walkHere.size();
  const char* enterAs = directory;
  if (isChild) {
    if (!vok::layerNameOf(directory, walkEnter)) return;
    enterAs = walkEnter;
  }
  if (changeDirReported(enterAs, quiet) != 0) return;
  if (currentDirReported(walkPath, DD_MAXPATH) == nullptr) {
    std::printf(
        "Vok: error: finddirs(): can't determine path in directory %s\nVok: path probably too long.\n",
        directory);
    if (!isChild)
      changeDirReported("..", quiet);
    else if (changeDirReported("..", quiet) != 0)
      returnToParent(parentLength);
    return;
  }
  if (isChild && !vok::isChildPath(walkPath, walkHere.c_str(), parentLength, directory)) {
    returnToParent(parentLength);
    return;
  }
  walkHere.assign(walkPath);
  size_t hereLength = walkHere.size();

  vok_fixpath(walkPath, DD_MAXPATH);
  cutDriveUnlessHome(walkPath, homeFlag);
  if (firstBanHitOrNone(walkPath, excludeList) == -1) {
    writeTreeLine(walkPath, offset != nullptr ? *offset : 0, treeFile);
    nameQueue subdirs;
    queueSubdirectories(&subdirs);
    while (!walkLost && nameQueueTake(&subdirs, walkName)) {
      finddirs(walkName, offset, treeFile, homeFlag, excludeList, 1);
      walkHere.resize(hereLength);
    }
  }
  if (walkLost) return;
  if (changeDirReported("..", quiet) != 0 && isChild) returnToParent(parentLength);
}

// Deletes everything inside directory, leaving the current directory in its
// parent when it could be entered.
int eraseDirContents(const char* directory) {
  if (directory == nullptr) return 0;
  int result = changeDirReported(directory, 0);
  if (result != 0) return result;
  std::string here;
  if (!readCurrentDir(&here)) {
    changeDirReported("..", 0);
    return 1;
  }
  eraseEntriesHere(here);
  if (eraseLost) {
    eraseLost = false;
    return 1;
  }
  return changeDirReported("..", 0);
}
