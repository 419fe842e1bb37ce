// What the tree benchmark drivers share: the clock they time with and the
// walk over every shown node of a laid-out tree.
#pragma once
#include <chrono>
#include <vector>

#include "containers/containers.h"
#include "ui/treenav.h"

namespace benchtree {

using Clock = std::chrono::steady_clock;

// Milliseconds from start until now.
inline double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Every shown node, in display order.
inline std::vector<dirnode> shownNodes(dirnode root) {
  std::vector<dirnode> nodes;
  dirnode n = root;
  do {
    nodes.push_back(n);
    n = nextNodeWrap(n);
  } while (n != root);
  return nodes;
}

}  // namespace benchtree
