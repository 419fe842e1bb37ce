// The disk scan: the walk that writes one tree-file line for every directory
// below a root, the tree-file set-up around it (new file or append, relative
// offset, the TEMP/TMP/TMPDIR fallback) and the scan of a server's shares.
// Also the small pieces the disk walks share: a queue of names and the test
// for "." and "..".
#pragma once
#include <cstddef>
#include <cstdio>

#include "containers/containers.h"

// One node of a nameQueue: the name is stored inline after the link.
struct nameQueueNode {
  nameQueueNode* next;
  char name[1];  // NUL-terminated, allocated to fit
};

// A first-in first-out queue of owned name copies, one per level of a walk.
// Whatever is left in it when it goes out of scope is released.
struct nameQueue {
  nameQueueNode* head = nullptr;  // NULL when empty
  nameQueueNode* tail = nullptr;  // meaningful only while head is not NULL
  nameQueue() = default;
  nameQueue(const nameQueue&) = delete;
  nameQueue& operator=(const nameQueue&) = delete;
  ~nameQueue();
};

// Appends a copy of name; an empty name is ignored, and so is one that would
// not fit a DD_MAXPATH buffer. On allocation failure perror("malloc") is
// called and the name is dropped.
void nameQueuePut(nameQueue* queue, const char* name);
// Moves the first name into buffer (DD_MAXPATH bytes): 1, or 0 when empty.
int nameQueueTake(nameQueue* queue, char* buffer);
// 1 for "." and "..", alone or followed by '/'; else 0.
int isDotName(const char* name);

// Writes the line of directory and of every directory below it that is not
// excluded, cutting *offset bytes from each; the current directory is the
// directory's parent afterwards when the directory could be entered.
void finddirs(const char* directory, unsigned* offset, FILE* treeFile, int* homeFlag, nameset excludeList,
              int quiet);
// Scans the tree below root into the tree file (appending when append is
// non-zero, relative to root when relative is non-zero). root and
// treeFilePath are DD_MAXPATH buffers rewritten in place; treeFilePath names
// the file actually written afterwards. The current directory is restored.
void buildTreeFile(char* root, char* treeFilePath, int relative, int append, int* homeFlag,
                   nameset excludeList);
// Scans every share of server (//name) into the tree file; the first share
// starts a new file when appendBase is 0, all others are appended.
void buildTreeFileFromShares(char* server, char* treeFilePath, int appendBase, int* homeFlag,
                             nameset excludeList);

namespace vok {
namespace scan {
// When on, the walk reads every directory through the directory search;
// otherwise the host's own listing stands in for it wherever it gives the
// same names in the same order. Tests hold the two against each other.
void setReferencePath(bool on);
}  // namespace scan

// The text to hand to the file-system layer for an entry of the current
// directory: the name, or "./name" when it would be read as a drive prefix;
// false when the layer cannot name it (a separator in it, or too long).
// out is a DD_MAXPATH buffer.
bool layerNameOf(const char* name, char* out);
// True when here, a current directory as read back, is the directory name
// inside parent (its first parentLength bytes), joined by one separator.
bool isChildPath(const char* here, const char* parent, size_t parentLength, const char* name);

// Queues the sub-directories of the current directory, but "." and "..", in
// the order of the edition's directory search; the search is over when it
// returns, so one search record serves every level of a walk.
using SubdirectoryLister = void (*)(nameQueue* subdirs);
// The walk of finddirs, reading every directory with list: each level enters
// its directory (a sub-directory by its name as layerNameOf gives it, checked
// to be parent/name afterwards), writes its line unless excluded, walks its
// sub-directories in list order and climbs back to its parent.
void walkTree(const char* directory, unsigned* offset, FILE* treeFile, int* homeFlag, nameset excludeList,
              int quiet, SubdirectoryLister list);
}  // namespace vok
