// Console calls of the Win32 layer over stdio: the standard handles stand for
// the streams stdin, stdout and stderr, a handle is a console when its stream
// is a terminal, and a console write is converted to the locale's code page,
// written through the stream and flushed, as a console shows it at once.
#include "platform/win32/shim/console.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <string>

#include "platform/win32/shim/nls.h"

namespace {

// What a standard handle points at.
struct StdStream {
  DWORD which;
};

StdStream inputStream{STD_INPUT_HANDLE};
StdStream outputStream{STD_OUTPUT_HANDLE};
StdStream errorStream{STD_ERROR_HANDLE};

// The standard stream behind a handle, or nullptr when it is none of ours.
StdStream* streamOf(HANDLE h) {
  for (StdStream* s : {&inputStream, &outputStream, &errorStream})
    if (h == static_cast<HANDLE>(s)) return s;
  return nullptr;
}

FILE* fileOf(const StdStream& s) {
  if (s.which == STD_INPUT_HANDLE) return stdin;
  return s.which == STD_OUTPUT_HANDLE ? stdout : stderr;
}

// The descriptor a standard handle stands for (the streams may be replaced
// by ones of the program's own, which have none).
int descriptorOf(const StdStream& s) {
  if (s.which == STD_INPUT_HANDLE) return STDIN_FILENO;
  return s.which == STD_OUTPUT_HANDLE ? STDOUT_FILENO : STDERR_FILENO;
}

bool isConsole(const StdStream& s) { return isatty(descriptorOf(s)) == 1; }

}  // namespace

HANDLE GetStdHandle(DWORD nStdHandle) {
  switch (nStdHandle) {
    case STD_INPUT_HANDLE: return &inputStream;
    case STD_OUTPUT_HANDLE: return &outputStream;
    case STD_ERROR_HANDLE: return &errorStream;
    default: SetLastError(ERROR_INVALID_HANDLE); return INVALID_HANDLE_VALUE;
  }
}

BOOL GetConsoleMode(HANDLE hConsoleHandle, DWORD* lpMode) {
  StdStream* s = streamOf(hConsoleHandle);
  if (!s || !isConsole(*s)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!lpMode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpMode = s->which == STD_INPUT_HANDLE ? (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)
                                         : (ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  return TRUE;
}

BOOL WriteConsoleW(HANDLE hConsoleOutput, const void* lpBuffer, DWORD nNumberOfCharsToWrite,
                   DWORD* lpNumberOfCharsWritten, void* /*lpReserved*/) {
  if (lpNumberOfCharsWritten) *lpNumberOfCharsWritten = 0;
  StdStream* s = streamOf(hConsoleOutput);
  if (!s || s->which == STD_INPUT_HANDLE || !isConsole(*s)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (nNumberOfCharsToWrite == 0) return TRUE;
  if (!lpBuffer || nNumberOfCharsToWrite > static_cast<DWORD>(INT_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const WCHAR* units = static_cast<const WCHAR*>(lpBuffer);
  int count = static_cast<int>(nNumberOfCharsToWrite);
  UINT page = GetConsoleOutputCP();
  int bytes = WideCharToMultiByte(page, 0, units, count, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return FALSE;
  std::string converted;
  try {
    converted.resize(static_cast<size_t>(bytes));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  if (WideCharToMultiByte(page, 0, units, count, &converted[0], bytes, nullptr, nullptr) != bytes)
    return FALSE;
  FILE* f = fileOf(*s);
  errno = 0;
  if (std::fwrite(converted.data(), 1, converted.size(), f) != converted.size() || std::fflush(f) != 0) {
    SetLastError(errno ? win32ErrorFromErrno(errno) : ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  if (lpNumberOfCharsWritten) *lpNumberOfCharsWritten = nNumberOfCharsToWrite;
  return TRUE;
}
