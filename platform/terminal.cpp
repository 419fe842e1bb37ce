// Control characters shown visibly on the terminal, and the output session
// of a run.
#include "platform/terminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/edition.h"
#include "containers/utf.h"

namespace {

size_t showControlsInRange(unsigned char* s, size_t n, int keepLineEnds);

// While a run's output session lasts: whether standard output is a terminal,
// asked once, and the standard streams the session replaced.
int sessionDepth = 0;
int sessionTerminal = 0;
FILE* originalStdout = nullptr;
FILE* originalStderr = nullptr;

// A standard stream of the session: where it writes, whether standard
// output's buffer goes first (standard error), and whether it leads to a
// terminal, which then gets every byte through the one terminal rule. The
// first bytes of a character cut by the end of a write wait for the rest.
struct SessionStream {
  int fd;
  bool stdoutFirst;
  bool terminal;
  char held[4];  // trivially destroyed: the C library may flush after static destructors
  size_t heldCount;
};

// Writes all of n bytes to fd; false on an error.
bool writeAll(int fd, const char* bytes, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = write(fd, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

// How many bytes at the end of data begin a UTF-8 character that the next
// write may complete.
size_t unfinishedTail(const std::string& data) {
  const size_t n = data.size();
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto b = static_cast<unsigned char>(data[n - back]);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 1;
    return b <= 0xF4 && length > back ? back : 0;
  }
  return 0;
}

// The write of a session stream.
ssize_t writeSessionStream(void* cookie, const char* bytes, size_t n) {
  auto* stream = static_cast<SessionStream*>(cookie);
  if (stream->stdoutFirst) std::fflush(stdout);
  if (!stream->terminal) return writeAll(stream->fd, bytes, n) ? static_cast<ssize_t>(n) : -1;
  std::string data(stream->held, stream->heldCount);
  data.append(bytes, n);
  const size_t tail = unfinishedTail(data);
  std::memcpy(stream->held, data.data() + data.size() - tail, tail);
  stream->heldCount = tail;
  data.resize(data.size() - tail);
  const size_t shown = showControlsInRange(reinterpret_cast<unsigned char*>(&data[0]), data.size(), 1);
  return writeAll(stream->fd, data.data(), shown) ? static_cast<ssize_t>(n) : -1;
}

// The end of a session stream: a character that was never finished is
// shown by the rule as the stray bytes it is.
int closeSessionStream(void* cookie) {
  auto* stream = static_cast<SessionStream*>(cookie);
  if (stream->heldCount > 0) {
    const size_t shown =
        showControlsInRange(reinterpret_cast<unsigned char*>(stream->held), stream->heldCount, 1);
    writeAll(stream->fd, stream->held, shown);
    stream->heldCount = 0;
  }
  return 0;
}

// The state of the two session streams; static, as a run may end with exit
// while they are open.
SessionStream sessionStreams[2];

// A session stream on fd, buffered as given; nullptr when the C library
// cannot make one.
FILE* sessionStream(int fd, bool stdoutFirst, bool terminal, int buffering) {
  cookie_io_functions_t io{};
  io.write = writeSessionStream;
  io.close = closeSessionStream;
  SessionStream* cookie = &sessionStreams[fd == STDOUT_FILENO ? 0 : 1];
  cookie->fd = fd;
  cookie->stdoutFirst = stdoutFirst;
  cookie->terminal = terminal;
  cookie->heldCount = 0;
  FILE* f = fopencookie(cookie, "w", io);
  if (f == nullptr) return nullptr;
  setvbuf(f, nullptr, buffering, buffering == _IONBF ? 0 : BUFSIZ);
  return f;
}

// Puts a session stream in the place of a standard stream; the one replaced.
FILE* replaceStream(FILE*& standard, FILE* replacement) {
  if (replacement == nullptr) return nullptr;
  std::fflush(standard);
  FILE* original = standard;
  standard = replacement;
  return original;
}

// Gives a standard stream back its own.
void restoreStream(FILE*& standard, FILE*& original) {
  if (original == nullptr) return;
  std::fclose(standard);
  standard = original;
  original = nullptr;
}

}  // namespace

int stdoutIsTerminal() { return sessionDepth > 0 ? sessionTerminal : isatty(STDOUT_FILENO); }

namespace vok::terminal {

// Standard output to a terminal, and standard error to one, pass through the
// one terminal rule; standard output to a file or a pipe collects in its
// buffer, and standard error writes that buffer out before its own writes.
OutputSession::OutputSession() {
  if (sessionDepth++ > 0) return;
  sessionTerminal = isatty(STDOUT_FILENO);
  const bool errorOnTerminal = isatty(STDERR_FILENO) == 1;
  if (sessionTerminal)
    originalStdout = replaceStream(stdout, sessionStream(STDOUT_FILENO, false, true, _IOLBF));
  originalStderr = replaceStream(stderr, sessionStream(STDERR_FILENO, true, errorOnTerminal, _IONBF));
}

OutputSession::~OutputSession() {
  if (--sessionDepth > 0) return;
  std::fflush(stdout);
  restoreStream(stderr, originalStderr);
  restoreStream(stdout, originalStdout);
}

bool stdoutBuffered() { return sessionDepth > 0 && sessionTerminal == 0; }

}  // namespace vok::terminal

namespace {

// Length of the UTF-8 character at s (at most n bytes, s[0] from 0x80 on)
// and its code point; 0 when s does not start a well-formed character.
size_t utf8Character(const unsigned char* s, size_t n, unsigned long& cp) {
  char32_t c = 0;
  const int length = vok::utf::decodeUtf8(s, n, c);
  cp = c;
  return static_cast<size_t>(length);
}

bool isControl(unsigned long c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// True when the terminal's character set, named by the locale of the
// environment, has letters at 0x80 to 0x9F (the DOS and Windows code pages,
// KOI8): there a byte of that range is no control. UTF-8, the ISO 8859 sets
// and ASCII have controls there (an 8-bit terminal takes 0x9B as the start
// of a command sequence).
bool codePageHasLettersInC1() {
  static int letters = -1;
  if (letters >= 0) return letters == 1;
  letters = 0;
  locale_t own = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (own == static_cast<locale_t>(0)) return false;
  std::string codeset = nl_langinfo_l(CODESET, own);
  freelocale(own);
  for (char& c : codeset) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool controls = codeset == "UTF-8" || codeset.rfind("ISO-8859", 0) == 0 ||
                        codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset.empty();
  letters = controls ? 0 : 1;
  return letters == 1;
}

// The code point a stray byte (no part of a well-formed UTF-8 character)
// stands for in the rule: itself in the Unicode editions, where 0x80 to 0x9F
// are controls; in the byte-text editions a letter of the code page, unless
// the terminal's character set has controls there.
unsigned long strayByteAs(unsigned char b) {
  if (!vok::edition::byteText) return b;
  return codePageHasLettersInC1() ? 0xFF : b;
}

// The rule over n bytes in place; the bytes kept. Every shown control takes
// one '?', so the text never grows.
size_t showControlsInRange(unsigned char* s, size_t n, int keepLineEnds) {
  unsigned char* to = s;
  const unsigned char* p = s;
  while (n > 0) {
    size_t length = 1;
    unsigned long cp = *p;
    if (*p >= 0x80) {
      length = utf8Character(p, n, cp);
      if (length == 0) {
        length = 1;
        cp = strayByteAs(*p);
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
  return static_cast<size_t>(to - s);
}

}  // namespace

// The one terminal rule. UTF-8 is decoded: a C0 control, DEL, a C1 control,
// or a stray byte 0x80 to 0x9F (a control on an 8-bit terminal) shows as one
// '?'. In the byte-text editions a stray byte 0x80 to 0x9F stays where the
// terminal's code page has letters there (see strayByteAs), but a C1 control
// written in UTF-8 (C2 80 to C2 9F) still shows as '?'.
void showControlsInPlace(char* s, int keepLineEnds) {
  if (s == nullptr) return;
  const size_t shown = showControlsInRange(reinterpret_cast<unsigned char*>(s), std::strlen(s), keepLineEnds);
  s[shown] = '\0';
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
