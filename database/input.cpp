// Reading the number the user types for the numbered choosers.
#include "database/input.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLineBytes = 32;  // at most 31 characters of a line are looked at

// Reads and drops the rest of a line that did not fit.
void dropRestOfLine() {
  for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar()) {
  }
}

}  // namespace

// A number typed on one line of standard input: optional leading blanks and
// sign, then digits; an empty line or no number gives 0. Only the first 31
// characters of a line count; the rest of the line is dropped. End of input
// before anything was read, or a read error, gives -1, which every caller
// takes as no choice; a number too large for an int gives INT_MAX or INT_MIN
// (also outside every list) instead of overflowing.
int askNumber() {
  char line[kLineBytes];
  if (std::fgets(line, sizeof line, stdin) == nullptr) return -1;
  const size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n')
    line[length - 1] = '\0';
  else if (!std::feof(stdin))
    dropRestOfLine();
  const long n = std::strtol(line, nullptr, 10);
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}
