// The disk walks of the 32-bit DOS editions: the scan that writes one
// tree-file line for every directory below a root, and the erase that
// deletes everything inside a directory. Both read each directory with DOS
// find-first and find-next into a find block of their own; an entry is a
// sub-directory when its attribute byte has the directory bit, so links,
// which the find block never calls directories, are not followed.
//
// Everything else of the walks (entering each directory and checking where
// it led, the lines, the excludes, the climb back) is the common walk of the
// database (walkTree, eraseDirContentsWith), which calls the readers here.
#include <cstdio>

#include "database/dbedit.h"
#include "database/scan.h"
#include "platform/dos32/shim/dos.h"
#include "platform/dos32/shim/dosfind.h"
#include "platform/filesys.h"

namespace {

constexpr char kAllEntries[] = "*.*";
// Read-only, hidden, system, volume label, directory and archive entries.
constexpr unsigned kAllAttributes = 0x3F;

// One find block per walk serves every level: a level reads all its entries
// before it enters any sub-directory.
dosFindBlock walkBlock;
dosFindBlock eraseBlock;

// Reads the whole current directory and queues its sub-directories in
// search order.
void queueSubdirectories(nameQueue* subdirs) {
  if (dosFindFirst(kAllEntries, kAllAttributes, &walkBlock) != 0) return;
  do {
    if ((walkBlock.attrib & kDosDirectory) != 0 && !isDotName(walkBlock.name))
      nameQueuePut(subdirs, walkBlock.name);
  } while (dosFindNext(&walkBlock) == 0);
}

// Deletes the files of the current directory and queues its sub-directories
// in search order. The volume label is no file.
void eraseFilesQueueSubdirectories(nameQueue* subdirs) {
  if (dosFindFirst(kAllEntries, kAllAttributes, &eraseBlock) != 0) return;
  do {
    if ((eraseBlock.attrib & kDosDirectory) != 0) {
      if (!isDotName(eraseBlock.name)) nameQueuePut(subdirs, eraseBlock.name);
    } else if ((eraseBlock.attrib & kDosVolumeLabel) == 0) {
      vok::removeFileHere(eraseBlock.name, dosRemove);
    }
  } while (dosFindNext(&eraseBlock) == 0);
}

}  // namespace

// Writes the lines of directory and of everything below it that is not
// excluded, reading each directory with the DOS search.
void finddirs(const char* directory, unsigned* offset, FILE* treeFile, int* homeFlag, nameset excludeList,
              int quiet) {
  vok::walkTree(directory, offset, treeFile, homeFlag, excludeList, quiet, queueSubdirectories);
}

// Deletes everything inside directory, leaving the current directory in its
// parent when it could be entered.
int eraseDirContents(const char* directory) {
  return vok::eraseDirContentsWith(directory, eraseFilesQueueSubdirectories);
}
