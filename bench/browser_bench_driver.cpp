// The tree browser's keys as a user presses them: the tree file read, built
// and laid out, a curses screen (output to /dev/null, TERM as set), and each
// key answered through the key tables and redrawn, from many places of the
// tree. Prints the median and the worst time of each key in milliseconds.
//
//   browser_bench_driver FILE
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/benchtree.h"
#include "containers/containers.h"
#include "database/listfile.h"
#include "ui/treemodel.h"
#include "ui/treescreen.h"  // last: curses defines macros with common names

namespace {

using benchtree::Clock;
using benchtree::msSince;
using benchtree::shownNodes;

struct Key {
  const char* name;
  TreeKey key;
  bool undo;  // the same key again puts the tree back (fold, zoom)
};

// Median and worst of the times, printed under the key's name.
void report(const char* name, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::printf("%-20s median %7.3f ms  worst %7.3f ms\n", name, times[times.size() / 2], times.back());
}

// One key on the cursor and the redraw of the key loop; milliseconds.
double press(TreeBrowser& b, TreeKey key) {
  const auto start = Clock::now();
  const int before = b.view.cursor->y;
  handleTreeKey(b, key);
  updateTreeScreen(b, before - b.view.cursor->y, 0);
  return msSince(start);
}

// The key pressed with the cursor at each of the nodes; with an undo key,
// that key right after it (timed too), so that the tree is as before.
void timeKey(TreeBrowser& b, const std::vector<dirnode>& from, const Key& k, const Key* undo) {
  std::vector<double> times;
  std::vector<double> undoTimes;
  for (dirnode n : from) {
    b.view.cursor = n;
    times.push_back(press(b, k.key));
    if (undo != nullptr) undoTimes.push_back(press(b, undo->key));
  }
  report(k.name, times);
  if (undo != nullptr) report(undo->name, undoTimes);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");  // as the program starts
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  nameset list = namesetNew();
  loadListFile(argv[1], list, 0);
  dirnode root = newTreeRoot();
  buildTree(list, root);
  layoutTree(root);
  namesetRelease(list, 1);

  FILE* out = std::fopen("/dev/null", "w");
  FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = newterm(nullptr, out, in);
  if (screen == nullptr) return 1;
  TreeBrowser b;
  treeViewStart(&b.view, root, root);
  b.view.ignoreCase = 1;
  b.view.rows = LINES - kStatusRows;
  b.scroll = newpad(b.view.rows, COLS);
  b.status = newpad(kStatusRows, COLS);
  updateTreeScreen(b, 0, 1);

  const std::vector<dirnode> nodes = shownNodes(root);
  std::mt19937 random(1);
  std::vector<dirnode> from(500);
  for (auto& n : from) n = nodes[random() % nodes.size()];

  const Key keys[] = {
      {"down (j)", {'j', false}, false},        {"up (k)", {'k', false}, false},
      {"right (l)", {'l', false}, false},       {"left (h)", {'h', false}, false},
      {"page down (f)", {'f', false}, false},   {"page up (b)", {'b', false}, false},
      {"half page (d)", {'d', false}, false},   {"line start (a)", {'a', false}, false},
      {"end of line (e)", {'e', false}, false}, {"last node (g)", {'g', false}, false},
      {"root (1)", {'1', false}, false},        {"same name (Space)", {' ', false}, false},
  };
  std::printf("%zu shown nodes, last line %d, screen %dx%d\n", nodes.size(), b.view.lastLine, COLS, LINES);
  for (const Key& k : keys) timeKey(b, from, k, nullptr);
  const Key fold[] = {
      {"fold (-)", {'-', false}, true},        {"unfold (+)", {'+', false}, false},
      {"fold level (c)", {'c', false}, true},  {"unfold all (r)", {'r', false}, false},
      {"fold around (w)", {'w', false}, true}, {"unfold around (y)", {'y', false}, false},
      {"zoom in (z)", {'z', false}, true},     {"zoom out (Z)", {'Z', false}, false},
  };
  for (size_t i = 0; i + 1 < sizeof fold / sizeof fold[0]; i += 2) timeKey(b, from, fold[i], &fold[i + 1]);
  endwin();
  delscreen(screen);
  return 0;
}
