// Text encoding of the Windows editions: every text inside the program is
// UTF-8, the system's wide calls and the console take UTF-16. Here are the two
// conversion wrappers and consolePrintf, the printf for messages that carry
// UTF-8 texts such as paths.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "containers/utf.h"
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

constexpr char16_t kStrayByteBase = 0xDC00;  // a stray byte b stands as 0xDC00 + b

using vok::utf::decodeUtf8;
using vok::utf::encodeUtf8;

// The fallback for a message that cannot be converted: "A:" and the message
// formatted from the format as it came. Flushed like every other message, so
// that what follows on standard error comes after it.
void printUnconverted(const char* format, va_list args) {
  std::printf("A:");
  std::vprintf(format, args);
  if (!vok::terminal::stdoutBuffered()) std::fflush(stdout);
}

// Writes the message to the console in UTF-16.
void writeToConsole(const char16_t* wide) {
  DWORD written = 0;
  size_t units = 0;
  while (wide[units] != 0) ++units;
  WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), wide, static_cast<DWORD>(units), &written, nullptr);
}

// True when standard output is the console, which takes UTF-16.
bool stdoutIsConsole() {
  if (vok::terminal::stdoutBuffered()) return false;  // a file or a pipe, as the run found once
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// A file or a pipe gets the whole message as UTF-8 bytes: the programs that
// read it must never find a line cut short, as the console's cut would.
void writeWholeMessage(const char* utf8Format, va_list args) {
  va_list again;
  va_copy(again, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  char line[DD_MAXPATH];  // most messages fit; a longer one is formatted again, whole
  int length = std::vsnprintf(line, sizeof line, utf8Format, args);
  if (length > 0 && static_cast<size_t>(length) < sizeof line) {
    std::fwrite(line, 1, static_cast<size_t>(length), stdout);
  } else if (length > 0) {
    std::vector<char> message(static_cast<size_t>(length) + 1);
    std::vsnprintf(message.data(), message.size(), utf8Format, again);
    std::fwrite(message.data(), 1, static_cast<size_t>(length), stdout);
  }
#pragma GCC diagnostic pop
  va_end(again);
  // Keeps the order with standard error, as a console write would; a run's
  // output session keeps it without a write per message.
  if (!vok::terminal::stdoutBuffered()) std::fflush(stdout);
}

}  // namespace

// UTF-8 to UTF-16 for a name or path: stray bytes become lone units.
int pathToUtf16(char16_t* out, const char* in, int units) {
  if (out == nullptr || in == nullptr || units <= 0) return -1;
  auto* p = reinterpret_cast<const unsigned char*>(in);
  size_t left = std::strlen(in);
  int written = 0;
  while (left > 0) {
    if (*p < 0x80) {  // ASCII stands as itself; most names are nothing else
      if (written + 1 >= units) {
        out[0] = 0;
        return -1;
      }
      out[written++] = *p++;
      --left;
      continue;
    }
    char32_t cp = 0;
    int length = decodeUtf8(p, left, cp);
    int need = length == 0 || cp < 0x10000 ? 1 : 2;
    if (written + need >= units) {
      out[0] = 0;
      return -1;
    }
    if (length == 0) {
      out[written++] = static_cast<char16_t>(kStrayByteBase + *p);
      length = 1;
    } else if (need == 1) {
      out[written++] = static_cast<char16_t>(cp);
    } else {
      written += vok::utf::encodeUtf16(cp, out + written);
    }
    p += length;
    left -= static_cast<size_t>(length);
  }
  out[written] = 0;
  return written;
}

// UTF-16 to UTF-8 for a name or path: lone units of stray bytes become the
// bytes again.
int pathToUtf8(char* out, const char16_t* in, int bytes) {
  if (out == nullptr || in == nullptr || bytes <= 0) return -1;
  int written = 0;
  for (const char16_t* u = in; *u != 0; ++u) {
    if (*u < 0x80) {  // ASCII stands as itself; most names are nothing else
      if (written + 1 >= bytes) {
        out[0] = '\0';
        return -1;
      }
      out[written++] = static_cast<char>(*u);
      continue;
    }
    char piece[4];
    int n = 0;
    char32_t unit = *u;
    if (vok::utf::startsPair(u)) {
      n = encodeUtf8(vok::utf::pairValue(u), piece);
      ++u;
    } else if (unit >= kStrayByteBase + 0x80 && unit <= kStrayByteBase + 0xFF) {
      piece[0] = static_cast<char>(unit - kStrayByteBase);
      n = 1;
    } else {
      n = encodeUtf8(vok::utf::isSurrogate(unit) ? 0xFFFD : unit, piece);
    }
    if (written + n >= bytes) {
      out[0] = '\0';
      return -1;
    }
    std::memcpy(out + written, piece, static_cast<size_t>(n));
    written += n;
  }
  out[written] = '\0';
  return written;
}

// printf for messages that hold UTF-8 texts; the format is a text of the ANSI
// code page. A message to the console is cut to DD_MAXPATH - 1 bytes; a file
// or a pipe gets all of it.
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
  if (!stdoutIsConsole()) {
    writeWholeMessage(utf8Format, args);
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
  writeToConsole(wideMessage);
}
