// Text encoding of the Windows editions: every text inside the program is
// UTF-8, the system's wide calls and the console take UTF-16. Here are the two
// conversion wrappers and consolePrintf, the printf for messages that carry
// UTF-8 texts such as paths.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/terminal.h"
#include "platform/win32/shim/console.h"
#include "platform/win32/shim/nls.h"

// UTF-8 to UTF-16 into out (units, NUL included); the units without the NUL,
// or -1 (out then holds the empty text when it has room for it).
int utf8ToUtf16(char16_t* out, const char* in, int units) {
  if (out == nullptr || in == nullptr || units <= 0) return -1;
  int n = MultiByteToWideChar(CP_UTF8, 0, in, -1, out, units);
  if (n <= 0) {
    out[0] = 0;
    return -1;
  }
  return n - 1;
}

// UTF-16 to UTF-8 into out (bytes, NUL included); the bytes without the NUL,
// or -1 (out then holds the empty text when it has room for it).
int utf16ToUtf8(char* out, const char16_t* in, int bytes) {
  if (out == nullptr || in == nullptr || bytes <= 0) return -1;
  int n = WideCharToMultiByte(CP_UTF8, 0, in, -1, out, bytes, nullptr, nullptr);
  if (n <= 0) {
    out[0] = '\0';
    return -1;
  }
  return n - 1;
}

namespace {

// The fallback for a message that cannot be converted: "A:" and the message
// formatted from the format as it came. Flushed like every other message, so
// that what follows on standard error comes after it.
void printUnconverted(const char* format, va_list args) {
  std::printf("A:");
  std::vprintf(format, args);
  std::fflush(stdout);
}

// Writes the message where standard output leads: the console gets it in
// UTF-16; a file or a pipe gets the UTF-8 bytes, which a console write would
// lose.
void writeMessage(const char* message, const char16_t* wide) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) {
    DWORD written = 0;
    size_t units = 0;
    while (wide[units] != 0) ++units;
    WriteConsoleW(out, wide, static_cast<DWORD>(units), &written, nullptr);
    return;
  }
  std::fwrite(message, 1, std::strlen(message), stdout);
  std::fflush(stdout);  // keeps the order with standard error, as a console write would
}

}  // namespace

// printf for messages that hold UTF-8 texts; the format is a text of the ANSI
// code page. A message is cut to DD_MAXPATH - 1 bytes.
void consolePrintf(const char* format, ...) {
  char16_t wideFormat[DD_MAXPATH];
  char utf8Format[DD_MAXPATH];
  char message[DD_MAXPATH];
  char16_t wideMessage[DD_MAXPATH];
  if (format == nullptr) return;

  va_list args;
  va_start(args, format);
  // A format whose UTF-8 form does not fit (no format of the program comes
  // near it) takes the fallback instead of being used half converted.
  bool formatFits =
      MultiByteToWideChar(CP_ACP, 0, format, -1, wideFormat, DD_MAXPATH) > 0 &&
      WideCharToMultiByte(CP_UTF8, 0, wideFormat, -1, utf8Format, DD_MAXPATH, nullptr, nullptr) > 0;
  if (!formatFits) {
    printUnconverted(format, args);
    va_end(args);
    return;
  }
  va_list again;
  va_copy(again, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int formatted = std::vsnprintf(message, sizeof message, utf8Format, args);
#pragma GCC diagnostic pop
  va_end(args);
  if (formatted < 0) message[0] = '\0';
  // Paths in the message must not drive the terminal; files and pipes get the bytes.
  if (stdoutIsTerminal()) showControlsInPlace(message, 1);
  if (MultiByteToWideChar(CP_UTF8, 0, message, -1, wideMessage, DD_MAXPATH) <= 0) {
    printUnconverted(format, again);
    va_end(again);
    return;
  }
  va_end(again);
  writeMessage(message, wideMessage);
}
