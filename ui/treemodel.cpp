// The directory tree model: building, layout, look-up by path, rendering.
#include "ui/treemodel.h"

dirnode newTreeRoot() { return nullptr; }
void buildTree(nameset /*paths*/, dirnode /*root*/) {}
void addPathToTree(text /*path*/, dirnode /*root*/) {}
void buildTreeFromFile(const char* /*fileName*/, dirnode /*root*/) {}
void layoutTree(dirnode /*node*/) {}
int hasVisibleSubdirs(dirnode /*node*/) { return 0; }
int nodeNameIs(const char* /*t*/, dirnode /*node*/) { return 0; }
int findSubdirIndex(const char* /*name*/, dirnode /*node*/) { return 0; }
dirnode descendPath(text /*path*/, dirnode /*node*/, dirnode /*top*/) { return nullptr; }
dirnode findNode(text /*path*/, dirnode /*node*/) { return nullptr; }
text nodePath(dirnode /*node*/) { return nullptr; }
text getTreeLine(dirnode /*node*/, int /*line*/, int* /*lineRef*/, dirnode /*highlight*/, int /*fold*/) {
  return nullptr;
}
void dumpTree(dirnode /*node*/) {}
