// The directory tree of the browser and the dump: paths inserted component by
// component, the layout that gives every shown node its line and column, the
// look-up of nodes by path, node paths, and the rendering of one tree line
// with the drawing codes, written out in ASCII by the dump.
#include "ui/treemodel.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/i18n.h"
#include "containers/text.h"
#include "database/listfile.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "ui/chooser.h"

namespace {

// The root's name, a constant text that the root does not own.
char rootName[] = "/";

// The layout's line counter.
int layoutLine = 0;

// The result of nodePath and the ancestors met on the way.
std::string nodePathBuffer;
std::vector<dirnode> pathNodes;

// The result of getTreeLine and the pieces it is made of, leaf first.
std::string treeLine;
std::string linePieces;
std::vector<std::size_t> pieceEnds;

// Columns a name takes on the console. A name of printable ASCII takes one
// column a byte, which displayWidth would work out through a conversion; the
// rest goes to displayWidth.
int nameWidth(const char* name) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(name);
  while (*p >= 0x20 && *p < 0x7f) ++p;
  if (*p == 0) return static_cast<int>(p - reinterpret_cast<const unsigned char*>(name));
  return displayWidth(name);
}

// The next component of a path that is being cut apart in place: the token
// at *cursor up to the next '/' (empty tokens skipped, as strtok does); NULL
// when none is left. The '/' after the token becomes a NUL.
char* nextToken(char** cursor) {
  char* p = *cursor;
  while (*p == '/') ++p;
  if (*p == 0) {
    *cursor = p;
    return nullptr;
  }
  char* token = p;
  while (*p != 0 && *p != '/') ++p;
  if (*p == '/') *p++ = 0;
  *cursor = p;
  return token;
}

// Walks the components of path: a leading "//" and the name after it form
// one server component ("//server") where the edition knows servers. visit
// returns false to stop the walk.
template <typename Visit>
void forEachComponent(text path, std::string& server, Visit visit) {
  if (path == nullptr) return;
  char* cursor = path;
  const bool isServer = vok::edition::serverRoots && path[0] == '/' && path[1] == '/';
  char* token = nextToken(&cursor);
  if (token != nullptr && isServer) {
    server.assign("//").append(token);
    if (!visit(server.c_str())) return;
    token = nextToken(&cursor);
  }
  for (; token != nullptr; token = nextToken(&cursor))
    if (!visit(static_cast<const char*>(token))) return;
}

// Server components being built and being descended.
std::string buildServer;
std::string descendServer;

// Children looked up by name while a list is built: a node with many
// children gets an index of their names (the first child of each name), so
// a wide directory is not searched child by child for every path below it.
// The index gives what findSubdirIndex gives.
class ChildIndex {
 public:
  // The child of node named name as findSubdirIndex finds it, or NULL.
  dirnode find(const char* name, dirnode node) {
    if (!hasVisibleSubdirs(node)) return nullptr;
    if (node->size < kIndexedChildren) {
      int i = findSubdirIndex(name, node);
      return i < 0 ? nullptr : node->subdirs[i];
    }
    Names& names = namesOf(node);
    auto found = names.find(std::string_view(name));
    return found == names.end() ? nullptr : node->subdirs[found->second];
  }
  // Records the child just appended to node.
  void added(dirnode node) {
    auto it = index_.find(node);
    if (it == index_.end()) return;
    unsigned last = node->size - 1;
    it->second.emplace(std::string_view(node->subdirs[last]->name), last);
  }

 private:
  static constexpr unsigned kIndexedChildren = 8;
  using Names = std::unordered_map<std::string_view, unsigned>;
  Names& namesOf(dirnode node) {
    auto [it, made] = index_.try_emplace(node);
    if (made)
      for (unsigned i = 0; i < node->size; ++i)
        it->second.emplace(std::string_view(node->subdirs[i]->name), i);
    return it->second;
  }
  std::unordered_map<dirnode, Names> index_;
};

// A new child of node named with a copy of name, linked after the last child.
dirnode appendChild(const char* name, dirnode node) {
  dirnode child = dirnodeNew(node, nullptr, nullptr);
  child->name = textNew(name);
  if (node->size > 0) {
    dirnode last = node->subdirs[node->size - 1];
    last->down = child;
    child->up = last;
  }
  addToDirnode(child, node);
  return child;
}

// addPathToTree with the children found through index (NULL: one by one).
void insertPath(text path, dirnode root, ChildIndex* index) {
  if (root == nullptr) return;
  dirnode current = root;
  forEachComponent(path, buildServer, [&](const char* name) {
    dirnode next = nullptr;
    if (index != nullptr) {
      next = index->find(name, current);
    } else {
      int i = findSubdirIndex(name, current);
      if (i >= 0) next = current->subdirs[i];
    }
    if (next == nullptr) {
      next = appendChild(name, current);
      if (index != nullptr) index->added(current);
    }
    current = next;
    return true;
  });
}

// value as a node's line or column: the 16-bit edition's ints end at 32767,
// and a tree laid out beyond them ends the run as exhausted memory does
// rather than wrap lines into negative ones.
VokInt nodeNumber(int value) {
  if (value > vok::edition::intMax) numberTooLarge("layoutTree(node)", value);
  return static_cast<VokInt>(value);
}

// Lays out the children of node (which has visible children) from line y.
void layoutChildren(dirnode node) {
  const VokInt x = nodeNumber(node->x + nameWidth(node->name) + 5);
  layoutLine = node->y;
  for (unsigned i = 0; i < node->size; ++i) {
    dirnode child = node->subdirs[i];
    child->x = x;
    child->y = nodeNumber(layoutLine);
    if (hasVisibleSubdirs(child)) layoutChildren(child);
    ++layoutLine;
  }
  --layoutLine;
}

// Appends the label of node to piece: its name between spaces, or between the
// mark codes when it is the highlighted node.
void appendLabel(std::string& piece, dirnode node, dirnode highlight) {
  const bool marked = node == highlight;
  piece.push_back(marked ? kTreeMarkOn : ' ');
  piece.append(node->name);
  piece.push_back(marked ? kTreeMarkOff : ' ');
}

// Appends the piece for node on a tree line: what stands in node's columns
// when the line runs through the child that stands on line childY.
void appendPiece(std::string& piece, dirnode node, int line, int childY, int childFold, dirnode highlight) {
  const std::size_t start = piece.size();
  const int w = nameWidth(node->name);
  bool foldMark = false;
  auto connector = [&](char a, char b, char c) {
    piece.push_back(a);
    piece.push_back(b);
    piece.push_back(c);
  };
  auto spacesThen = [&](char code, char after) {
    piece.append(static_cast<std::size_t>(w) + 2, ' ');
    piece.push_back(code);
    piece.push_back(after);
  };
  if (!hasVisibleSubdirs(node)) {
    appendLabel(piece, node, highlight);
  } else if (node->size == 1) {
    if (node->y == line) {
      appendLabel(piece, node, highlight);
      connector(kTreeHorizontal, kTreeHorizontal, kTreeHorizontal);
      foldMark = true;
    } else {
      piece.append(static_cast<std::size_t>(w) + 5, ' ');
    }
  } else if (childY == node->y) {
    if (node->y == line) {
      appendLabel(piece, node, highlight);
      connector(kTreeHorizontal, kTreeTopTee, kTreeHorizontal);
      foldMark = true;
    } else {
      spacesThen(kTreeVertical, ' ');
      piece.push_back(' ');
    }
  } else if (childY == node->subdirs[node->size - 1]->y) {
    if (childY == line) {
      spacesThen(kTreeCorner, kTreeHorizontal);
      foldMark = true;
    } else {
      piece.append(static_cast<std::size_t>(w) + 5, ' ');
    }
  } else if (childY == line) {
    spacesThen(kTreeTee, kTreeHorizontal);
    foldMark = true;
  } else {
    spacesThen(kTreeVertical, ' ');
    piece.push_back(' ');
  }
  if (foldMark && childFold == 1 && piece.size() > start) piece.back() = kTreeFoldMark;
}

// The ASCII form of a tree line code, or the byte itself.
char asciiOf(char c) {
  switch (c) {
    case kTreeHorizontal: return '-';
    case kTreeVertical: return '|';
    case kTreeTee: return '|';
    case kTreeCorner: return '`';
    case kTreeTopTee: return '+';
    case kTreeMarkOn: return '<';
    case kTreeMarkOff: return '>';
    default: return c;
  }
}

// Output of the dump, written in large blocks.
class DumpOutput {
 public:
  explicit DumpOutput(bool terminal) : terminal_(terminal) { buffer_.reserve(kBlock + kTreeLineSize + 2); }
  ~DumpOutput() { flush(); }
  DumpOutput(const DumpOutput&) = delete;
  DumpOutput& operator=(const DumpOutput&) = delete;
  // Adds one rendered line in ASCII and its line end.
  void line(const char* t) {
    const std::size_t start = buffer_.size();
    for (const char* p = t; *p != 0; ++p) buffer_.push_back(asciiOf(*p));
    if (terminal_) {
      buffer_.push_back(0);
      showControlsInPlace(&buffer_[start], 0);
      buffer_.resize(start + std::strlen(&buffer_[start]));
    }
    buffer_.push_back('\n');
    if (buffer_.size() >= kBlock) flush();
  }
  void flush() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  bool terminal_;
  std::string buffer_;
};

// dumpTree's walk: every leaf below node, in order, as its line.
void dumpLeaves(dirnode node, DumpOutput& out) {
  if (node->size == 0) {
    int line = node->y;
    out.line(getTreeLine(node, line, &line, nullptr, 0));
    return;
  }
  for (unsigned i = 0; i < node->size; ++i) dumpLeaves(node->subdirs[i], out);
}

}  // namespace

// A new root node "/" at (0, 0); its name is not owned.
dirnode newTreeRoot() {
  dirnode root = dirnodeNew(nullptr, nullptr, nullptr);
  if (root == nullptr) return nullptr;
  root->name = rootName;
  root->x = 0;
  root->y = 0;
  return root;
}

// Sorts the list and inserts its entries in order below root.
void buildTree(nameset paths, dirnode root) {
  if (paths == nullptr || root == nullptr) return;
  sortNameset(paths);
  ChildIndex index;
  for (unsigned i = 0; i < paths->size; ++i)
    if (paths->array[i] != nullptr) insertPath(paths->array[i], root, &index);
}

// Inserts the path's components below root, reusing the children that exist.
void addPathToTree(text path, dirnode root) { insertPath(path, root, nullptr); }

// Reads a list file into a new list, builds it below root, and releases it.
void buildTreeFromFile(const char* fileName, dirnode root) {
  nameset list = namesetNew();
  loadListFile(fileName, list, 0);
  if (root != nullptr) buildTree(list, root);
  namesetRelease(list, 1);
}

// Gives every shown node below node its column and line.
void layoutTree(dirnode node) {
  if (!hasVisibleSubdirs(node)) return;
  layoutChildren(node);
}

// 1 when the node has children and is not folded.
int hasVisibleSubdirs(dirnode node) { return node != nullptr && node->size > 0 && node->fold != 1 ? 1 : 0; }

// 1 when the node's name is the text.
int nodeNameIs(const char* t, dirnode node) { return node != nullptr ? textSame(t, node->name) : 0; }

// The first shown child named name, byte for byte; -1 when there is none.
int findSubdirIndex(const char* name, dirnode node) {
  if (name == nullptr || !hasVisibleSubdirs(node)) return -1;
  for (unsigned i = 0; i < node->size; ++i)
    if (std::strcmp(node->subdirs[i]->name, name) == 0) return static_cast<int>(i);
  return -1;
}

// Follows the path's components from node (or from the topmost node above
// it when top is NULL) as far as the shown children go.
dirnode descendPath(text path, dirnode node, dirnode top) {
  if (node == nullptr) return nullptr;
  dirnode current = top == nullptr ? dirnodeRoot(node) : node;
  forEachComponent(path, descendServer, [&](const char* name) {
    int i = findSubdirIndex(name, current);
    if (i < 0) return false;
    current = current->subdirs[i];
    return true;
  });
  return current;
}

// The deepest node along path from the topmost node above node.
dirnode findNode(text path, dirnode node) { return descendPath(path, node, nullptr); }

// The node's path below the display root: "/" and a name for each node from
// just below the display root down to node; "/" alone for the display root.
text nodePath(dirnode node) {
  pathNodes.clear();
  for (dirnode n = node; n != nullptr && n->parent != nullptr; n = n->parent) pathNodes.push_back(n);
  nodePathBuffer.clear();
  for (auto it = pathNodes.rbegin(); it != pathNodes.rend(); ++it)
    nodePathBuffer.append("/").append((*it)->name);
  if (nodePathBuffer.empty()) nodePathBuffer = "/";
  return nodePathBuffer.data();
}

// Renders the tree line that ends in node, from node up to the display root.
text getTreeLine(dirnode node, int line, int* lineRef, dirnode highlight, int fold) {
  if (node == nullptr) return nullptr;
  (void)lineRef;  // the line's number, passed again for the callers' sake
  linePieces.clear();
  pieceEnds.clear();
  int childY = line;
  int childFold = fold;
  for (dirnode n = node;; n = n->parent) {
    if (std::strlen(n->name) + linePieces.size() + 8 > static_cast<std::size_t>(kTreeLineSize)) {
      treeLine = _("Vok: error: line too long in function getTreeLine()");
      return treeLine.data();
    }
    if (!hasVisibleSubdirs(n)) {
      linePieces.clear();
      pieceEnds.clear();
    }
    appendPiece(linePieces, n, line, childY, childFold, highlight);
    pieceEnds.push_back(linePieces.size());
    if (n->parent == nullptr) break;
    childY = n->y;
    childFold = n->fold;
  }
  treeLine.clear();
  if (line != 0) treeLine.push_back(' ');
  for (std::size_t i = pieceEnds.size(); i-- > 0;) {
    std::size_t begin = i == 0 ? 0 : pieceEnds[i - 1];
    treeLine.append(linePieces, begin, pieceEnds[i] - begin);
  }
  return treeLine.data();
}

// Writes every tree line below node to standard output, one per leaf, with
// the drawing codes in ASCII; to a terminal, control characters are shown.
void dumpTree(dirnode node) {
  if (node == nullptr) return;
  DumpOutput out(stdoutIsTerminal() != 0);
  dumpLeaves(node, out);
  out.flush();
  std::fflush(stdout);
}
