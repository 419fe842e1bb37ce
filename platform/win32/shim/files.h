// The file, directory and drive services of the Win32 layer: the C run
// time's wide directory search, wide stat, drive calls and file removal, and
// the Win32 current, change, make and remove directory calls and system
// message texts, over POSIX.
//
// Host model: one drive, C: (drive number 3, mask bit 2). A path that begins
// with "c:" or "C:" stands for the rest of the path, so "c:/x" is the host's
// "/x", "c:x" is "x" in the current directory and "c:" alone is the current
// directory (drive C's current directory is the process's). Paths on other
// drives do not exist here. A server path ("//server/share/rest") names the
// folder of a mounted share (mounts.h); other server paths do not exist. Both
// separators are accepted. The current directory is given as the host has it
// ("/home/user", no drive), or as a server path ("//server/share/dir") when
// it lies on a mounted share. Host names are taken as UTF-8; a byte that is not
// part of valid UTF-8 stands as the lone unit U+DC80 + (byte - 0x80) in
// UTF-16, so every host name round-trips.
//
// The search reports a symbolic link with FILE_ATTRIBUTE_REPARSE_POINT and
// never with the directory bit, whatever it points to; the wide stat follows
// links as the host's stat does. Errors set errno (run-time calls) and the
// last error (both kinds); FormatMessageA gives the host's strerror text.
#pragma once
#include <sys/stat.h>

#include <cstdarg>
#include <cstdint>

#include "platform/win32/shim/windows.h"

// The host's <sys/stat.h> makes these names macros for its own record; here
// they are the fields of the run time's stat record (host code in the layer
// reads st_mtim and friends).
#undef st_atime
#undef st_mtime
#undef st_ctime

typedef void* HLOCAL;

constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;

// File attribute bits, as the search reports them.
constexpr unsigned FILE_ATTRIBUTE_READONLY = 0x01;
constexpr unsigned FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr unsigned FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr unsigned FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr unsigned FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr unsigned FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
// The run time's names for the same bits.
constexpr unsigned _A_NORMAL = 0x00;
constexpr unsigned _A_RDONLY = FILE_ATTRIBUTE_READONLY;
constexpr unsigned _A_HIDDEN = FILE_ATTRIBUTE_HIDDEN;
constexpr unsigned _A_SYSTEM = FILE_ATTRIBUTE_SYSTEM;
constexpr unsigned _A_SUBDIR = FILE_ATTRIBUTE_DIRECTORY;
constexpr unsigned _A_ARCH = FILE_ATTRIBUTE_ARCHIVE;

// One entry of a wide directory search.
struct _wfinddata_t {
  unsigned attrib;      // FILE_ATTRIBUTE_* bits
  int64_t time_create;  // the host's status-change time
  int64_t time_access;
  int64_t time_write;
  uint32_t size;  // bytes; 0 for directories and links, 0xFFFFFFFF above that
  WCHAR name[260];
};

// Opens a search for filespec ("dir/pattern", '*' and '?' wildcards, no case,
// "*.*" and "*" match every name) and fills the first entry: the search
// handle, or -1 with errno ENOENT when nothing matches.
intptr_t _wfindfirst(const WCHAR* filespec, _wfinddata_t* fileinfo);
// Fills the next entry: 0, or -1 with errno ENOENT at the end.
int _wfindnext(intptr_t handle, _wfinddata_t* fileinfo);
// Ends a search: 0, or -1 with errno EINVAL for a handle that is not open.
int _findclose(intptr_t handle);

// Type bits of the stat mode (the host's values).
constexpr unsigned _S_IFMT = 0xF000;
constexpr unsigned _S_IFDIR = 0x4000;
constexpr unsigned _S_IFCHR = 0x2000;
constexpr unsigned _S_IFIFO = 0x1000;
constexpr unsigned _S_IFREG = 0x8000;

// The run time's stat record (64-bit sizes and times).
struct _stat {
  uint32_t st_dev;
  uint64_t st_ino;
  unsigned short st_mode;  // type and permission bits
  short st_nlink;
  short st_uid;
  short st_gid;
  uint32_t st_rdev;
  int64_t st_size;
  int64_t st_atime;
  int64_t st_mtime;
  int64_t st_ctime;
};

// Status of path, links followed: 0, or -1 with errno.
int _wstat(const WCHAR* path, struct _stat* buffer);
// Deletes a file (never a directory): 0, or -1 with errno.
int _wremove(const WCHAR* path);

// The current drive number, 1 for A: always 3.
int _getdrive();
// Makes drive number drive current: 0, or -1 with errno EACCES (and the last
// error ERROR_INVALID_DRIVE) for a drive that does not exist.
int _chdrive(int drive);
// The mask of existing drives, bit 0 for A: 0x4.
unsigned long _getdrives();

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// The Win32 directory calls: non-zero on success, FALSE with the last error.
BOOL SetCurrentDirectoryW(LPCWSTR lpPathName);
BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectoryW(LPCWSTR lpPathName);
// Units written without the NUL; when nBufferLength is too small, the size
// needed with the NUL and nothing written; 0 on failure, with the last error.
DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);

constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x2000;
constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0xFF;
constexpr DWORD LANG_NEUTRAL = 0x00;
constexpr DWORD SUBLANG_DEFAULT = 0x01;
constexpr DWORD MAKELANGID(DWORD primary, DWORD sub) { return (sub << 10) | primary; }
constexpr DWORD LANG_USER_DEFAULT = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);

// The text of a system error code, from the system message table only
// (FORMAT_MESSAGE_FROM_SYSTEM): the host's strerror text for the errno the
// code came from, without a line end. With FORMAT_MESSAGE_ALLOCATE_BUFFER,
// lpBuffer is really a char** that receives a buffer to be freed with
// LocalFree; else the text goes into lpBuffer of nSize bytes. Returns the
// text's length, or 0 with the last error (ERROR_MR_MID_NOT_FOUND for a code
// without a text).
DWORD FormatMessageA(DWORD dwFlags, const void* lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                     LPSTR lpBuffer, DWORD nSize, va_list* Arguments);
// Frees a buffer that FormatMessageA allocated: NULL.
HLOCAL LocalFree(HLOCAL hMem);
