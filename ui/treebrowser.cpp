// The tree browser's run: the cursor placed on the current directory, the
// curses session, the key loop, and the chosen path with the home-flag rule.
#include "ui/treebrowser.h"

#include <cstdio>
#include <cstring>

#include "config/i18n.h"
#include "database/drives.h"
#include "platform/platform.h"
#include "ui/bytedraw.h"
#include "ui/treemodel.h"
#include "ui/treescreen.h"  // last: curses defines macros with common names

namespace {

// The browser; its cursor row and offset carry over to a later call.
TreeBrowser browser;

// The chosen path, for the caller to copy.
char chosenPath[DD_MAXPATH];

// The next key; false when the terminal gives no more (it is gone).
bool readKey(TreeKey& key) {
#if defined(VOK_BYTE_TEXT)
  const int c = wgetch(stdscr);
  if (c == ERR) return false;
  key = TreeKey{c, c >= KEY_MIN};
#else
  wint_t wc = 0;
  const int rc = get_wch(&wc);
  if (rc == ERR) return false;
  key = TreeKey{static_cast<int>(wc), rc == KEY_CODE_YES};
#endif
  return true;
}

// The deepest node of the tree on the current directory's path; NULL when
// the current directory cannot be read.
dirnode nodeOfCurrentDir(dirnode root, int* homeFlag) {
  char here[DD_MAXPATH];
  if (currentDirNoDrive(here, DD_MAXPATH, homeFlag) == nullptr) return nullptr;
  return findNode(here, root);
}

// True when path begins with a drive, as "c:" does.
bool startsWithDrive(const char* path) {
  const char c = path[0];
  return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && path[1] == ':';
}

// With the home flag set, stored paths keep their drive, and the tree's
// leading '/' before it is dropped ("/c:/x" gives "c:/x"). A path without a
// drive ("/home/x", as this host stores them) keeps its '/', and so does a
// server path ("//srv/pub").
void applyHomeFlagRule(char* path, int homeFlag) {
  if (homeFlag != 0 && path[0] == '/' && startsWithDrive(path + 1))
    std::memmove(path, path + 1, std::strlen(path));
  vok_fixpath(path, DD_MAXPATH);
}

// The screen and the pads; false (after a message) when they cannot be made.
bool openWindows(TreeBrowser& b, vok::CursesScreen& screen, int flags) {
  if (!screen.started()) return false;
  if ((flags & kTreeColours) != 0) initTreeColors();
  vok::takeRawKeys();
  b.view.rows = LINES - kStatusRows;
  b.scroll = b.view.rows > 0 ? newpad(b.view.rows, COLS) : nullptr;
  b.status = b.scroll != nullptr ? newpad(kStatusRows, COLS) : nullptr;
  if (b.scroll == nullptr || b.status == nullptr) {
    screen.end();
    std::fprintf(stderr, "%s", _("Vok: error creating scroll window.\n"));
    return false;
  }
  if ((flags & kTreeColours) != 0) {
    colorBox(b.scroll, static_cast<int>(kTreeColorPair | A_BOLD), 0);
    colorBox(b.status, kStatusColorPair, 0);
  }
  scrollok(b.scroll, TRUE);
  return true;
}

// Keys until one selects or leaves; the screen is redrawn after each.
TreeOutcome keyLoop(TreeBrowser& b) {
  for (;;) {
    TreeKey key{};
    if (!readKey(key)) return TreeOutcome::kAbort;
    const int before = b.view.cursor->y;
    const TreeOutcome outcome = handleTreeKey(b, key);
    if ((b.view.keyFlags & kTreeCentred) != 0)
      updateTreeScreen(b, 0, 1);
    else
      updateTreeScreen(b, before - b.view.cursor->y, 0);
    if (outcome != TreeOutcome::kGoOn) return outcome;
  }
}

// The chosen path in chosenPath; NULL (after a message) when it does not fit.
const char* resultOf(TreeBrowser& b, int* homeFlag) {
  if (treeFullPath(b.view.zoomStack, b.view.cursor, chosenPath, sizeof chosenPath) != 0) {
    std::fprintf(stderr, "%s", _("Vok: error: the path of the chosen directory is too long.\n"));
    return nullptr;
  }
  applyHomeFlagRule(chosenPath, homeFlag != nullptr ? *homeFlag : 0);
  return chosenPath;
}

}  // namespace

// Starts the browser on the current directory's node and runs it to the end.
const char* browseTree(dirnode root, int* homeFlag, int ignoreCase, int graphicsFlags, int ignoreDiacritics) {
  if (root == nullptr) return nullptr;
  TreeBrowser& b = browser;
  treeViewStart(&b.view, root, nodeOfCurrentDir(root, homeFlag));
  b.view.drawFlags = graphicsFlags;
  b.view.keyFlags = graphicsFlags;
  b.view.ignoreCase = ignoreCase;
  b.view.ignoreDiacritics = ignoreDiacritics;
  b.view.searchMode = 0;

  TreeOutcome outcome = TreeOutcome::kAbort;
  {
    vok::TerminalCharset charset;  // before the screen: curses learns the character set
    vok::CursesScreen screen;
    if (openWindows(b, screen, graphicsFlags)) {
      refresh();
      updateTreeScreen(b, 0, 1);
      outcome = keyLoop(b);
      screen.end();                       // the pads go with the screen
      std::fputc('\n', screen.output());  // the terminal, also when standard output is redirected
      std::fflush(screen.output());
    }
  }
  b.scroll = b.status = nullptr;
  const char* result = outcome == TreeOutcome::kSelect ? resultOf(b, homeFlag) : nullptr;
  treeViewEnd(&b.view);
  return result;
}
