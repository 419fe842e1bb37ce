// The full-screen chooser of one entry of a match list or of the directory
// stack (pages of labelled entries, horizontal scrolling, a help screen), and
// the choice of a match, on the screen or else on standard output.
#include "ui/chooser.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "config/i18n.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "ui/bytedraw.h"
#include "ui/chooser_stack.h"
#include "ui/curses_screen.h"  // last: curses defines macros with common names

namespace {

constexpr unsigned kMinListWidth = 32;  // as maxLength gives at least
constexpr int kInputRows = 3;           // page indicator, header, prompt
constexpr int kMinInputColumns = 80;    // room for the prompt on a narrow screen
constexpr int kMaxDigits = 256;
constexpr int kMaxNumberedPage = 99;
constexpr int kMaxLetteredPage = 22;  // 'a' to 'v'; 'w', 'x' and 'z' turn pages
constexpr int kHelpScreenLines = 20;  // the help needs a screen of more lines

constexpr int kEsc = 27;
constexpr int kCtrlA = 1;
constexpr int kCtrlC = 3;
constexpr int kCtrlE = 5;
constexpr int kBackspace = 8;
constexpr int kReturn = 13;
constexpr int kDelete = 127;

#if !defined(VOK_BYTE_TEXT)
// Conversion buffers of the entries being drawn.
char16_t listEntryUnits[DD_MAXPATH];
char16_t stackEntryUnits[DD_MAXPATH];
#endif

// What one call of chooseWithCurses shows and how far the keys have moved it.
struct ChooserState {
  nameset list = nullptr;
  VokStack stack = nullptr;
  int perfect = 0;
  int useNumbers = 0;
  int count = 0;
  int padRows = 0;
  int pageSize = 1;
  int first = 0;
  int last = -1;
  int firstRow = 0;
  int offset = 0;
  int start = 0;
  unsigned listWidth = kMinListWidth;
  char digits[kMaxDigits + 1] = "";
  int digitCount = 0;
  WINDOW* scroll = nullptr;
  WINDOW* input = nullptr;
};

// ---- drawing one entry ----

// Draws bytes of t from byte offset while they stay left of the last column,
// each counted as one column; the bytes of one character of the terminal's
// character set show as that character, the others as '?'. The bytes drawn.
int drawEntryBytes(WINDOW* window, const char* t, int startColumn, int offset) {
  const size_t length = std::strlen(t);
  if (static_cast<size_t>(offset) >= length || startColumn >= COLS - 1) return 0;
  vok::ByteWriter out(window, offset > 0);
  int drawn = 0;
  size_t p = static_cast<size_t>(offset);
  for (; t[p] != '\0' && startColumn + drawn < COLS - 1; ++p, ++drawn)
    out.put(static_cast<unsigned char>(t[p]));
  if (t[p] != '\0')
    out.drop();
  else
    out.finish();
  return drawn;
}

#if !defined(VOK_BYTE_TEXT)
using vok::Glyph;
using vok::glyphAt;

// Draws a converted entry from its offset-th visible character while it ends
// left of the last column but one; the columns drawn.
int drawEntryUnits(WINDOW* window, const char16_t* units, int startColumn, int offset) {
  int i = 0;
  for (int passed = 0; units[i] != 0 && passed < offset;) {
    const Glyph g = glyphAt(units, i);
    if (g.width != 0) ++passed;
    i += g.units;
  }
  while (units[i] != 0 && glyphAt(units, i).width == 0) i += glyphAt(units, i).units;
  int width = 0;
  while (units[i] != 0) {
    const Glyph g = glyphAt(units, i);
    if (startColumn + width + g.width >= COLS - 1) break;
    waddnwstr(window, &g.wc, 1);
    width += g.width;
    i += g.units;
  }
  return width;
}
#endif

// Draws one entry after its label, with " *" after it for the current slot.
void drawEntry(WINDOW* window, const char* t, char16_t* units, int row, int offset, int useNumbers,
               bool current) {
  if (t == nullptr) return;
  const int startColumn = useNumbers ? 3 : 2;
  if (wmove(window, row, startColumn) == ERR) return;
  int drawn = 0;
#if defined(VOK_BYTE_TEXT)
  (void)units;
  drawn = drawEntryBytes(window, t, startColumn, offset);
#else
  if (utf8ToUtf16(units, t, DD_MAXPATH) >= 0)
    drawn = drawEntryUnits(window, units, startColumn, offset);
  else
    drawn = drawEntryBytes(window, t, startColumn, offset);
#endif
  if (current && startColumn + drawn + 2 < COLS - 1) waddstr(window, " *");
}

#if defined(VOK_BYTE_TEXT)
char16_t* listEntryBuffer() { return nullptr; }
char16_t* stackEntryBuffer() { return nullptr; }
#else
char16_t* listEntryBuffer() { return listEntryUnits; }
char16_t* stackEntryBuffer() { return stackEntryUnits; }
#endif

// Draws one list entry on a row.
void printListEntry(WINDOW* window, nameset list, int position, int row, int offset, int useNumbers) {
  drawEntry(window, namesetAt(static_cast<unsigned>(position), list), listEntryBuffer(), row, offset,
            useNumbers, false);
}

// Draws one stack entry on a row, marked when it is the current slot.
void printStackEntry(WINDOW* window, VokStack stack, int slot, int row, int offset, int useNumbers) {
  drawEntry(window, VokStackAt(static_cast<unsigned>(slot), stack), stackEntryBuffer(), row, offset,
            useNumbers, slot == VokStackCurrent(stack));
}

// ---- pages ----

// The label of the k-th entry of a page at column 0.
void printLabel(WINDOW* window, int row, int k, int pageSize, int useNumbers) {
  if (useNumbers)
    mvwprintw(window, row, 0, "%2d ", k % pageSize + 1);
  else
    mvwprintw(window, row, 0, "%c ", 'a' + k % pageSize);
}

// Labels and list entries first..last of the state from its first row on.
void printListPage(WINDOW* window, const ChooserState& state) {
  for (int k = 0; state.first + k <= state.last; ++k) {
    printLabel(window, state.firstRow + k, k, state.pageSize, state.useNumbers);
    printListEntry(window, state.list, state.first + k, state.firstRow + k, state.offset, state.useNumbers);
  }
}

// Labels and stack positions first..last, position p being slot (start + p) mod size.
void printStackPage(WINDOW* window, const ChooserState& state) {
  const int size = static_cast<int>(VokStackCount(state.stack));
  if (size <= 0) return;
  for (int k = 0; state.first + k <= state.last; ++k) {
    printLabel(window, state.firstRow + k, k, state.pageSize, state.useNumbers);
    printStackEntry(window, state.stack, (state.start + state.first + k) % size, state.firstRow + k,
                    state.offset, state.useNumbers);
  }
}

// Clears the window and draws the page of the list, or else of the stack.
void printChooserPage(WINDOW* window, const ChooserState& state) {
  wclear(window);
  if (state.list != nullptr)
    printListPage(window, state);
  else if (state.stack != nullptr)
    printStackPage(window, state);
}

// Puts the page that ends at last on the bottom row of the scroll window.
void placeFirstRow(ChooserState& state) {
  state.firstRow =
      state.last < state.pageSize - 1 ? state.padRows - 1 - state.last : state.padRows - state.pageSize;
}

// Shows the page before, the first page possibly short.
void pageUp(ChooserState& state) {
  if (state.last < state.pageSize) return;
  state.last -= state.pageSize;
  state.first = std::max(0, state.first - state.pageSize);
  placeFirstRow(state);
}

// Shows the page after.
void pageDown(ChooserState& state) {
  if (state.last >= state.count - 1) return;
  state.first = state.last + 1;
  state.last += state.pageSize;
  placeFirstRow(state);
}

// Redraws the whole chooser; recompute 0 keeps the page the keys chose.
void updateChooserScreen(ChooserState& state, int recompute) {
  wclear(state.scroll);
  wclear(state.input);
  const bool keep = recompute == 0 && state.last < state.count && state.count > state.pageSize;
  if (!keep) {
    if (state.last >= 0 && state.last < state.count && state.count > state.pageSize) {
      state.first = std::max(0, state.last - state.pageSize + 1);
    } else {
      state.last = state.count - 1;
      state.first = std::max(0, state.count - state.pageSize);
    }
  }
  placeFirstRow(state);
  printChooserPage(state.scroll, state);

  if (state.list != nullptr) {
    cursesPutString(state.input, 1, 0, state.perfect ? _("Perfect ") : _("Wild "));
    wprintw(state.input, _("match for %d directories."), state.count);
  }
  char indicator[256];
  std::snprintf(indicator, sizeof indicator, _(" w=up x=down ?=help  Page %d/%d "),
                state.last / state.pageSize + 1, (state.count - 1) / state.pageSize + 1);
  cursesPutString(state.input, 0, std::max(0, COLS - displayWidth(indicator)), indicator);
  const char* prompt = _("Please choose one (<Enter> to abort): ");
  cursesPutString(state.input, 2, 0, prompt);
  mvwaddstr(state.input, 2, displayWidth(prompt), state.digits);

  prefresh(state.scroll, 0, 0, 0, 0, state.padRows - 1, COLS - 1);
  prefresh(state.input, 0, 0, state.padRows, 0, state.padRows + kInputRows - 1, COLS - 1);
}

// The help screen in the scroll window; any key ends it.
void showChooserHelp(WINDOW* window, int rows) {
  static const char* const lines[] = {
      N_("w or <Up>         Page Up."),
      N_("x or z or <Down>  Page Down."),
      N_(", or <Left>       Scroll 1 left."),
      N_(". or <Right>      Scroll 1 right."),
      N_("< or [            Scroll 10 left."),
      N_("> or ]            Scroll 10 right."),
      N_("CTRL-a or <HOME>  Scroll to beginning."),
      N_("CTRL-e or <END>   Scroll to end."),
      N_("CTRL-c or <Esc>   Abort."),
      N_("<Enter>           Abort."),
  };
  wclear(window);
  if (rows + kInputRows > kHelpScreenLines) {
    int row = 0;
    for (const char* line : lines) cursesPutString(window, row++, 0, _(line));
    cursesPutString(window, 11, 0, _("Press any key."));
  } else {
    cursesPutString(window, 0, 0, _("Screenheight must be > 20 for help."));
  }
  prefresh(window, 0, 0, 0, 0, rows - 1, COLS - 1);
  wgetch(stdscr);
}

// ---- keys ----

// The typed number plus first, kept within int.
int typedChoice(const ChooserState& state) {
  const long n = std::strtol(state.digits, nullptr, 10);
  const long v = n > INT_MAX - state.first ? INT_MAX : n + state.first;
  return static_cast<int>(v);
}

// Whether the digits typed so far end the choice: at once on a page of at
// most 9 entries, after two digits, or after a first digit d that begins no
// two-digit label of the page.
bool digitsEndChoice(const ChooserState& state) {
  const int rows = state.last - state.first + 1;
  if (rows <= 9 || state.digitCount >= 2) return true;
  const int d = state.digits[0] - '0';
  return state.digitCount == 1 && d >= 2 && d <= 9 && rows < 10 * d;
}

void clearDigits(ChooserState& state) {
  state.digitCount = 0;
  state.digits[0] = '\0';
}

// Acts on one key; true when the choice is over, with the choice in chosen.
bool handleKey(ChooserState& state, int key, int& chosen) {
  switch (key) {
    case kEsc:
    case kCtrlC:
      clearDigits(state);
      chosen = kChooseNone;
      return true;
    case kReturn:
    case KEY_ENTER: chosen = state.digitCount > 0 ? typedChoice(state) : kChooseNone; return true;
    case 'w':
    case KEY_UP:
    case KEY_PPAGE: pageUp(state); return false;
    case 'x':
    case 'z':
    case KEY_DOWN:
    case KEY_NPAGE: pageDown(state); return false;
    case ',':
    case KEY_LEFT:
      if (state.offset > 0) --state.offset;
      return false;
    case '.':
    case KEY_RIGHT:
      if (static_cast<unsigned>(state.offset) < state.listWidth) ++state.offset;
      return false;
    case '<':
    case '[': state.offset = std::max(0, state.offset - 10); return false;
    case '>':
    case ']':
      state.offset =
          static_cast<int>(std::min<unsigned>(state.listWidth, static_cast<unsigned>(state.offset) + 10));
      return false;
    case kCtrlA:
    case KEY_HOME: state.offset = 0; return false;
    case kCtrlE:
    case KEY_END: state.offset = std::max(0, static_cast<int>(state.listWidth) - COLS / 2); return false;
    case kBackspace:
    case kDelete:
    case KEY_BACKSPACE:
      if (state.digitCount > 0) state.digits[--state.digitCount] = '\0';
      return false;
    case '?':
    case KEY_F(1): showChooserHelp(state.scroll, state.padRows); return false;
    default: break;
  }
  if (key >= '0' && key <= '9' && state.digitCount < kMaxDigits) {
    state.digits[state.digitCount++] = static_cast<char>(key);
    state.digits[state.digitCount] = '\0';
    if (!digitsEndChoice(state)) return false;
    chosen = typedChoice(state);
    return true;
  }
  chosen = state.first + (key - 96);
  return key >= 'a' && key <= 'v' && key - 96 <= state.padRows;
}

}  // namespace

using vok::chooser::stackIsShowable;
using vok::chooser::stackStart;

// The full-screen chooser over a list (sorted first) or else a stack.
int chooseWithCurses(nameset list, VokStack stack, int perfect, int useNumbers) {
  ChooserState state;
  state.perfect = perfect;
  state.useNumbers = useNumbers;
  if (list != nullptr) {
    sortNameset(list);
    state.list = list;
    state.count = static_cast<int>(list->size);
  } else {
    if (!stackIsShowable(stack)) return kChooseNone;
    state.stack = stack;
    state.count = static_cast<int>(VokStackCount(stack));
    state.start = stackStart(stack);
  }

  vok::TerminalCharset charset;  // before the screen: curses learns the character set
  vok::CursesScreen screen;
  if (!screen.started()) return kChooseNoCurses;
  vok::takeRawKeys();  // CTRL-c is the abort key
  if (LINES < 4) {
    screen.end();
    std::fprintf(stderr, "%s", _("Vok: error: screen height must be larger than 3 lines.\n"));
    return kChooseNoCurses;
  }
  state.padRows = LINES - kInputRows;
  state.pageSize = std::min(state.padRows, useNumbers ? kMaxNumberedPage : kMaxLetteredPage);
  state.listWidth = list != nullptr ? maxLength(list) : maxLengthStack(stack);

  refresh();
  state.scroll = newpad(state.padRows, COLS);
  if (state.scroll == nullptr) {
    screen.end();
    std::fprintf(stderr, "%s", _("Vok: error creating scroll window.\n"));
    return kChooseNoCurses;
  }
  scrollok(state.scroll, TRUE);
  state.input = newpad(kInputRows, std::max(COLS, kMinInputColumns));
  if (state.input == nullptr) {
    screen.end();
    std::fprintf(stderr, "%s", _("Vok: error creating input window.\n"));
    return kChooseNoCurses;
  }
  scrollok(state.input, TRUE);

  updateChooserScreen(state, 1);
  int chosen = kChooseNone;
  for (bool done = false; !done;) {
    const int key = wgetch(stdscr);
    if (key == ERR) {  // a terminal that is gone gives no more keys: nothing is chosen
      clearDigits(state);
      chosen = kChooseNone;
      done = true;
    } else {
      done = handleKey(state, key, chosen);
    }
    updateChooserScreen(state, 0);
  }
  screen.end();  // the pads go with the screen
  if (state.digitCount > 0) chosen = typedChoice(state);
  std::fputc('\n', screen.output());
  std::fflush(screen.output());
  if (list != nullptr) return chosen;
  if (chosen < 1 || chosen > state.count) return kChooseNone;
  const int slot = (chosen - 1 + state.start) % state.count;
  VokStackSetCurrent(slot, stack);
  return slot;
}

// The chooser for a match list: the screen, or the numbered list instead.
int chooseMatch(nameset list, int perfect, int useNumbers, int stdoutMode) {
  if (stdoutMode != 0) return chooseOnStdout(list, nullptr, perfect, stdoutMode);
  const int chosen = chooseWithCurses(list, nullptr, perfect, useNumbers);
  if (chosen != kChooseNoCurses) return chosen;
  return chooseOnStdout(list, nullptr, perfect, 0);
}
