// Drawing byte texts so that the terminal shows the characters they stand
// for. The byte-text editions hold names as bytes of the console's code page
// and run in the C locale, in which curses would show every byte from 0x80 on
// as '?' or "M-x": here a session draws in the character set of the locale the
// environment names (the console's code page, 65001 for a UTF-8 locale), and
// a byte sequence that is one character of it is drawn as that character.
#pragma once
#include <clocale>
#include <cwchar>

#include "ui/curses_screen.h"

namespace vok {

// While it lives, curses and the byte writer use the character set of the
// environment's locale (byte-text editions; the Unicode editions set their
// locale at start-up, and this does nothing there). Made before the curses
// session starts, so that curses learns the terminal's character set.
class TerminalCharset {
 public:
  TerminalCharset();
  ~TerminalCharset();
  TerminalCharset(const TerminalCharset&) = delete;
  TerminalCharset& operator=(const TerminalCharset&) = delete;

 private:
  locale_t own_ = static_cast<locale_t>(0);
  locale_t previous_ = static_cast<locale_t>(0);
};

// While it lives, the program's own locale is back in force (inside a
// TerminalCharset): the matcher's case folding must not change with the
// terminal's character set.
class ProgramLocale {
 public:
  ProgramLocale();
  ~ProgramLocale();
  ProgramLocale(const ProgramLocale&) = delete;
  ProgramLocale& operator=(const ProgramLocale&) = delete;

 private:
  locale_t previous_ = static_cast<locale_t>(0);
};

// Draws bytes one at a time at a window's cursor: the bytes of one character
// of the locale's character set are drawn as that character; a control
// character, a byte that is no character, and an unprintable character show
// as '?'. Stray bytes before the first character drawn (a character cut by
// the left edge) are left out.
class ByteWriter {
 public:
  // cutLeft: the text is drawn from a byte after its start.
  ByteWriter(WINDOW* window, bool cutLeft) : window_(window), cutLeft_(cutLeft) {}
  // Draws the byte, or holds it until its character is complete.
  void put(unsigned char b);
  // Draws a character that is not a byte of the text (a line character, a
  // mark) after the held bytes, which then show as '?'.
  void putOther(chtype c);
  // The text has ended: held bytes of an unfinished character show as '?'.
  void finish();
  // The text was cut: held bytes of an unfinished character are left out.
  void drop();

 private:
  void flushHeld();
  void draw(wchar_t wc);
  WINDOW* window_;
  bool cutLeft_;
  std::mbstate_t state_{};
  int held_ = 0;
  bool drawn_ = false;
};

}  // namespace vok
