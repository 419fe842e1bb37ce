// Tree navigation, search, zoom and fold (being built).
#include "ui/treenav.h"

dirnode parentNode(dirnode /*node*/) { return nullptr; }
dirnode downSibling(dirnode /*node*/) { return nullptr; }
dirnode upSibling(dirnode /*node*/) { return nullptr; }
dirnode firstVisibleSubdir(dirnode /*node*/) { return nullptr; }
dirnode lineStartNode(dirnode /*node*/, int /*line*/) { return nullptr; }
dirnode gotoLine(dirnode /*node*/, int /*line*/) { return nullptr; }
dirnode lineEndNode(dirnode /*node*/) { return nullptr; }
dirnode lineLastNode(dirnode /*node*/, int /*line*/) { return nullptr; }
dirnode goLeft(dirnode /*node*/) { return nullptr; }
dirnode goRight(dirnode /*node*/, int /*flags*/) { return nullptr; }
dirnode prevLineEnd(dirnode /*node*/) { return nullptr; }
dirnode nextLineStart(dirnode /*node*/) { return nullptr; }
dirnode prevSiblingOrParent(dirnode /*node*/) { return nullptr; }
dirnode nextSiblingOrBelow(dirnode /*node*/) { return nullptr; }
dirnode prevNode(dirnode /*node*/) { return nullptr; }
dirnode lastNode(dirnode /*node*/) { return nullptr; }
dirnode prevNodeWrap(dirnode /*node*/) { return nullptr; }
dirnode nextNodeWrap(dirnode /*node*/) { return nullptr; }
int nodeDepth(dirnode /*node*/) { return 0; }
dirnode goDown(dirnode /*node*/, int /*flags*/) { return nullptr; }
dirnode goUp(dirnode /*node*/, int /*flags*/) { return nullptr; }
int nodeMatches(const char* /*t*/, dirnode /*node*/, int /*exact*/, int /*ignoreCase*/,
                int /*ignoreDiacritics*/) {
  return 0;
}
dirnode searchForward(const char* /*t*/, dirnode /*start*/, int /*exact*/, int /*ignoreCase*/,
                      int /*ignoreDiacritics*/) {
  return nullptr;
}
dirnode searchBackward(const char* /*t*/, dirnode /*start*/, int /*exact*/, int /*ignoreCase*/,
                       int /*ignoreDiacritics*/) {
  return nullptr;
}
dirnode zoomIn(dirnode /*zoomStack*/, dirnode /*node*/, int* /*last*/) { return nullptr; }
dirnode zoomOut(dirnode /*zoomStack*/, dirnode /*node*/, int* /*last*/) { return nullptr; }
text zoomPrefix(dirnode /*zoomStack*/) { return nullptr; }
void setFold(dirnode /*node*/, int /*value*/, int* /*last*/) {}
void setFoldRecursive(dirnode /*node*/, int* /*value*/) {}
void foldSubtree(dirnode /*node*/, int /*value*/, int* /*last*/) {}
void foldAll(dirnode /*node*/, int /*value*/, int* /*last*/) {}
void foldSubdirs(dirnode /*node*/, int* /*last*/) {}
void foldLevel(dirnode /*node*/, int* /*last*/) {}
int treeFullPath(dirnode /*zoomStack*/, dirnode /*node*/, char* /*out*/, unsigned /*size*/) { return 0; }
void treeViewStart(TreeView* /*view*/, dirnode /*root*/, dirnode /*cursor*/) {}
void treeViewEnd(TreeView* /*view*/) {}
void treeSearchBegin(TreeView* /*view*/, int /*direction*/) {}
int treeSearchAdd(TreeView* /*view*/, int /*character*/) { return 0; }
void treeSearchShorten(TreeView* /*view*/) {}
void treeSearchRun(TreeView* /*view*/) {}
