// The DOS editions' directory search: the find record, whose name points into
// the DOS find block that holds the search, and the operations whose
// arguments differ from the Windows editions' (a byte pattern; a mode for
// making a directory in the 32-bit editions).
#pragma once
#include <cstdint>

#include "config/edition.h"
#include "platform/dos32/shim/dosfind.h"

// The current entry of one directory search. Callers test attrib & 0x4010
// for a directory. DOS keeps the search in the find block, so nothing has to
// be closed when a search ends, and every find-next changes name.
struct findRecord {
  char* name;           // the entry's name, inside block
  uint32_t time;        // modification time, as stat gives it
  uint32_t size;        // size, as the find block gives it
  unsigned int attrib;  // find block attribute & 0x3F | stat mode & ~0x3F
  dosFindBlock block;   // the DOS find data of the search
};

// The pattern the program's searches use: every entry of the current directory.
inline constexpr char kFindAllPattern[] = "*.*";

// 0 with rec filled for the first entry that can be examined; the DOS error
// code (non-zero) when there is none. The mask goes to DOS as mask & 0x3F.
int findFirstEntry(const char* pattern, findRecord* rec, int mask);
// 0 with rec filled for the next entry that can be examined; the DOS error
// code at the end. Callers loop until it gives non-zero.
int findNextEntry(findRecord* rec);
// Fills name, time, size and attrib from rec's find block: 0, or -1 when
// the entry cannot be examined (the search then leaves it out).
int findEntryFill(findRecord* rec);

#if defined(VOK_EDITION_DOS16)
// 0 when the directory was made; non-zero after a report.
int makeDirReported(const char* path, int quiet);
#else
// 0 when the directory was made with mode; -1 after a report unless quiet.
int makeDirReported(const char* path, int mode, int quiet);
// The form the common callers use: they make every directory with 0777.
inline int makeDirReported(const char* path, int quiet) { return makeDirReported(path, 0x1FF, quiet); }
#endif

namespace vok::walk {
// The DOS search gives a directory's names in byte order on this host.
constexpr bool searchInNameOrder = true;
}  // namespace vok::walk

namespace vok::scan {
// When on, the scan reads every directory through the DOS search; otherwise
// the host's own listing stands in for it. Tests hold the two against each
// other.
void setReferencePath(bool on);
}  // namespace vok::scan
