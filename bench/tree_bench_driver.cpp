// The tree dump's work over one tree file, as -gd does it: the file read into
// a list, the tree built and laid out, every line written to standard output.
// With --steps, the cursor steps, zoom and fold are timed as well, and the
// times go to standard error.
//
//   tree_bench_driver FILE [--steps]
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "bench/benchtree.h"
#include "containers/containers.h"
#include "database/listfile.h"
#include "ui/treemodel.h"
#include "ui/treenav.h"

namespace {

using benchtree::Clock;
using benchtree::msSince;
using benchtree::shownNodes;

// Times one step from 20 000 nodes spread over the tree, in µs per step.
template <typename Step>
double timeStep(const std::vector<dirnode>& nodes, Step step) {
  const int count = 20000;
  std::mt19937 random(1);
  std::vector<dirnode> from(count);
  for (auto& n : from) n = nodes[random() % nodes.size()];
  volatile dirnode keep = nullptr;
  auto start = Clock::now();
  for (dirnode n : from) keep = step(n);
  (void)keep;
  return msSince(start) * 1000.0 / count;
}

void timeSteps(dirnode root) {
  const int last = lastNode(root)->y;
  const std::vector<dirnode> nodes = shownNodes(root);
  std::fprintf(stderr, "last line %d\n", last);
  struct Named {
    const char* name;
    dirnode (*step)(dirnode);
  } steps[] = {
      {"nextNodeWrap", nextNodeWrap},
      {"prevNodeWrap", prevNodeWrap},
      {"goDown", [](dirnode d) { return goDown(d, 0); }},
      {"goUp", [](dirnode d) { return goUp(d, 0); }},
      {"nextLineStart", nextLineStart},
      {"prevLineEnd", prevLineEnd},
      {"lastNode", lastNode},
      {"lineEndNode", lineEndNode},
      {"page down", [](dirnode d) { return lineStartNode(d, d->y + 21); }},
  };
  for (const auto& s : steps) std::fprintf(stderr, "%-14s %8.2f us\n", s.name, timeStep(nodes, s.step));
  // the slowest step of each kind over every shown node
  for (const auto& s : steps) {
    double worst = 0;
    for (dirnode n : nodes) {
      auto t = Clock::now();
      volatile dirnode keep = s.step(n);
      (void)keep;
      worst = std::max(worst, msSince(t));
    }
    std::fprintf(stderr, "%-14s %8.3f ms at worst\n", s.name, worst);
  }
  // a page: the first nodes of a screen's lines, as the browser draws them
  auto start = Clock::now();
  int rows = 21;
  for (int top = 0; top < 2000; ++top)
    for (int i = 0; i < rows; ++i) {
      int line = (top * 37 + i) % (last + 1);
      getTreeLine(lineLastNode(root, line), line, &line, nullptr, 0);
    }
  std::fprintf(stderr, "%-14s %8.2f us\n", "page of lines", msSince(start) * 1000.0 / 2000);
  dirnode stack = dirnodeNew(nullptr, nullptr, nullptr);
  int lastLine = 0;
  dirnode big = root->subdirs[0];
  start = Clock::now();
  zoomIn(stack, big, &lastLine);
  std::fprintf(stderr, "%-14s %8.2f ms\n", "zoomIn", msSince(start));
  start = Clock::now();
  zoomOut(stack, big, &lastLine);
  std::fprintf(stderr, "%-14s %8.2f ms\n", "zoomOut", msSince(start));
  start = Clock::now();
  foldAll(root, 1, &lastLine);
  std::fprintf(stderr, "%-14s %8.2f ms\n", "foldAll 1", msSince(start));
  start = Clock::now();
  foldAll(root, 0, &lastLine);
  std::fprintf(stderr, "%-14s %8.2f ms\n", "foldAll 0", msSince(start));
  start = Clock::now();
  searchForward("no-such-name", root, 0, 1, 0);
  std::fprintf(stderr, "%-14s %8.2f ms\n", "search miss", msSince(start));
  dirnodeRelease(stack, 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // as the program starts
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [--steps]\n", argv[0]);
    return 2;
  }
  auto start = Clock::now();
  nameset list = namesetNew();
  loadListFile(argv[1], list, 0);
  const double read = msSince(start);
  dirnode root = newTreeRoot();
  auto t = Clock::now();
  buildTree(list, root);
  const double build = msSince(t);
  t = Clock::now();
  layoutTree(root);
  const double layout = msSince(t);
  t = Clock::now();
  const bool steps = argc > 2 && std::strcmp(argv[2], "--steps") == 0;
  if (!steps) dumpTree(root);
  const double dump = msSince(t);
  std::fprintf(stderr, "read %.1f ms, build %.1f ms, layout %.1f ms, dump %.1f ms\n", read, build, layout,
               dump);
  if (steps) timeSteps(root);
  return 0;
}
