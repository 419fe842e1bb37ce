// The DOS find-first and find-next services as a DOS C library offers them:
// a search for the entries of one directory that match a name pattern and
// an attribute mask, its state kept in the caller's find block. Nothing has
// to be closed when a search ends or is given up.
//
// On this host (the host model of dos.h):
// - "*.*" and "*" take every entry, "." and ".." included; other patterns
//   match '*' and '?' without regard to ASCII case, and a pattern ending in
//   ".*" also takes names without a dot. Entries come "." and ".." first,
//   then in byte order of their names.
// - Attribute byte: 0x10 for a directory, 0x20 for a regular file, 0x04 for
//   other kinds (devices, pipes, sockets), 0x02 more for a name that begins
//   with '.', 0x01 more when the owner may not write. A symbolic link is
//   described as itself, not as what it names: an archive entry (0x20) of
//   size 0, never a directory, so that no walk follows it and deleting it
//   deletes the link.
// - The mask works as on DOS: read-only and archive entries are always
//   taken; hidden, system and directory entries only when the mask holds
//   their bits. The root directory of drive C has a volume label entry, taken
//   only when the mask holds 0x08 (and alone when the mask is exactly 0x08).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t kDosReadOnly = 0x01;
constexpr uint8_t kDosHidden = 0x02;
constexpr uint8_t kDosSystem = 0x04;
constexpr uint8_t kDosVolumeLabel = 0x08;
constexpr uint8_t kDosDirectory = 0x10;
constexpr uint8_t kDosArchive = 0x20;

// DOS error codes the search gives.
constexpr unsigned kDosFileNotFound = 2;
constexpr unsigned kDosPathNotFound = 3;
constexpr unsigned kDosAccessDenied = 5;
constexpr unsigned kDosInvalidDrive = 15;
constexpr unsigned kDosNoMoreFiles = 18;

// The find block, laid out as DOS fills it.
#pragma pack(push, 1)
struct dosFindBlock {
  uint8_t searchState[21];  // DOS's own; the caller leaves it alone
  uint8_t attrib;           // the entry's attribute bits
  uint16_t time;            // modification time: hour << 11 | minute << 5 | second / 2
  uint16_t date;            // modification date: (year - 1980) << 9 | month << 5 | day
  uint32_t size;            // bytes; 0xFFFFFFFF for anything larger
  char name[260];           // NUL-terminated
};
#pragma pack(pop)
static_assert(offsetof(dosFindBlock, attrib) == 21 && offsetof(dosFindBlock, time) == 22 &&
                  offsetof(dosFindBlock, date) == 24 && offsetof(dosFindBlock, size) == 26 &&
                  offsetof(dosFindBlock, name) == 30,
              "DOS fills the block at these offsets");

// Starts a search for pattern (a name pattern, with or without a directory
// in front) with the attribute mask and fills the block with the first
// entry: 0, or the DOS error code (no entry at all, no such directory, ...).
unsigned dosFindFirst(const char* pattern, unsigned attributes, dosFindBlock* block);
// Fills the block with the next entry of its search: 0, or the DOS error
// code kDosNoMoreFiles at the end (also for a block whose search is gone).
unsigned dosFindNext(dosFindBlock* block);

namespace dosshim {
// The name of drive C's volume label entry.
inline constexpr char kDriveCLabel[] = "DRIVE_C";
// The attribute mask the last find-first was handed.
unsigned lastFindFirstAttributes();
}  // namespace dosshim
