// The DOS editions' reading of one directory for the disk walks (the scan
// and the erase of the database): DOS find-first and find-next into a find
// block of their own. An entry is a sub-directory when its attribute byte has
// the directory bit, so links, which the find block never calls directories,
// are not followed.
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

}  // namespace

// Reads the whole current directory and queues its sub-directories in
// search order.
void queueSubdirectoriesHere(nameQueue* subdirs) {
  if (dosFindFirst(kAllEntries, kAllAttributes, &walkBlock) != 0) return;
  do {
    if ((walkBlock.attrib & kDosDirectory) != 0 && !isDotName(walkBlock.name))
      nameQueuePut(subdirs, walkBlock.name);
  } while (dosFindNext(&walkBlock) == 0);
}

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

// Deletes a file of the current directory with the DOS delete.
int removeFileHereNamed(const char* layerName) { return dosRemove(layerName); }
