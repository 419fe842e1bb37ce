// Console output and display width of the DOS editions: texts are bytes of
// the console's code page, printed as they are, one column a byte. Only a
// terminal gets the control characters of a message shown as '?', so that a
// directory name cannot drive it; files and pipes get every byte.
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "containers/containers.h"
#include "platform/platform.h"
#include "platform/terminal.h"

namespace {

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

}  // namespace

// Prints a formatted message on standard output, which may be redirected.
void consolePrintf(const char* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  if (!stdoutIsTerminal()) {
    std::vprintf(format, args);
    va_end(args);
    return;
  }
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length >= 0 && length < INT_MAX) {
    std::unique_ptr<char, FreeDeleter> message(textNewSize(length + 1));  // exits when memory is gone
    std::vsnprintf(message.get(), static_cast<size_t>(length) + 1, format, again);
    showControlsInPlace(message.get(), 1);
    std::fputs(message.get(), stdout);
  }
  va_end(again);
}

// The columns a text takes: one a byte.
int displayWidth(const char* t) { return t != nullptr ? static_cast<int>(std::strlen(t)) : 0; }
