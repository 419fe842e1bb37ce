// The full-screen session shared by the match chooser and the tree browser,
// and the rules for putting texts that may hold control characters (directory
// names are not always the user's own) on a terminal.
#pragma once
#include <string>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

namespace vok {

// One curses session on the terminal of standard input and output. The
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

 private:
  SCREEN* screen_ = nullptr;
};

// Whether a terminal could act on the character instead of showing it:
// C0 controls, DEL and C1 controls (U+0080 to U+009F).
bool isTerminalControl(unsigned long c);

// The text as it may be written to a terminal: every control character that
// isTerminalControl names, and every stray byte 0x80 to 0x9F that is not part
// of a UTF-8 character, becomes '?'. The byte-text editions replace C0
// controls and DEL only, as their bytes 0x80 to 0x9F are code-page letters.
// A NULL text gives the empty text.
std::string terminalVisible(const char* t);

}  // namespace vok

// Writes a text at row and column of a window, in the wide form when the
// current locale converts it, else byte by byte; control characters show as '?'.
void cursesPutString(WINDOW* window, int row, int column, const char* t);
