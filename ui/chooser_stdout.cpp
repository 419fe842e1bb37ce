// The numbered chooser on standard output: the list or the stack printed
// one entry a line, a number read from standard input.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/i18n.h"
#include "containers/guards.h"
#include "database/input.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "ui/chooser.h"
#include "ui/chooser_stack.h"
#include "ui/curses_screen.h"  // last: curses defines macros with common names

namespace {

constexpr int kStdoutDumpFlag = 2;        // the stdout-mode bit of a dump without asking
constexpr size_t kDumpPiece = 64 * 1024;  // bytes of dumped entries written at once

// A text as the numbered chooser prints it: as stored into a file or a pipe,
// with control characters made visible on a terminal.
std::string shownOnStdout(const char* t, bool terminal) {
  if (t == nullptr) return std::string();
  return terminal ? std::string(vok::TextGuard(withVisibleControls(t)).get()) : std::string(t);
}

// Writes the entries of a list one a line, as consolePrintf("%s\n", entry)
// writes each. A file or a pipe gets every message of the console print as
// the bytes it formats, so while the run collects standard output for one
// (stdoutBuffered), the entries go into that buffer as they are, gathered in
// large pieces (nothing else is printed meanwhile), without a console print's
// conversions for each; a console or terminal gets them through the console
// print.
void dumpEntries(nameset list, bool terminal) {
  if (!vok::terminal::stdoutBuffered()) {
    for (unsigned i = 0; i < list->size; ++i)
      consolePrintf("%s\n", shownOnStdout(list->array[i], terminal).c_str());
    return;
  }
  std::vector<char> piece(kDumpPiece);
  size_t used = 0;
  for (unsigned i = 0; i < list->size; ++i) {
    const char* entry = list->array[i] != nullptr ? list->array[i] : "";
    const size_t n = std::strlen(entry);
    if (used + n + 1 > piece.size()) {
      std::fwrite(piece.data(), 1, used, stdout);
      used = 0;
    }
    if (n + 1 > piece.size()) {  // longer than a piece: written on its own
      std::fwrite(entry, 1, n, stdout);
      std::putchar('\n');
      continue;
    }
    std::memcpy(piece.data() + used, entry, n);
    piece[used + n] = '\n';
    used += n + 1;
  }
  std::fwrite(piece.data(), 1, used, stdout);
}

}  // namespace

using vok::chooser::stackIsShowable;
using vok::chooser::stackStart;

// The numbered chooser: the list or stack on standard output, a number typed.
int chooseOnStdout(nameset list, VokStack stack, int perfect, int stdoutMode) {
  const bool dump = (stdoutMode & kStdoutDumpFlag) != 0;
  const bool terminal = stdoutIsTerminal() == 1;
  if (list != nullptr) {
    sortNameset(list);
    if (dump) {
      dumpEntries(list, terminal);
      return kChooseNone;
    }
    for (unsigned i = 0; i < list->size; ++i)
      std::printf("%lu  %s\n", static_cast<unsigned long>(i + 1),
                  shownOnStdout(list->array[i], terminal).c_str());
    std::printf("%s", perfect ? _("\nPerfect ") : _("\nWild "));
    std::printf(_("match for %lu directories.\n"), static_cast<unsigned long>(list->size));
    std::printf("%s", _("Please choose one (<Enter> to abort): "));
    std::fflush(stdout);
    return askNumber();
  }
  if (!stackIsShowable(stack)) return kChooseNone;
  const int size = static_cast<int>(VokStackCount(stack));
  const int start = stackStart(stack);
  for (int i = 1; i <= size; ++i) {
    const int slot = (start + i - 1) % size;
    if (!dump) std::printf("%2d ", i);
    std::printf("%s", shownOnStdout(VokStackAt(static_cast<unsigned>(slot), stack), terminal).c_str());
    if (slot == VokStackCurrent(stack)) std::printf(" *");
    std::printf("\n");
  }
  if (dump) {
    std::fflush(stdout);
    return kChooseNone;
  }
  std::printf("%s", _("\nPlease choose one (<Enter> to abort): "));
  std::fflush(stdout);
  const int n = askNumber();
  if (n < 1 || n > size) return kChooseNone;
  const int slot = (start + n - 1) % size;
  VokStackSetCurrent(slot, stack);
  return slot;
}
