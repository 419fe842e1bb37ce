// A laid-out directory tree for the tests of the tree and of its screens:
// built from a list of paths as the browser builds it, released with its
// names at the end of the scope, and its nodes found by path.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "containers/containers.h"
#include "ui/treemodel.h"

namespace vok::testing {

// Releases the nodes below n and their names; the root's name is not its own.
inline void releaseNodes(dirnode n, bool isRoot) {
  for (unsigned i = 0; i < n->size; ++i) releaseNodes(n->subdirs[i], false);
  if (!isRoot) std::free(n->name);
  dirnodeRelease(n, 0);
}

// Releases a tree made by newTreeRoot.
inline void releaseTree(dirnode root) { releaseNodes(root, true); }

// The node reached by a path below root (its deepest existing node).
inline dirnode nodeAt(dirnode root, const std::string& path) {
  std::string copy = path;
  return findNode(copy.data(), root);
}

// A laid-out tree of the paths, released at the end of the scope.
class Tree {
 public:
  explicit Tree(const std::vector<std::string>& paths) : root_(newTreeRoot()) {
    nameset list = namesetNew();
    for (const auto& p : paths) addToNamesetArray(textNew(p.c_str()), list);
    buildTree(list, root_);
    namesetRelease(list, 1);
    layoutTree(root_);
  }
  ~Tree() { releaseTree(root_); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  dirnode root() const { return root_; }
  // The node reached by a path (its deepest existing node).
  dirnode at(const std::string& path) const { return nodeAt(root_, path); }
  // Lays the whole tree out again (after a fold made here).
  void relayout() { layoutTree(root_); }

 private:
  dirnode root_;
};

}  // namespace vok::testing
