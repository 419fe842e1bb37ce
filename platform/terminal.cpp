// Control characters shown visibly on the terminal, and the output session
// of a run.
#include "platform/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/edition.h"

namespace {

// While a run's output session lasts: whether standard output is a terminal,
// asked once, and the standard error stream the session replaced.
int sessionDepth = 0;
int sessionTerminal = 0;
FILE* originalStderr = nullptr;

// The write of the session's standard error: standard output's buffer first,
// so that what the two say reaches a shared file or terminal in order.
ssize_t writeAfterStdout(void*, const char* bytes, size_t n) {
  std::fflush(stdout);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = write(STDERR_FILENO, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(w);
  }
  return static_cast<ssize_t>(n);
}

// Standard error as an unbuffered stream that writes through writeAfterStdout;
// nullptr when the C library cannot make one.
FILE* orderedStderr() {
  cookie_io_functions_t io{};
  io.write = writeAfterStdout;
  FILE* f = fopencookie(nullptr, "w", io);
  if (f != nullptr) setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

}  // namespace

int stdoutIsTerminal() { return sessionDepth > 0 ? sessionTerminal : isatty(STDOUT_FILENO); }

namespace vok::terminal {

OutputSession::OutputSession() {
  if (sessionDepth++ > 0) return;
  sessionTerminal = isatty(STDOUT_FILENO);
  if (sessionTerminal) return;
  std::fflush(stderr);
  if (FILE* ordered = orderedStderr()) {
    originalStderr = stderr;
    stderr = ordered;
  }
}

OutputSession::~OutputSession() {
  if (--sessionDepth > 0) return;
  std::fflush(stdout);
  if (originalStderr != nullptr) {
    std::fclose(stderr);
    stderr = originalStderr;
    originalStderr = nullptr;
  }
}

bool stdoutBuffered() { return sessionDepth > 0 && sessionTerminal == 0; }

}  // namespace vok::terminal

namespace {

// Length of the UTF-8 character at s (at most n bytes) and its code point;
// 0 when s does not start a well-formed character.
size_t utf8Character(const unsigned char* s, size_t n, unsigned long& cp) {
  size_t length = s[0] >= 0xF0 ? 4 : s[0] >= 0xE0 ? 3 : s[0] >= 0xC2 ? 2 : 0;
  if (length == 0 || s[0] > 0xF4 || length > n) return 0;
  cp = s[0] & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

bool isControl(unsigned long c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

// The Unicode editions decode UTF-8: a C1 control, or a stray byte 0x80 to
// 0x9F (a control on an 8-bit terminal), shows as one '?'. In the byte-text
// editions 0x80 to 0x9F are letters of the code page and stay, but a C1
// control written in UTF-8 (C2 80 to C2 9F) still shows as '?', since the
// host's terminal reads UTF-8.
void showControlsInPlace(char* s, int keepLineEnds) {
  if (s == nullptr) return;
  auto* to = reinterpret_cast<unsigned char*>(s);
  const auto* p = to;
  size_t n = std::strlen(s);
  while (n > 0) {
    size_t length = 1;
    unsigned long cp = *p;
    if (*p >= 0x80) {
      length = utf8Character(p, n, cp);
      if (length == 0) {
        length = 1;
        cp = vok::edition::byteText ? 0xFF : *p;
      }
    }
    if (*p == '\n' && keepLineEnds == 1) {
      *to++ = *p;
    } else if (isControl(cp)) {
      *to++ = '?';
    } else {
      std::memmove(to, p, length);
      to += length;
    }
    p += length;
    n -= length;
  }
  *to = '\0';
}

text withVisibleControls(const char* t) {
  text out = textNew(t != nullptr ? t : "");
  showControlsInPlace(out, 0);
  return out;
}

text terminalSafe(const char* t) {
  text out = textNew(t != nullptr ? t : "");
  if (stdoutIsTerminal()) showControlsInPlace(out, 0);
  return out;
}
