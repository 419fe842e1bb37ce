// The disk scan: the walk that writes one tree-file line for every directory
// below a root, the tree-file set-up around it (new file or append, relative
// offset, the TEMP/TMP/TMPDIR fallback) and the scan of a server's shares.
// The walk reads each directory through the platform (platform/filesys.h)
// into a name queue (platform/namequeue.h).
#pragma once
#include <cstddef>
#include <cstdio>

#include "containers/containers.h"
#include "platform/namequeue.h"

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
// The text to hand to the file-system layer for an entry of the current
// directory: the name, or "./name" when it would be read as a drive prefix;
// false when the layer cannot name it (a separator in it, or too long).
// out is a DD_MAXPATH buffer.
bool layerNameOf(const char* name, char* out);
// True when here, a current directory as read back, is the directory name
// inside parent (its first parentLength bytes), joined by one separator.
bool isChildPath(const char* here, const char* parent, size_t parentLength, const char* name);

}  // namespace vok
