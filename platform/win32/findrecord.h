// The Windows editions' directory search: the find record that holds one
// search and its current entry, and the operations that are declared with
// the edition's wide pattern and system error codes.
#pragma once
#include <cstdint>

#include "config/edition.h"
#include "platform/win32/shim/files.h"

// One directory search and its current entry. Callers test attrib & 0x4010
// for a directory. A symbolic link is never reported as a directory (its
// type bits are 0xA000), so disk walks do not follow links.
struct findRecord {
  char name[DD_MAXPATH];  // the entry's name, UTF-8
  uint32_t time;          // modification time (seconds since 1970), from stat
  uint32_t size;          // size in bytes, from the find data
  uint16_t attrib;        // find attribute & 0x3F | stat mode & 0xFFC0
  _wfinddata_t findData;  // filled by the search
  intptr_t handle;        // of the open search; -1 when none is open
  uint8_t mask;           // the mask the caller asked for; not applied
};

// The pattern the program's searches use: every entry of the current directory.
inline constexpr char16_t kFindAllPattern[] = u"*.*";

// 0 with rec filled for the first entry that can be examined; non-zero when
// there is none (no search is left open then).
int findFirstEntry(const char16_t* pattern, findRecord* rec, int mask);
// 0 with rec filled for the next entry; non-zero at the end, which closes
// the search. Callers loop until it gives non-zero.
int findNextEntry(findRecord* rec);
// Fills name, time, size and attrib from rec's find data; -1 when the entry
// cannot be examined (the search then leaves it out).
int findEntryFill(findRecord* rec);

// 0 when the directory was made; non-zero after a report.
int makeDirReported(const char* path, int quiet);
// Prints the system's text for a system error code on standard error.
void printSystemError(uint32_t code);

// The disk walks read directories with this find record (platform/findwalk.cpp).
#define VOK_FIND_RECORD_WALK 1

namespace vok {
namespace walk {
// The search gives a directory's names in the host's own order.
constexpr bool searchInNameOrder = false;
}  // namespace walk
namespace scan {
// When on, the walk reads every directory through the directory search;
// otherwise the host's own listing stands in for it wherever it gives the
// same names in the same order. Tests hold the two against each other.
void setReferencePath(bool on);
}  // namespace scan
}  // namespace vok
