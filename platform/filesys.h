// The file-system services the common code calls: the directory search with
// its find record, the current drive, the current, change, make and remove
// directory operations with their error reports, and the directory test.
// Paths come in and go out as texts of the edition (UTF-8 in the Unicode
// editions); every reporting operation prints nothing when quiet is not 0.
#pragma once
#include <cstdint>

#include "config/edition.h"

// The find record and the operations whose arguments differ by edition.
#if !defined(VOK_BYTE_TEXT)
#include "platform/win32/findrecord.h"
#else
// The DOS editions' find record (a name pointing into the DOS find block, no
// search handle) and their byte-text search and make-directory forms.
#include "platform/dos32/findrecord.h"
#endif

// The current drive as an index, 0 for A.
int currentDriveIndex();
// Makes drive index (0 for A) current; a drive that does not exist leaves the
// current drive as it was, which callers see by reading currentDriveIndex
// again. The result (the mask of existing drives) is for no caller.
int selectDriveIndex(int index);

// buf holding the current directory, or NULL after a report on standard error
// (also when it does not fit in size bytes; nothing is written past buf).
char* currentDirReported(char* buf, int size);
// 0 when the current directory is now path; non-zero after a report.
int changeDirReported(const char* path, int quiet);
// 0 when the directory was removed; non-zero after a report.
int removeDirReported(const char* path, int quiet);
// 0 when path is an existing directory (links followed), else -1; a file
// gives -1 silently, a path that cannot be examined -1 after a report.
int isDirectory(const char* path, int quiet);

// ---- The directory reading of the disk walks ----
// The walks themselves (finddirs, eraseDirContents) are the database's; the
// platform reads one directory for them. Each reader reads the whole current
// directory in the order of the platform's directory search and is done
// with the search when it returns, so one search serves every level of a
// walk. A link is never given as a sub-directory.
struct nameQueue;

// Queues the sub-directories of the current directory, but "." and "..".
void queueSubdirectoriesHere(nameQueue* subdirs);
// The same, handing each file of the current directory to fileFound (its
// name as the search gave it) while the search runs; a volume label is no file.
void queueSubdirectoriesPassFiles(nameQueue* subdirs, void (*fileFound)(const char* name));
// Deletes the file of the current directory that layerName names (a name
// the file-system layer takes as it stands); 0, or non-zero with errno set.
int removeFileHereNamed(const char* layerName);
