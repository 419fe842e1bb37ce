// The full-screen session shared by the match chooser and the tree browser,
// and the rules for putting texts that may hold control characters (directory
// names are not always the user's own) on a terminal.
#pragma once
#include <cstdio>
#include <string>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace vok {

// One curses session on the terminal of standard input (drawn on standard
// output, or on the process's terminal when standard output is redirected). The
// session starts with newterm, so that a missing terminal or an unknown
// terminal type is reported on standard error instead of ending the process,
// and it is ended (endwin, delscreen) on every way out of the owner's scope.
class CursesScreen {
 public:
  CursesScreen();
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // Whether the screen is running; false when it could not start.
  bool started() const { return screen_ != nullptr; }
  // Ends the screen now (before a message on standard error); later calls do nothing.
  void end();
  // Where the screen is drawn: standard output, or the terminal when
  // standard output is redirected. The line end after the screen goes there.
  FILE* output() const;

 private:
  SCREEN* screen_ = nullptr;
  static FILE* openTerminal();

  FILE* terminal_ = nullptr;  // the screen's own stream on the terminal
};

// Sets the input modes of the full screens on a started screen: keys as
// curses key codes, raw rather than cbreak (CTRL-c, CTRL-q and the like arrive
// as keys, not as signals that would end the run without a go-script), no
// echo, no line-end translation, and a standard screen that scrolls.
void takeRawKeys();

// Whether a terminal could act on the character instead of showing it:
// C0 controls, DEL and C1 controls (U+0080 to U+009F).
bool isTerminalControl(unsigned long c);

#if !defined(VOK_BYTE_TEXT)
// One character of a UTF-16 text as the screens draw it.
struct Glyph {
  wchar_t wc;
  int units;  // 2 for a surrogate pair
  int width;  // columns
};

// The character at units[i]: a surrogate pair is one character whose width is
// that of its two units; a control character or a lone surrogate shows as '?'.
Glyph glyphAt(const char16_t* units, int i);
#endif

}  // namespace vok

// A byte as it is drawn on its own, in the one column the layout gives it:
// C0 controls, DEL, and every byte that the current locale does not print as
// a character of its own (the bytes of a multibyte character in a UTF-8
// locale; every byte from 0x80 on in the C locale, which curses would draw
// as two or three columns such as "M-i") show as '?'.
chtype visibleByte(unsigned char b);

// Writes a text at row and column of a window, in the wide form when the
// current locale converts it, else byte by byte (visibleByte); control
// characters show as '?'.
void cursesPutString(WINDOW* window, int row, int column, const char* t);
