// Byte texts on the terminal in the character set of the environment's
// locale, with every control character and every byte that is no character
// shown visibly.
#include "ui/bytedraw.h"

#include <cwctype>

#include "config/edition.h"

namespace vok {

// Takes on the environment's character set in the byte-text editions.
TerminalCharset::TerminalCharset() {
  if (!edition::byteText) return;
  own_ = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (own_ != static_cast<locale_t>(0)) previous_ = uselocale(own_);
}

// Gives the program its own locale back.
TerminalCharset::~TerminalCharset() {
  if (own_ == static_cast<locale_t>(0)) return;
  uselocale(previous_);
  freelocale(own_);
}

// The program's locale for the life of the scope.
ProgramLocale::ProgramLocale() {
  if (edition::byteText) previous_ = uselocale(LC_GLOBAL_LOCALE);
}

// The locale the scope found.
ProgramLocale::~ProgramLocale() {
  if (previous_ != static_cast<locale_t>(0)) uselocale(previous_);
}

// One byte: drawn when it completes a character, else held.
void ByteWriter::put(unsigned char b) {
  const char c = static_cast<char>(b);
  wchar_t wc = L'\0';
  const size_t r = std::mbrtowc(&wc, &c, 1, &state_);
  if (r == static_cast<size_t>(-2)) {
    ++held_;
    return;
  }
  if (r == static_cast<size_t>(-1)) {
    state_ = std::mbstate_t{};
    if (held_ > 0) {  // the held bytes are no character; this byte may begin one
      flushHeld();
      put(b);
      return;
    }
    if (drawn_ || !cutLeft_) draw(L'?');
    return;
  }
  held_ = 0;
  draw(wc);
}

// A line character or a mark after the text drawn so far.
void ByteWriter::putOther(chtype c) {
  flushHeld();
  state_ = std::mbstate_t{};
  waddch(window_, c);
  drawn_ = true;
}

// Held bytes at the end of the text are an unfinished character.
void ByteWriter::finish() {
  flushHeld();
  state_ = std::mbstate_t{};
}

// Held bytes at a cut belong to a character the edge hides.
void ByteWriter::drop() {
  held_ = 0;
  state_ = std::mbstate_t{};
}

// Each held byte as '?', unless they are the rest of a character cut by the
// left edge.
void ByteWriter::flushHeld() {
  const bool show = drawn_ || !cutLeft_;
  for (; held_ > 0; --held_)
    if (show) draw(L'?');
}

// One character in its column; a control or unprintable one as '?'.
void ByteWriter::draw(wchar_t wc) {
  if (isTerminalControl(static_cast<unsigned long>(wc)) || std::iswprint(static_cast<wint_t>(wc)) == 0)
    wc = L'?';
  waddnwstr(window_, &wc, 1);
  drawn_ = true;
}

}  // namespace vok
