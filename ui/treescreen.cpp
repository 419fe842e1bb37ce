// The tree browser's screen: the tree lines with their line characters and
// the highlighted cursor, the status rows (a rule, the current path, the
// search text or the key hint), the help pages and the colours of -K.
#include "ui/treescreen.h"  // last: curses defines macros with common names

#include <algorithm>
#include <cstring>
#include <vector>

#include "config/i18n.h"
#include "platform/platform.h"
#include "ui/bytedraw.h"
#include "ui/treemodel.h"

namespace {

constexpr int kHelpRows = 22;  // the help needs a scroll window of more rows

#if !defined(VOK_BYTE_TEXT)
// A tree line and a status path in UTF-16, as they are drawn.
char16_t lineUnits[DD_MAXPATH];
char16_t pathUnits[DD_MAXPATH];
#endif

// The tree line being drawn, its names' control characters made visible.
char lineBytes[kTreeLineSize];

// Shows every control byte inside the names of the nodes on the line that
// ends in last as '?': the line codes stand outside the names, so a name
// byte from 1 to 7 is a character of the name and not a line character. The
// line ends in the last node's label (a space or mark, the name, a space or
// mark); every node before it on the line adds its label and three connector
// bytes. A line of another shape (the message of a line too long) has no
// names and is left as it is.
void showNameControls(char* t, size_t length, dirnode last) {
  size_t end = length;  // one past the label of the node being placed
  size_t connector = 0;
  for (dirnode n = last; n != nullptr; n = n->parent) {
    const size_t name = std::strlen(n->name);
    if (end < connector + name + 2) return;
    const size_t stop = end - connector - 1;
    const size_t start = stop - name;
    const auto before = static_cast<unsigned char>(t[start - 1]);
    const auto after = static_cast<unsigned char>(t[stop]);
    if (std::memcmp(t + start, n->name, name) != 0 || (before != ' ' && before != kTreeMarkOn) ||
        (after != ' ' && after != kTreeMarkOff))
      return;
    for (size_t i = start; i < stop; ++i)
      if (static_cast<unsigned char>(t[i]) < 0x20 || t[i] == 0x7F) t[i] = '?';
    end = start - 1;
    connector = 3;
    if (n->parent == nullptr || n->parent->y != n->y) break;
  }
}

// The curses character of a line code from 1 to 5.
chtype lineCharacter(int code, int drawFlags) {
  const bool ascii = (drawFlags & kTreeAsciiLines) != 0;
  switch (code) {
    case kTreeHorizontal: return ascii ? '-' : ACS_HLINE;
    case kTreeVertical: return ascii ? '|' : ACS_VLINE;
    case kTreeTee: return ascii ? '|' : ACS_LTEE;
    case kTreeCorner: return ascii ? '`' : ACS_LLCORNER;
    default: return ascii ? '+' : ACS_TTEE;
  }
}

// True for a byte of the line that is a line code rather than text.
bool isLineCode(unsigned char b) { return b >= kTreeHorizontal && b <= kTreeMarkOff; }

// Draws a line code: a line character, or a mark that turns reverse video
// on (before it) or off (after it). open and close are the marks' characters.
template <typename Put>
void drawCode(WINDOW* window, int code, int drawFlags, chtype open, chtype close, Put put) {
  if (code == kTreeMarkOn) {
    wattron(window, A_REVERSE);
    put(open);
  } else if (code == kTreeMarkOff) {
    put(close);
    wattroff(window, A_REVERSE);
  } else {
    put(lineCharacter(code, drawFlags));
  }
}

// The byte form: from byte offset on, at most COLS - 1 bytes, each in the
// place of one column; the marks are open and close.
void drawLineBytes(WINDOW* window, const char* t, size_t length, int offset, int drawFlags, chtype open,
                   chtype close) {
  if (static_cast<size_t>(offset) >= length || COLS <= 1) return;
  vok::ByteWriter out(window, offset > 0);
  size_t p = static_cast<size_t>(offset);
  for (int drawn = 0; p < length && drawn < COLS - 1; ++p, ++drawn) {
    const auto b = static_cast<unsigned char>(t[p]);
    if (isLineCode(b))
      drawCode(window, b, drawFlags, open, close, [&](chtype c) { out.putOther(c); });
    else
      out.put(b);
  }
  if (p < length)
    out.drop();
  else
    out.finish();
}

#if !defined(VOK_BYTE_TEXT)
// One character of a converted line: a line code, else a character.
struct LineGlyph {
  vok::Glyph glyph;
  int code;  // a line code, else 0
};

// The character at units[i]; a line code takes one column.
LineGlyph lineGlyphAt(const char16_t* units, int i) {
  const char16_t c = units[i];
  if (c < 0x80 && isLineCode(static_cast<unsigned char>(c))) return LineGlyph{vok::Glyph{L' ', 1, 1}, c};
  return LineGlyph{vok::glyphAt(units, i), 0};
}

// The converted form: offset columns skipped (a wide character cut by the
// left edge leaves a blank), then characters while they end left of the
// last column.
void drawLineUnits(WINDOW* window, const char16_t* units, int offset, int drawFlags) {
  int i = 0;
  int skipped = 0;
  int lastWidth = 0;
  while (units[i] != 0 && skipped < offset) {
    const vok::Glyph g = lineGlyphAt(units, i).glyph;
    skipped += g.width;
    lastWidth = g.width;
    i += g.units;
  }
  int drawn = 0;
  if (skipped > offset && lastWidth == 2) {
    waddch(window, ' ');
    drawn = 1;
  }
  while (units[i] != 0) {
    const vok::Glyph g = lineGlyphAt(units, i).glyph;
    if (g.width != 0) break;
    i += g.units;
  }
  while (units[i] != 0) {
    const LineGlyph lg = lineGlyphAt(units, i);
    const vok::Glyph& g = lg.glyph;
    if (drawn + g.width >= COLS) break;
    if (lg.code != 0)
      drawCode(window, lg.code, drawFlags, '<', '>', [&](chtype c) { waddch(window, c); });
    else
      waddnwstr(window, &g.wc, 1);
    drawn += g.width;
    i += g.units;
  }
}
#endif

// Row 1 of the status window: the path, as much as fits left of the last column.
void drawStatusPath(WINDOW* window, const char* path) {
  wmove(window, 1, 0);
#if !defined(VOK_BYTE_TEXT)
  if (utf8ToUtf16(pathUnits, path, DD_MAXPATH) >= 0) {
    int width = 0;
    for (int i = 0; pathUnits[i] != 0;) {
      const vok::Glyph g = vok::glyphAt(pathUnits, i);
      if (width + g.width >= COLS) break;
      waddnwstr(window, &g.wc, 1);
      width += g.width;
      i += g.units;
    }
    return;
  }
#endif
  vok::ByteWriter out(window, false);
  int drawn = 0;
  for (const char* p = path; *p != '\0'; ++p, ++drawn) {
    if (drawn >= COLS - 1) return out.drop();
    out.put(static_cast<unsigned char>(*p));
  }
  out.finish();
}

// Row 2 in SEARCH MODE: the prompt and the search text with its direction.
void drawSearchLine(WINDOW* window, const TreeView& view) {
  wmove(window, 2, 0);
#if defined(VOK_BYTE_TEXT)
  waddstr(window, "Search: ");
  vok::ByteWriter out(window, false);
  for (int i = 0; i < view.searchCount && i < kTreeSearchUnits && view.searchText[i] != '\0'; ++i)
    out.put(static_cast<unsigned char>(view.searchText[i]));
  out.finish();
#else
  waddstr(window, _("SEARCH: "));
  for (int i = 0; i < view.searchCount && i < kTreeSearchUnits && view.searchUnits[i] != 0;) {
    const vok::Glyph g = vok::glyphAt(view.searchUnits, i);
    waddnwstr(window, &g.wc, 1);
    i += g.units;
  }
#endif
}

// The status window: a rule, the cursor's full path, the search line or the hint.
void drawStatus(TreeBrowser& b) {
  WINDOW* w = b.status;
  mvwhline(w, 0, 0, '-', COLS);
  static char path[2 * DD_MAXPATH + 2];
  if (treeFullPath(b.view.zoomStack, b.view.cursor, path, sizeof path) != 0) path[0] = '\0';
  drawStatusPath(w, path);
  if (b.view.searchMode != 0)
    drawSearchLine(w, b.view);
  else
    cursesPutString(w, 2, 0, _("/ = search forward,  ? = search backward,  : = help"));
}

// Where the cursor's line is drawn after a move of change lines (positive:
// the cursor went up): it follows the move but stays off the first and last
// rows while the tree goes on above and below.
int followCursorRow(int cursorRow, int change, int rows) {
  const int r = cursorRow - change;
  int row = r;
  if (change < 0) {
    if (r >= rows - 1) row = rows - 2;
  } else if (r <= 0) {
    row = 1;
  }
  return std::max(0, std::min(row, rows - 1));  // a window of one or two rows
}

// The horizontal offset that keeps the end of the cursor's name and the
// column after it in view, scrolling back only as far as needed.
int followOffset(int offset, dirnode cursor) {
  int e = cursor->x + displayWidth(cursor->name) + 3;
  if (e <= COLS) return 0;
  e -= COLS;
  if (e > offset || offset >= cursor->x) return e;
  return offset;
}

}  // namespace

// Redraws the tree lines around the cursor and the status rows.
void updateTreeScreen(TreeBrowser& b, int change, int recentre) {
  TreeView& v = b.view;
  if (v.cursorRow == -1 || recentre != 0) v.cursorRow = v.rows / 2;
  wclear(b.scroll);
  wclear(b.status);
  v.cursorRow = followCursorRow(v.cursorRow, change, v.rows);
  const int top = std::max(0, v.cursor->y - v.cursorRow);
  v.offset = followOffset(v.offset, v.cursor);
  for (int i = 0; i < v.rows; ++i)
    drawTreeLine(b.scroll, v.cursor, top + i, i, v.cursor, v.offset, v.drawFlags);
  drawStatus(b);
  pnoutrefresh(b.scroll, 0, 0, 0, 0, v.rows - 1, COLS - 1);
  pnoutrefresh(b.status, 0, 0, v.rows, 0, v.rows + kStatusRows - 1, COLS - 1);
  doupdate();
}

// Draws one tree line from column 0 of a row.
void drawTreeLine(WINDOW* window, dirnode node, int line, int row, dirnode highlight, int offset,
                  int drawFlags) {
  dirnode last = lineLastNode(node, line);
  int lineRef = line;
  const char* rendered = getTreeLine(last, line, &lineRef, highlight, 0);
  if (rendered == nullptr) return;
  wmove(window, row, 0);
  const size_t length = std::min(std::strlen(rendered), sizeof lineBytes - 1);
  std::memcpy(lineBytes, rendered, length);
  lineBytes[length] = '\0';
  showNameControls(lineBytes, length, last);
  const char* t = lineBytes;
#if defined(VOK_BYTE_TEXT)
  drawLineBytes(window, t, length, offset, drawFlags, '<', '>');
#else
  if (utf8ToUtf16(lineUnits, t, DD_MAXPATH) >= 0)
    drawLineUnits(window, lineUnits, offset, drawFlags);
  else
    drawLineBytes(window, t, length, offset, drawFlags, '[', ']');
#endif
}

namespace {

// One help page: its lines from row 0 on, "Press any key." at pressRow
// (none when pressRow is -1), shown until a key is pressed.
void showHelpPage(WINDOW* window, int rows, const char* const* lines, int count, int pressRow) {
  wclear(window);
  for (int row = 0; row < count; ++row) cursesPutString(window, row, 0, _(lines[row]));
  if (pressRow >= 0) cursesPutString(window, pressRow, 0, _("Press any key."));
  prefresh(window, 0, 0, 0, 0, rows - 1, COLS - 1);
  wgetch(stdscr);
}

const char* const kNavigateHelp[] = {
    N_("NAVIGATE MODE:"),
    N_("h or <Left>       go left."),
    N_("j or <Down>       go down."),
    N_("k or <Up>         go up."),
    N_("l or <Right>      go right."),
    N_("* or v or <Space> go forward to dir with same name."),
    N_("# or p or <BS>    go backward to dir with same name."),
    N_("^ or a            go to beginning of line."),
    N_("$ or e            go to end of line."),
    N_("1                 go to root dir."),
    N_("g or G            go to last dir."),
    N_("f                 go page forward."),
    N_("b                 go page backward."),
    N_("u                 go half page up."),
    N_("d                 go half page down."),
    N_("t                 switch centered mode on/off."),
    N_("T                 toggle between line drawing and ASCII characters."),
    N_("<Esc> or q        Abort."),
    N_("/                 Search forward."),
    N_("?                 Search backward."),
    N_("n                 Repeat latest / or ? search."),
    N_("<Enter>           Select directory."),
};

const char* const kSearchHelp[] = {
    N_("SEARCH MODE with wildcard and subdir support:"),
    N_("<Left>            go left."),
    N_("<Down>            go down."),
    N_("<Up>              go up."),
    N_("<Right>           go right."),
    N_("CTRL-v            go forward to dir with same name."),
    N_("CTRL-p            go backward to dir with same name."),
    N_("CTRL-a            go to beginning of line."),
    N_("CTRL-e            go to end of line."),
    N_("CTRL-g            go to last dir."),
    N_("CTRL-f            go page forward."),
    N_("CTRL-b            go page backward."),
    N_("CTRL-u            go half page up."),
    N_("CTRL-d            go half page down."),
    N_("<Esc> or CTRL-x   Abort SEARCH MODE."),
    N_("CTRL-n            Repeat latest / or ? search."),
    N_("<Enter>           Select directory."),
};

const char* const kZoomHelp[] = {
    N_("ZOOMING:"),
    N_("z or i or CTRL-i  zoom in."),
    N_("Z or o or CTRL-o  zoom out."),
    N_("c                 condense: fold current level."),
    N_("C                 condense: fold subdir level."),
    N_("w                 condense: fold current and sub levels."),
    N_("y or CTRL-y       uncondense: unfold current and sub levels."),
    N_("r or CTRL-r       uncondense: unfold all directories."),
    N_("-                 fold directory."),
    N_("+ or =            unfold directory."),
    N_("l or <Right>      unfold and go right."),
};

template <size_t N>
constexpr int countOf(const char* const (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace

// The help pages, or one line saying that the window is too small for them.
void showTreeHelp(WINDOW* window, int rows) {
  if (rows < kHelpRows) {
    wclear(window);
    cursesPutString(window, 0, 0, _("Screenheight must be > 21 for help"));
    prefresh(window, 0, 0, 0, 0, rows - 1, COLS - 1);
    wgetch(stdscr);
    return;
  }
  showHelpPage(window, rows, kNavigateHelp, countOf(kNavigateHelp), rows == kHelpRows ? -1 : 22);
  showHelpPage(window, rows, kSearchHelp, countOf(kSearchHelp), 18);
  showHelpPage(window, rows, kZoomHelp, countOf(kZoomHelp), 11);
}

// Starts colours where the terminal has them and defines the two pairs.
void initTreeColors() {
  if (has_colors()) start_color();
  init_pair(kTreeColorPair, COLOR_WHITE, COLOR_BLUE);
  init_pair(kStatusColorPair, COLOR_WHITE, COLOR_RED);
}

// The window's attributes: the value's colour pair and its attributes but reverse video.
void setColor(WINDOW* window, int colorValue) {
  const auto v = static_cast<chtype>(colorValue);
  wattrset(window, static_cast<int>(COLOR_PAIR(v & 0xFF) | (v & ~static_cast<chtype>(0xFF) & ~A_REVERSE)));
}

// Colours a whole window and its blank background; a box around it when
// asked and the window has more than two rows.
void colorBox(WINDOW* window, int colorValue, int withBox) {
  setColor(window, colorValue);
  const auto v = static_cast<chtype>(colorValue);
  const chtype attributes = v & ~static_cast<chtype>(0xFF) & ~A_REVERSE;
  wbkgd(window, ' ' | (has_colors() ? COLOR_PAIR(v & 0xFF) | attributes : attributes));
  werase(window);
  if (withBox != 0 && getmaxy(window) > 2) box(window, 0, 0);
  touchwin(window);
  wrefresh(window);
}
