// Generated tree files for the tests that hold the look-up's fast form
// against its direct form: lines made of given names, with CRs, NULs,
// trailing slashes, drives, empty lines, and lines beyond the limit.
#pragma once
#include <random>
#include <string>
#include <vector>

namespace vok::testing {

// A tree file of generated lines made of the names.
inline std::string generatedTreeFile(unsigned seed, const std::vector<std::string>& parts) {
  std::mt19937 rng(seed);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  std::string out = pick(2) ? "\xef\xbb\xbf" : "";
  // A first line of 200 000 bytes spans several read blocks; the later
  // blocks end among ordinary lines.
  out += std::string(200000, 'a') + "/src\n";
  while (out.size() < 320 * 1024) {
    std::string line;
    size_t kind = pick(150);
    if (kind == 0) {
      line = "";
    } else if (kind == 1) {
      line = std::string(1000 + pick(2200), 'a') + "/src";
    } else {
      if (pick(4) == 0) line = "c:";
      size_t depth = 1 + pick(6);
      for (size_t d = 0; d < depth; ++d) line += "/" + parts[pick(parts.size())];
      if (pick(10) == 0) line += "/";
      if (pick(30) == 0) line.insert(pick(line.size()), 1, '\r');
      if (pick(50) == 0) line.insert(pick(line.size()), 1, '\0');
    }
    out += line + (pick(5) == 0 ? "\r\n" : "\n");
  }
  return out;
}

}  // namespace vok::testing
