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
