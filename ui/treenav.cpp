// Moving through the laid-out directory tree: the node steps (sibling, line,
// display order, depth), the incremental search, the zoom stack with the
// zoom prefix, the fold operations, the whole path of a node, and the search
// text the browser keeps.
#include "ui/treenav.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "containers/utf.h"
#include "database/wildcard.h"
#include "platform/platform.h"
#include "ui/treemodel.h"

namespace {

// The zoom prefix (the browser's result is built in it too).
text prefixBuffer = nullptr;

// The display root: the topmost node above node.
dirnode displayRoot(dirnode node) { return dirnodeRoot(node); }

// Lays the shown tree out again from the display root above node and stores
// its last line in *last.
void relayout(dirnode node, int* last) {
  dirnode root = displayRoot(node);
  if (root == nullptr) return;
  layoutTree(root);
  if (last != nullptr) *last = lastNode(root)->y;
}

// The last child of parent at or above line, from the first one on: the
// down chain below a parent is its child array, and laid-out children stand
// on rising lines, so the walk along the chain is a search of the array.
dirnode lastChildFrom(dirnode parent, int line) {
  dirnode* first = parent->subdirs;
  dirnode* end = first + parent->size;
  dirnode* after = std::upper_bound(first + 1, end, line, [](int l, dirnode n) { return l < n->y; });
  return *(after - 1);
}

// One name matched against a pattern by the edition's matcher.
int matches(const char* t, const char* pattern, int ignoreCase, int ignoreDiacritics) {
#if defined(VOK_BYTE_TEXT)
  return wildcardMatchFolded(t, pattern, ignoreCase, ignoreDiacritics);
#else
  return matchUnicode(t, pattern, ignoreCase, ignoreDiacritics);
#endif
}

// Remakes the matcher's form of the search text from its units; 0 when they
// do not convert.
bool remakeSearchText(TreeView* view) {
#if defined(VOK_BYTE_TEXT)
  for (int i = 0; i < view->searchCount; ++i) view->searchText[i] = static_cast<char>(view->searchUnits[i]);
  view->searchText[view->searchCount] = 0;
  return true;
#else
  return utf16ToUtf8(view->searchText, view->searchUnits, kTreeSearchUnits) >= 0;
#endif
}

// Cuts the search text after its direction.
void keepDirectionOnly(TreeView* view) {
  view->searchCount = 1;
  view->searchUnits[1] = 0;
  view->searchText[0] = static_cast<char>(view->searchUnits[0]);
  view->searchText[1] = 0;
}

}  // namespace

// ---- node steps ----

dirnode parentNode(dirnode node) { return node != nullptr ? node->parent : nullptr; }
dirnode downSibling(dirnode node) { return node != nullptr ? node->down : nullptr; }
dirnode upSibling(dirnode node) { return node != nullptr ? node->up : nullptr; }

// The first child, NULL when the node is folded or has none.
dirnode firstVisibleSubdir(dirnode node) {
  if (node == nullptr || node->fold != 0 || node->size == 0) return nullptr;
  return node->subdirs[0];
}

// The first node of a line below the display root; NULL when there is none.
dirnode lineStartNode(dirnode node, int line) {
  dirnode r = displayRoot(node);
  if (r == nullptr) return nullptr;
  for (;;) {
    // The display root has no siblings; every other r is its parent's first child.
    if (r->parent != nullptr && r->parent->size > 1 && r->parent->subdirs[0] == r)
      r = lastChildFrom(r->parent, line);
    if (r->y == line) return r;
    r = firstVisibleSubdir(r);
    if (r == nullptr) return nullptr;
  }
}

dirnode gotoLine(dirnode node, int line) { return lineStartNode(node, line); }

// The last node of the node's line: first children followed while shown.
dirnode lineEndNode(dirnode node) {
  while (hasVisibleSubdirs(node)) node = node->subdirs[0];
  return node;
}

dirnode lineLastNode(dirnode node, int line) { return lineEndNode(lineStartNode(node, line)); }

// The parent, or the node itself at the display root.
dirnode goLeft(dirnode node) {
  if (node == nullptr) return nullptr;
  dirnode parent = parentNode(node);
  return parent != nullptr ? parent : node;
}

// The successor in display order; with alternative navigation only into the
// node's own children. The node itself when there is nowhere to go.
dirnode goRight(dirnode node, int flags) {
  if (node == nullptr) return nullptr;
  if (dirnode child = firstVisibleSubdir(node)) return child;
  if ((flags & kTreeAltNavigation) != 0) return node;
  for (dirnode n = node; n != nullptr; n = parentNode(n))
    if (dirnode down = downSibling(n)) return down;
  return node;
}

// The last node of the line above, or the node itself.
dirnode prevLineEnd(dirnode node) {
  if (node == nullptr) return nullptr;
  dirnode n = lineLastNode(node, node->y - 1);
  return n != nullptr ? n : node;
}

// The first node of the line below, or the node itself.
dirnode nextLineStart(dirnode node) {
  if (node == nullptr) return nullptr;
  dirnode n = lineStartNode(node, node->y + 1);
  return n != nullptr ? n : node;
}

dirnode prevSiblingOrParent(dirnode node) {
  if (node == nullptr) return nullptr;
  if (dirnode up = upSibling(node)) return up;
  dirnode parent = parentNode(node);
  return parent != nullptr ? parent : node;
}

dirnode nextSiblingOrBelow(dirnode node) {
  if (node == nullptr) return nullptr;
  if (dirnode down = downSibling(node)) return down;
  if (dirnode child = firstVisibleSubdir(node)) return child;
  dirnode next = lineStartNode(node, node->y + 1);
  return next != nullptr ? next : node;
}

// The predecessor in display order (the display root for itself).
dirnode prevNode(dirnode node) {
  if (node == nullptr) return nullptr;
  dirnode parent = parentNode(node);
  if (parent != nullptr && parent->y == node->y) return parent;
  return prevLineEnd(node);
}

// The last node in display order.
dirnode lastNode(dirnode node) {
  if (node == nullptr) return nullptr;
  dirnode r = displayRoot(node);
  for (;;) {
    if (dirnode p = parentNode(r)) r = p->subdirs[p->size - 1];  // the last down sibling
    if (!hasVisibleSubdirs(r)) return r;
    r = r->subdirs[0];
  }
}

dirnode prevNodeWrap(dirnode node) {
  if (node == nullptr) return nullptr;
  return parentNode(node) == nullptr ? lastNode(node) : prevNode(node);
}

dirnode nextNodeWrap(dirnode node) {
  if (node == nullptr) return nullptr;
  dirnode next = goRight(node, 1);
  return next != node ? next : displayRoot(node);
}

// Parent links up to the display root.
int nodeDepth(dirnode node) {
  int depth = 0;
  if (node == nullptr) return 0;
  for (dirnode n = parentNode(node); n != nullptr; n = parentNode(n)) ++depth;
  return depth;
}

// The next node of the same depth: the down sibling, else (without
// alternative navigation) the next one in display order. The walk is that of
// goRight(…, 1), with the depth of each node it reaches kept along the way.
dirnode goDown(dirnode node, int flags) {
  if (node == nullptr) return nullptr;
  if (dirnode down = downSibling(node)) return down;
  if ((flags & kTreeAltNavigation) != 0) return node;
  const int depth = nodeDepth(node);
  dirnode n = node;
  int d = depth;
  for (;;) {
    dirnode next = firstVisibleSubdir(n);
    if (next != nullptr) {
      ++d;
    } else {
      int up = d;
      for (dirnode m = n; m != nullptr; m = parentNode(m), --up)
        if ((next = downSibling(m)) != nullptr) break;
      if (next == nullptr) return goRight(node, 1);  // n is the last node
      d = up;
    }
    n = next;
    if (d == depth) return n;
  }
}

// The previous node of the same depth: the up sibling, else (without
// alternative navigation) the previous one in display order.
dirnode goUp(dirnode node, int flags) {
  if (node == nullptr) return nullptr;
  if (dirnode up = upSibling(node)) return up;
  if ((flags & kTreeAltNavigation) != 0) return node;
  const int depth = nodeDepth(node);
  for (dirnode n = node;;) {
    dirnode prev = prevNode(n);
    if (prev == n) return prevNode(node);
    n = prev;
    if (nodeDepth(n) == depth) return n;
  }
}

// ---- search ----

// 1 when the node's name matches the text's last component and its path the
// whole text, both with a star in front (and after, unless exact). The
// pattern is always the whole text: a name too long for the pattern of a
// typed search is matched whole, never by a cut pattern.
int nodeMatches(const char* t, dirnode node, int exact, int ignoreCase, int ignoreDiacritics) {
  if (t == nullptr || node == nullptr) return 0;
  std::string pattern = std::string("*") + t;
  if (exact == 0) pattern.push_back('*');
  const std::size_t slash = pattern.rfind('/');
  const char* namePattern = slash != std::string::npos ? pattern.c_str() + slash + 1 : pattern.c_str() + 1;
  if (!matches(node->name, namePattern, ignoreCase, ignoreDiacritics)) return 0;
  return matches(nodePath(node), pattern.c_str(), ignoreCase, ignoreDiacritics);
}

// The first matching node after start in display order, wrapping; start
// itself is tried last, and is the result when nothing matches.
dirnode searchForward(const char* t, dirnode start, int exact, int ignoreCase, int ignoreDiacritics) {
  if (start == nullptr) return nullptr;
  dirnode n = start;
  do {
    n = nextNodeWrap(n);
    if (nodeMatches(t, n, exact, ignoreCase, ignoreDiacritics)) return n;
  } while (n != start);
  return start;
}

// searchForward against the display order.
dirnode searchBackward(const char* t, dirnode start, int exact, int ignoreCase, int ignoreDiacritics) {
  if (start == nullptr) return nullptr;
  dirnode n = start;
  do {
    n = prevNodeWrap(n);
    if (nodeMatches(t, n, exact, ignoreCase, ignoreDiacritics)) return n;
  } while (n != start);
  return start;
}

// ---- zoom ----

// Makes the node the display root; its links go into a new zoom record.
dirnode zoomIn(dirnode zoomStack, dirnode node, int* last) {
  if (zoomStack == nullptr) return nullptr;
  if (node == nullptr || node->parent == nullptr) return node;
  dirnode record = dirnodeNew(node->parent, node->up, node->down);
  record->name = textNew(nodePath(node));
  addToDirnode(record, zoomStack);
  node->parent = nullptr;
  node->up = nullptr;
  node->down = nullptr;
  node->x = 0;
  node->y = 0;
  layoutTree(node);
  if (last != nullptr) *last = lastNode(node)->y;
  return node;
}

// Undoes the last zoom; the new display root, or NULL when none was left.
dirnode zoomOut(dirnode zoomStack, dirnode node, int* last) {
  if (zoomStack == nullptr || node == nullptr || zoomStack->size == 0) return nullptr;
  dirnode record = zoomStack->subdirs[zoomStack->size - 1];
  dirnode zoomed = displayRoot(node);
  zoomed->parent = record->parent;
  zoomed->up = record->up;
  zoomed->down = record->down;
  dirnodeRemoveAt(zoomStack->size - 1, zoomStack, 1, 1);
  dirnode root = displayRoot(zoomed);
  root->x = 0;
  root->y = 0;
  relayout(root, last);
  return root;
}

// The paths of the zoom records joined with "/", at most DD_MAXPATH - 1 bytes.
text zoomPrefix(dirnode zoomStack) {
  constexpr std::size_t kMost = vok::edition::zoomPrefixBytes - 1;
  if (prefixBuffer == nullptr) prefixBuffer = textNewSize(vok::edition::zoomPrefixBytes);
  prefixBuffer[0] = 0;
  if (zoomStack == nullptr) return prefixBuffer;
  std::size_t length = 0;
  for (unsigned i = 0; i < zoomStack->size; ++i) {
    if (i > 0 && length + 1 <= kMost) prefixBuffer[length++] = '/';
    const char* name = zoomStack->subdirs[i]->name;
    const std::size_t n = std::strlen(name);
    if (length + n <= kMost) {
      std::memcpy(prefixBuffer + length, name, n);
      length += n;
    }
    prefixBuffer[length] = 0;
  }
  return prefixBuffer;
}

// ---- fold ----

void setFold(dirnode node, int value, int* last) {
  if (node == nullptr || node->size == 0) return;
  node->fold = value;
  relayout(node, last);
}

// Sets the fold flag of the node and of every descendant that has children.
void setFoldRecursive(dirnode node, int* value) {
  if (node == nullptr || value == nullptr || node->size == 0) return;
  node->fold = *value;
  for (unsigned i = 0; i < node->size; ++i) setFoldRecursive(node->subdirs[i], value);
}

// Every descendant folded (1) or unfolded (0); the node itself stays open.
void foldSubtree(dirnode node, int value, int* last) {
  if (node == nullptr) return;
  setFoldRecursive(node, &value);
  node->fold = 0;
  relayout(node, last);
}

void foldAll(dirnode node, int value, int* last) {
  if (node == nullptr) return;
  foldSubtree(displayRoot(node), value, last);
}

// Folds every child of the node that has children.
void foldSubdirs(dirnode node, int* last) {
  if (!hasVisibleSubdirs(node)) return;
  for (unsigned i = 0; i < node->size; ++i)
    if (node->subdirs[i]->size > 0) node->subdirs[i]->fold = 1;
  relayout(node, last);
}

// Folds the node and its siblings that have children.
void foldLevel(dirnode node, int* last) {
  if (node == nullptr || node->parent == nullptr) return;
  foldSubdirs(node->parent, last);
}

// ---- whole path ----

int treeFullPath(dirnode zoomStack, dirnode node, char* out, unsigned size) {
  if (out == nullptr || size == 0) return -1;
  out[0] = 0;
  if (node == nullptr) return -1;
  std::string full;
  if (zoomStack != nullptr)
    for (unsigned i = 0; i < zoomStack->size; ++i) {
      if (i > 0) full.push_back('/');
      full.append(zoomStack->subdirs[i]->name);
    }
  full.append(nodePath(node));
  vok_fixpath(full.data(), static_cast<unsigned>(full.size() + 1));
  const std::size_t length = std::strlen(full.c_str());
  if (length >= size) return -1;
  std::memcpy(out, full.c_str(), length + 1);
  return 0;
}

// ---- the browser's view ----

void treeViewStart(TreeView* view, dirnode root, dirnode cursor) {
  if (view == nullptr) return;
  treeViewEnd(view);
  view->zoomStack = dirnodeNew(nullptr, nullptr, nullptr);
  view->cursor = cursor != nullptr ? cursor : root;
  dirnode last = lastNode(view->cursor);
  view->lastLine = last != nullptr ? last->y : 0;
  view->searchMode = 0;
  view->searchCount = 0;
  view->searchUnits[0] = 0;
  view->searchText[0] = 0;
}

void treeViewEnd(TreeView* view) {
  if (view == nullptr || view->zoomStack == nullptr) return;
  dirnodeRelease(view->zoomStack, 1);
  view->zoomStack = nullptr;
}

void treeSearchBegin(TreeView* view, int direction) {
  if (view == nullptr) return;
  view->searchMode = 1;
  view->searchCount = 0;
  treeSearchAdd(view, direction);
}

int treeSearchAdd(TreeView* view, int character) {
  if (view == nullptr) return 0;
#if defined(VOK_BYTE_TEXT)
  const int units = 1;
  const char16_t unit[1] = {static_cast<char16_t>(character & 0xFF)};
#else
  // A code point above the plane of pairs stays the one unit it was cut to.
  char16_t unit[2] = {static_cast<char16_t>(character), 0};
  const bool coded = character >= 0 && character <= 0x10FFFF;
  const int units = coded ? vok::utf::encodeUtf16(static_cast<char32_t>(character), unit) : 1;
#endif
  if (view->searchCount + units > kTreeSearchUnits) return 0;
  for (int i = 0; i < units; ++i) view->searchUnits[view->searchCount++] = unit[i];
  view->searchUnits[view->searchCount] = 0;
  if (!remakeSearchText(view)) keepDirectionOnly(view);
  return view->searchCount > 1 ? 1 : 0;
}

void treeSearchShorten(TreeView* view) {
  if (view == nullptr || view->searchCount == 0) return;
  if (view->searchCount == 1) {
    view->searchMode = 0;
    keepDirectionOnly(view);
    return;
  }
  int cut = 1;
  const int n = view->searchCount;
  if (!vok::edition::byteText && n > 2 && vok::utf::startsPair(&view->searchUnits[n - 2]))
    cut = 2;  // a character outside the Basic Multilingual Plane goes whole
  view->searchCount -= cut;
  view->searchUnits[view->searchCount] = 0;
  if (!remakeSearchText(view)) keepDirectionOnly(view);
}

void treeSearchRun(TreeView* view) {
  if (view == nullptr || view->searchCount <= 1 || view->searchText[0] == 0 || view->searchText[1] == 0)
    return;
  const char* t = view->searchText + 1;
  if (view->searchText[0] == '/')
    view->cursor = searchForward(t, view->cursor, 0, view->ignoreCase, view->ignoreDiacritics);
  else
    view->cursor = searchBackward(t, view->cursor, 0, view->ignoreCase, view->ignoreDiacritics);
}
