// Last-error state of the Win32 layer and the errno mapping.
#include <cerrno>

#include "platform/win32/shim/windows.h"

namespace {
// One value for the whole process; nothing here clears it, so read it right after a call reports
// failure.
DWORD lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD code) { lastError = code; }

// Only translates: the caller passes errno in and stores the result itself, as failWithErrno does.
DWORD win32ErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_DIRECTORY;
    // Both give one code, so the code alone cannot tell which errno occurred.
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBUSY: return ERROR_BUSY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC: return ERROR_DISK_FULL;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case EILSEQ: return ERROR_NO_UNICODE_TRANSLATION;
    // An unlisted errno such as EIO still yields an error code, not ERROR_SUCCESS.
    default: return ERROR_INVALID_FUNCTION;
  }
}
