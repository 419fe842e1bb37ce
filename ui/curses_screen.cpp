// The curses session of the full-screen choosers and the terminal-safe forms
// of the texts they draw.
#include "ui/curses_screen.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/edition.h"
#include "config/i18n.h"
#include "containers/guards.h"
#include "containers/utf.h"
#include "platform/platform.h"
#include "platform/terminal.h"

// clang-format off
#include <term.h>  // setupterm, tigetstr: after curses.h, and last for its many macros
// clang-format on

namespace {

constexpr int kEscapeDelayMs = 50;

#if !defined(VOK_BYTE_TEXT)
// Wide form of the text cursesPutString writes; reused by every call.
wchar_t putBuffer[DD_MAXPATH];
#endif

// Writes bytes at the window's cursor, each in one column.
void putBytesVisibly(WINDOW* window, const char* t) {
  for (const char* p = t; *p; ++p) waddch(window, visibleByte(static_cast<unsigned char>(*p)));
}

}  // namespace

namespace vok {

// Keys raw and unechoed on the started screen, as both full screens take them.
void takeRawKeys() {
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  raw();
  noecho();
  nonl();
  scrollok(stdscr, TRUE);
}

// Starts curses when the keys come from a terminal that curses knows. The
// screen is drawn on standard output when that is the terminal, else (the
// output redirected, as in "vok proj > out") on the process's terminal, as a
// console program draws on its console whatever its standard output is.
CursesScreen::CursesScreen() {
  terminal_ = openTerminal();
  if (isatty(STDIN_FILENO) != 1 || terminal_ == nullptr) {
    std::fprintf(stderr, "%s",
                 _("Vok: error: the full screen needs a terminal on standard input and output.\n"));
    return;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') {
    std::fprintf(stderr, "%s", _("Vok: error: the terminal type is not set (TERM).\n"));
    return;
  }
  // The terminal type is looked up on its own first: newterm would report an
  // unknown type too, but it loses memory on that way out, and a type without
  // cursor addressing (such as "dumb") would start a screen that cannot work.
  int status = 0;
  if (setupterm(nullptr, fileno(terminal_), &status) != OK) {
    std::fprintf(stderr, _("Vok: error: unknown terminal type %s.\n"),
                 TextGuard(withVisibleControls(term)).get());
    return;
  }
  const char* cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!addressable) {
    std::fprintf(stderr, _("Vok: error: the terminal type %s cannot show the full screen.\n"),
                 TextGuard(withVisibleControls(term)).get());
    return;
  }
  std::fflush(stdout);  // what was printed before stays in front of the screen
  screen_ = newterm(nullptr, terminal_, stdin);
  if (screen_ == nullptr) {
    std::fprintf(stderr, _("Vok: error: unknown terminal type %s.\n"),
                 TextGuard(withVisibleControls(term)).get());
    return;
  }
  // Escape leaves the chooser: wait only briefly for the rest of a key
  // sequence after it (a whole second by default, which also swallows what
  // the user types next), unless the user set ESCDELAY.
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMs);
}

// Ends the screen if the owner has not done so already.
CursesScreen::~CursesScreen() {
  end();
  if (terminal_ != nullptr) std::fclose(terminal_);
}

// Gives the terminal back in the state it had before the screen started.
void CursesScreen::end() {
  if (screen_ == nullptr) return;
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
}

// The stream the screen is drawn on.
FILE* CursesScreen::output() const { return terminal_ != nullptr ? terminal_ : stdout; }

// A stream of the screen's own on the terminal: standard output's descriptor
// when that is the terminal, else the process's terminal; NULL when there is
// none. Standard output itself may pass its bytes through the terminal rule,
// which the screen's own control sequences must not meet.
FILE* CursesScreen::openTerminal() {
  FILE* terminal = nullptr;
  if (isatty(STDOUT_FILENO) == 1) {
    const int fd = dup(STDOUT_FILENO);
    if (fd >= 0 && (terminal = fdopen(fd, "w")) == nullptr) close(fd);
  } else if (isatty(STDIN_FILENO) == 1) {
    terminal = std::fopen("/dev/tty", "w");
  }
  if (terminal != nullptr && isatty(fileno(terminal)) != 1) {
    std::fclose(terminal);
    terminal = nullptr;
  }
  return terminal;
}

// C0 controls, DEL and the C1 controls.
bool isTerminalControl(unsigned long c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

#if !defined(VOK_BYTE_TEXT)
// The character at units[i], a pair joined, what a terminal acts on as '?'.
Glyph glyphAt(const char16_t* units, int i) {
  const char16_t c = units[i];
  Glyph g{static_cast<wchar_t>(c), 1, vok_wcwidth(c)};
  if (utf::startsPair(units + i)) {
    g.wc = static_cast<wchar_t>(utf::pairValue(units + i));
    g.units = 2;
    g.width = vok_wcwidth(c) + vok_wcwidth(units[i + 1]);
  } else if (utf::isSurrogate(c) || isTerminalControl(c)) {
    g.wc = L'?';
    g.width = 1;
  }
  return g;
}
#endif

}  // namespace vok

// A byte in one column: what the locale prints as a character stays.
chtype visibleByte(unsigned char b) {
  if (b < 0x20 || b == 0x7F) return '?';
  if (b >= 0x80 && std::isprint(b) == 0) return '?';
  return b;
}

// Writes a text at a place of a window, wide when the locale converts it.
void cursesPutString(WINDOW* window, int row, int column, const char* t) {
  if (window == nullptr || t == nullptr) return;
#if !defined(VOK_BYTE_TEXT)
  const size_t n = std::mbstowcs(putBuffer, t, DD_MAXPATH);
  if (n != static_cast<size_t>(-1) && n < DD_MAXPATH) {
    for (size_t i = 0; i < n; ++i)
      if (vok::isTerminalControl(static_cast<unsigned long>(putBuffer[i]))) putBuffer[i] = L'?';
    mvwaddwstr(window, row, column, putBuffer);
    return;
  }
#endif
  if (wmove(window, row, column) == ERR) return;
  putBytesVisibly(window, t);
}
