// The tree browser's keys: the NAVIGATE table (letters and the like, read
// only outside SEARCH MODE), the common table (control and function keys,
// read in both modes), and the typed characters that make up the search
// text. A function key and a typed character with the same number are
// different keys: curses says which one arrived.
#include <algorithm>

#include "ui/bytedraw.h"
#include "ui/treescreen.h"  // last: curses defines macros with common names

namespace {

// The control character of a letter.
constexpr int ctrl(char c) { return c & 0x1F; }
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kReturn = 13;
constexpr int kEscape = 27;
constexpr int kCtrlRightBracket = 29;
constexpr int kDelete = 127;

using KeyAction = TreeOutcome (*)(TreeBrowser&, TreeKey);

// One row of a key table: the key, what it does, and whether the common
// table is then left out.
struct KeyBinding {
  int code;
  bool function;
  KeyAction action;
  bool skipCommon;
};

TreeView& viewOf(TreeBrowser& b) { return b.view; }

// ---- movements ----

// The cursor on node, when there is one.
TreeOutcome moveTo(TreeBrowser& b, dirnode node) {
  if (node != nullptr) viewOf(b).cursor = node;
  return TreeOutcome::kGoOn;
}

// The first node of a line no further than the last line and not above line 0.
TreeOutcome toLine(TreeBrowser& b, int line) {
  TreeView& v = viewOf(b);
  line = std::max(0, std::min(line, v.lastLine));
  return moveTo(b, gotoLine(v.cursor, line));
}

TreeOutcome moveLeft(TreeBrowser& b, TreeKey) { return moveTo(b, goLeft(viewOf(b).cursor)); }

// Opens a folded cursor first, then goes right.
TreeOutcome moveRight(TreeBrowser& b, TreeKey) {
  TreeView& v = viewOf(b);
  if (v.cursor->fold == 1) setFold(v.cursor, 0, &v.lastLine);
  return moveTo(b, goRight(v.cursor, v.keyFlags));
}

TreeOutcome moveDown(TreeBrowser& b, TreeKey) {
  return moveTo(b, goDown(viewOf(b).cursor, viewOf(b).keyFlags));
}
TreeOutcome moveUp(TreeBrowser& b, TreeKey) { return moveTo(b, goUp(viewOf(b).cursor, viewOf(b).keyFlags)); }
TreeOutcome lineFirst(TreeBrowser& b, TreeKey) { return toLine(b, viewOf(b).cursor->y); }
TreeOutcome lineEnd(TreeBrowser& b, TreeKey) { return moveTo(b, lineEndNode(viewOf(b).cursor)); }
TreeOutcome toDisplayRoot(TreeBrowser& b, TreeKey) { return moveTo(b, dirnodeRoot(viewOf(b).cursor)); }
TreeOutcome toLast(TreeBrowser& b, TreeKey) { return moveTo(b, lastNode(viewOf(b).cursor)); }
TreeOutcome pageDown(TreeBrowser& b, TreeKey) { return toLine(b, viewOf(b).cursor->y + viewOf(b).rows); }
TreeOutcome pageUp(TreeBrowser& b, TreeKey) { return toLine(b, viewOf(b).cursor->y - viewOf(b).rows); }
TreeOutcome halfDown(TreeBrowser& b, TreeKey) { return toLine(b, viewOf(b).cursor->y + viewOf(b).rows / 2); }
TreeOutcome halfUp(TreeBrowser& b, TreeKey) { return toLine(b, viewOf(b).cursor->y - viewOf(b).rows / 2); }

// ---- searches ----
// The matcher folds case by the program's locale, not by the terminal's.

// The next node of the cursor's name.
TreeOutcome nextSameName(TreeBrowser& b, TreeKey) {
  TreeView& v = viewOf(b);
  vok::ProgramLocale locale;
  return moveTo(b, searchForward(v.cursor->name, v.cursor, 1, v.ignoreCase, v.ignoreDiacritics));
}

// The previous node of the cursor's name.
TreeOutcome prevSameName(TreeBrowser& b, TreeKey) {
  TreeView& v = viewOf(b);
  vok::ProgramLocale locale;
  return moveTo(b, searchBackward(v.cursor->name, v.cursor, 1, v.ignoreCase, v.ignoreDiacritics));
}

// The search text once more from the cursor, when it holds more than its direction.
TreeOutcome repeatSearch(TreeBrowser& b, TreeKey) {
  vok::ProgramLocale locale;
  if (viewOf(b).searchCount >= 2) treeSearchRun(&viewOf(b));
  return TreeOutcome::kGoOn;
}

// SEARCH MODE with a new text that holds the direction alone.
TreeOutcome beginSearch(TreeBrowser& b, TreeKey key) {
  treeSearchBegin(&viewOf(b), key.code);
  return TreeOutcome::kGoOn;
}

TreeOutcome shortenSearch(TreeBrowser& b, TreeKey) {
  treeSearchShorten(&viewOf(b));
  return TreeOutcome::kGoOn;
}

// A typed character of SEARCH MODE: added, and searched for at once.
void addTyped(TreeBrowser& b, int character) {
  vok::ProgramLocale locale;
  if (treeSearchAdd(&viewOf(b), character) != 0) treeSearchRun(&viewOf(b));
}

// ---- modes, help, ends ----

TreeOutcome toggleCentred(TreeBrowser& b, TreeKey) {
  viewOf(b).keyFlags ^= kTreeCentred;
  updateTreeScreen(b, 0, 1);
  return TreeOutcome::kGoOn;
}

TreeOutcome toggleAscii(TreeBrowser& b, TreeKey) {
  viewOf(b).drawFlags ^= kTreeAsciiLines;
  return TreeOutcome::kGoOn;
}

TreeOutcome help(TreeBrowser& b, TreeKey) {
  showTreeHelp(b.scroll, viewOf(b).rows);
  return TreeOutcome::kGoOn;
}

TreeOutcome abort(TreeBrowser&, TreeKey) { return TreeOutcome::kAbort; }
TreeOutcome select(TreeBrowser&, TreeKey) { return TreeOutcome::kSelect; }

// Leaves SEARCH MODE (the text stays for 'n'), or the browser.
TreeOutcome escape(TreeBrowser& b, TreeKey) {
  if (viewOf(b).searchMode == 0) return TreeOutcome::kAbort;
  viewOf(b).searchMode = 0;
  return TreeOutcome::kGoOn;
}

// ---- zoom and fold ----

TreeOutcome zoomInto(TreeBrowser& b, TreeKey) {
  TreeView& v = viewOf(b);
  return moveTo(b, zoomIn(v.zoomStack, v.cursor, &v.lastLine));
}

TreeOutcome zoomBack(TreeBrowser& b, TreeKey) {
  TreeView& v = viewOf(b);
  zoomOut(v.zoomStack, v.cursor, &v.lastLine);
  return TreeOutcome::kGoOn;
}

// The node whose subtree 'w' and 'y' fold: the cursor's parent, or the
// cursor at the display root.
dirnode foldBase(dirnode cursor) { return cursor->parent != nullptr ? cursor->parent : cursor; }

TreeOutcome foldThisLevel(TreeBrowser& b, TreeKey) {
  foldLevel(viewOf(b).cursor, &viewOf(b).lastLine);
  return TreeOutcome::kGoOn;
}
TreeOutcome foldChildren(TreeBrowser& b, TreeKey) {
  foldSubdirs(viewOf(b).cursor, &viewOf(b).lastLine);
  return TreeOutcome::kGoOn;
}
TreeOutcome foldAround(TreeBrowser& b, TreeKey) {
  foldSubtree(foldBase(viewOf(b).cursor), 1, &viewOf(b).lastLine);
  return TreeOutcome::kGoOn;
}
TreeOutcome unfoldAround(TreeBrowser& b, TreeKey) {
  foldSubtree(foldBase(viewOf(b).cursor), 0, &viewOf(b).lastLine);
  return TreeOutcome::kGoOn;
}
TreeOutcome unfoldAll(TreeBrowser& b, TreeKey) {
  foldAll(viewOf(b).cursor, 0, &viewOf(b).lastLine);
  return TreeOutcome::kGoOn;
}
TreeOutcome foldHere(TreeBrowser& b, TreeKey) {
  setFold(viewOf(b).cursor, 1, &viewOf(b).lastLine);
  return TreeOutcome::kGoOn;
}
TreeOutcome unfoldHere(TreeBrowser& b, TreeKey) {
  setFold(viewOf(b).cursor, 0, &viewOf(b).lastLine);
  return TreeOutcome::kGoOn;
}

// ---- the tables ----

constexpr bool C = false;  // the key is a typed character
constexpr bool F = true;   // the key is a function key

// Read outside SEARCH MODE only.
const KeyBinding kNavigateTable[] = {
    {'h', C, moveLeft, false},
    {',', C, moveLeft, false},
    {'l', C, moveRight, false},
    {'.', C, moveRight, false},
    {'j', C, moveDown, false},
    {'k', C, moveUp, false},
    {' ', C, nextSameName, false},
    {'*', C, nextSameName, false},
    {'v', C, nextSameName, false},
    {kBackspace, C, prevSameName, false},  // the common table then shortens the search text
    {'#', C, prevSameName, false},
    {'p', C, prevSameName, false},
    {KEY_BACKSPACE, F, prevSameName, false},
    {'^', C, lineFirst, false},
    {'a', C, lineFirst, false},
    {'$', C, lineEnd, false},
    {'e', C, lineEnd, false},
    {'1', C, toDisplayRoot, false},
    {'g', C, toLast, false},
    {'G', C, toLast, false},
    {'f', C, pageDown, false},
    {'b', C, pageUp, false},
    {'d', C, halfDown, false},
    {'u', C, halfUp, false},
    {'t', C, toggleCentred, true},
    {'T', C, toggleAscii, true},
    {'q', C, abort, false},
    {'/', C, beginSearch, true},
    {'?', C, beginSearch, true},
    {'n', C, repeatSearch, false},
    {':', C, help, false},
    {'z', C, zoomInto, false},
    {'i', C, zoomInto, false},
    {'Z', C, zoomBack, false},
    {'o', C, zoomBack, false},
    {'c', C, foldThisLevel, false},
    {'C', C, foldChildren, false},
    {'w', C, foldAround, false},
    {'y', C, unfoldAround, false},
    {'r', C, unfoldAll, false},
    {'-', C, foldHere, false},
    {'+', C, unfoldHere, false},
    {'=', C, unfoldHere, false},
};

// Read in both modes. (The keypad's A2, B1, B3 and C2 and the pad's minus
// and plus have no codes of their own in this curses library.)
const KeyBinding kCommonTable[] = {
    {ctrl('a'), C, lineFirst, false},
    {KEY_HOME, F, lineFirst, false},
    {KEY_A1, F, lineFirst, false},
    {ctrl('e'), C, lineEnd, false},
    {KEY_END, F, lineEnd, false},
    {KEY_C1, F, lineEnd, false},
    {ctrl('b'), C, pageUp, false},
    {KEY_PPAGE, F, pageUp, false},
    {KEY_A3, F, pageUp, false},
    {ctrl('f'), C, pageDown, false},
    {KEY_NPAGE, F, pageDown, false},
    {KEY_C3, F, pageDown, false},
    {ctrl('u'), C, halfUp, false},
    {ctrl('d'), C, halfDown, false},
    {ctrl('g'), C, toLast, false},
    {KEY_UP, F, moveUp, false},
    {KEY_DOWN, F, moveDown, false},
    {KEY_LEFT, F, moveLeft, false},
    {KEY_RIGHT, F, moveRight, false},
    {ctrl('v'), C, nextSameName, false},
    {ctrl('p'), C, prevSameName, false},
    {ctrl('n'), C, repeatSearch, false},
    {kTab, C, zoomInto, false},
    {ctrl('o'), C, zoomBack, false},
    {ctrl('y'), C, unfoldAround, false},
    {ctrl('r'), C, unfoldAll, false},
    {KEY_F(1), F, help, false},
    {kReturn, C, select, false},
    {KEY_ENTER, F, select, false},
    {kEscape, C, escape, false},
    {ctrl('c'), C, escape, false},
    {ctrl('q'), C, escape, false},
    {ctrl('x'), C, escape, false},
    {kCtrlRightBracket, C, escape, false},
    {kBackspace, C, shortenSearch, false},
    {kDelete, C, shortenSearch, false},
    {KEY_BACKSPACE, F, shortenSearch, false},
    {KEY_DC, F, shortenSearch, false},
};

// The row of a table for the key; NULL when the table does not have it.
template <size_t N>
const KeyBinding* find(const KeyBinding (&table)[N], TreeKey key) {
  for (const KeyBinding& k : table)
    if (k.code == key.code && k.function == key.function) return &k;
  return nullptr;
}

}  // namespace

// The NAVIGATE table outside SEARCH MODE, then the common table; in SEARCH
// MODE a typed character that neither has goes into the search text. A
// function key no table has does nothing.
TreeOutcome handleTreeKey(TreeBrowser& b, TreeKey key) {
  TreeOutcome outcome = TreeOutcome::kGoOn;
  if (viewOf(b).searchMode == 0) {
    if (const KeyBinding* k = find(kNavigateTable, key)) {
      outcome = k->action(b, key);
      if (k->skipCommon) return outcome;
    }
  }
  if (const KeyBinding* k = find(kCommonTable, key)) {
    const TreeOutcome common = k->action(b, key);
    return outcome != TreeOutcome::kGoOn ? outcome : common;
  }
  if (viewOf(b).searchMode != 0 && !key.function) addTyped(b, key.code);
  return outcome;
}
