// Moving a cursor through the laid-out directory tree: node steps by sibling,
// line, display order and depth; the incremental search over names and paths;
// zooming (a node made the top of the shown tree) and folding (a node's
// children hidden). Every step works below the display root, the topmost
// node reached by parent links. TreeView holds what the browser keeps between
// key presses.
#pragma once
#include "containers/containers.h"

// The flag value of alternative navigation in the flags of goRight, goDown
// and goUp (option -ga).
constexpr int kTreeAltNavigation = 4;

// Node steps.
dirnode parentNode(dirnode node);
dirnode downSibling(dirnode node);
dirnode upSibling(dirnode node);
dirnode firstVisibleSubdir(dirnode node);
dirnode lineStartNode(dirnode node, int line);
dirnode gotoLine(dirnode node, int line);
dirnode lineEndNode(dirnode node);
dirnode lineLastNode(dirnode node, int line);
dirnode goLeft(dirnode node);
dirnode goRight(dirnode node, int flags);
dirnode prevLineEnd(dirnode node);
dirnode nextLineStart(dirnode node);
dirnode prevSiblingOrParent(dirnode node);
dirnode nextSiblingOrBelow(dirnode node);
dirnode prevNode(dirnode node);
dirnode lastNode(dirnode node);
dirnode prevNodeWrap(dirnode node);
dirnode nextNodeWrap(dirnode node);
int nodeDepth(dirnode node);
dirnode goDown(dirnode node, int flags);
dirnode goUp(dirnode node, int flags);

// Search.
int nodeMatches(const char* t, dirnode node, int exact, int ignoreCase, int ignoreDiacritics);
dirnode searchForward(const char* t, dirnode start, int exact, int ignoreCase, int ignoreDiacritics);
dirnode searchBackward(const char* t, dirnode start, int exact, int ignoreCase, int ignoreDiacritics);

// Zoom. The zoom stack is a dirnode whose children are the zoom records.
dirnode zoomIn(dirnode zoomStack, dirnode node, int* last);
dirnode zoomOut(dirnode zoomStack, dirnode node, int* last);
text zoomPrefix(dirnode zoomStack);

// Fold. Each operation lays the shown tree out again and stores its last line.
void setFold(dirnode node, int value, int* last);
void setFoldRecursive(dirnode node, int* value);
void foldSubtree(dirnode node, int value, int* last);
void foldAll(dirnode node, int value, int* last);
void foldSubdirs(dirnode node, int* last);
void foldLevel(dirnode node, int* last);

// The whole path of node: the zoom records joined with "/" followed by its
// node path, fixed up with vok_fixpath, written to out. 0, or -1 (out
// emptied) when it does not fit size bytes: a path is refused, never cut into
// another directory's. (zoomPrefix leaves out a record it cannot hold; this
// never does.) The path of a node below a drive begins "/c:": a caller that
// drops that '/' afterwards can give one byte more than it keeps.
int treeFullPath(dirnode zoomStack, dirnode node, char* out, unsigned size);

// Units of the browser's search text: the direction and at most 255 more.
constexpr int kTreeSearchUnits = vok::edition::searchTextBytes;

// What the browser keeps between key presses.
struct TreeView {
  dirnode cursor = nullptr;     // the node under the cursor, always shown
  dirnode zoomStack = nullptr;  // made empty when the browser starts
  int lastLine = 0;             // y of the last shown node
  int rows = 0;                 // rows of the scroll window
  int drawFlags = 0;            // graphicsFlags; 32 (ASCII lines) toggled by 'T'
  int keyFlags = 0;             // graphicsFlags; 16 (centred) toggled by 't', 4 alternative navigation
  int ignoreCase = 0;
  int ignoreDiacritics = 0;
  int searchMode = 0;  // 1 in SEARCH MODE
  // The search text: unit 0 is the direction ('/' or '?'), then the typed
  // characters (UTF-16 units; bytes in the byte editions), 0-terminated.
  char16_t searchUnits[kTreeSearchUnits + 1] = {};
  int searchCount = 0;                         // units in searchUnits
  char searchText[kTreeSearchUnits + 1] = {};  // the matcher's form, direction first
  int cursorRow = -1;                          // row of the cursor's line; -1 before drawing
  int offset = 0;                              // display columns skipped on the left
};

// Starts a view of the laid-out tree below root: an empty zoom stack (the
// old one released), the cursor on cursor (root when NULL), the last line,
// the search text emptied. Cursor row and offset are kept.
void treeViewStart(TreeView* view, dirnode root, dirnode cursor);
// Releases the zoom stack and its records.
void treeViewEnd(TreeView* view);
// Starts a search text with its direction ('/' or '?').
void treeSearchBegin(TreeView* view, int direction);
// Adds a typed character (a code point; a byte in the byte editions) to the
// search text: two units outside the Basic Multilingual Plane. 1 when the
// text then holds more than its direction (a search should run), else 0.
int treeSearchAdd(TreeView* view, int character);
// Shortens the search text by one character; with only the direction left,
// SEARCH MODE ends.
void treeSearchShorten(TreeView* view);
// Runs the search text from the cursor in its direction (not exact) and
// moves the cursor to the node found; nothing when it holds only the direction.
void treeSearchRun(TreeView* view);
