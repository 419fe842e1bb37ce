// What the tree browser's screen and key files share: the browser's state,
// the drawing of the tree and status windows, the help pages, the colours
// and the key tables.
#pragma once
#include "ui/curses_screen.h"
#include "ui/treenav.h"

// Bits of the graphics flags that the browser reads.
constexpr int kTreeColours = 8;      // -K: colours
constexpr int kTreeCentred = 16;     // -gc and 't': the cursor's line on the middle row
constexpr int kTreeAsciiLines = 32;  // -T and 'T': ASCII line characters
// Colour pairs of option -K.
constexpr int kTreeColorPair = 2;    // white on blue, the tree
constexpr int kStatusColorPair = 6;  // white on red, the status rows
// Rows of the status window: a rule, the current path, the search line.
constexpr int kStatusRows = 3;

// A key as curses delivered it: a typed character (a code point, or a byte in
// the byte editions) or a function key (a KEY_ code).
struct TreeKey {
  int code;
  bool function;
};

// What a key leaves the browser to do.
enum class TreeOutcome {
  kGoOn,    // wait for the next key
  kSelect,  // Enter: the cursor's directory is chosen
  kAbort,   // the user leaves without choosing
};

// The browser: the view the navigation keeps (cursor, zoom stack, search
// text, flags, cursor row and offset) and the two pads.
struct TreeBrowser {
  TreeView view;
  WINDOW* scroll = nullptr;  // rows x COLS: the tree lines
  WINDOW* status = nullptr;  // 3 x COLS: rule, path, search line or key hint
};

// Redraws both windows; change is the cursor's old line minus its new one,
// recentre puts the cursor's line on the middle row.
void updateTreeScreen(TreeBrowser& b, int change, int recentre);
// Draws tree line `line` (any node of the tree names the tree) on a row of
// the window, skipping offset columns, with highlight framed; drawFlags
// chooses ASCII line characters (32).
void drawTreeLine(WINDOW* window, dirnode node, int line, int row, dirnode highlight, int offset,
                  int drawFlags);
// The three help pages, each until a key is pressed.
void showTreeHelp(WINDOW* window, int rows);

// Colours of option -K: the two pairs; a window's attributes; a whole window.
void initTreeColors();
void setColor(WINDOW* window, int colorValue);
void colorBox(WINDOW* window, int colorValue, int box);

// Acts on one key by the navigation and common tables.
TreeOutcome handleTreeKey(TreeBrowser& b, TreeKey key);
