// What the path fix-up tests of every edition share: the fix-up run in a
// buffer with guard bytes behind it, and the cases that give the same result
// in every edition (the editions differ only in their leading separators).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fixpathtest {

struct FixCase {
  const char* before;
  const char* after;
};

struct SizeCase {
  const char* before;
  unsigned size;
  const char* after;
};

// Runs vok_fixpath on a copy of text in a buffer of size bytes followed by
// guard bytes; fails the test when a guard byte changed. Without terminate
// the text fills the buffer with no NUL after it.
inline std::string fixInBuffer(const std::string& text, unsigned size, bool terminate = true) {
  constexpr unsigned kGuard = 16;
  EXPECT_LE(text.size() + (terminate ? 1 : 0), size) << "the text must lie inside its buffer";
  std::vector<char> buf(size + kGuard, '\xAA');
  std::memcpy(buf.data(), text.data(), text.size());
  if (terminate) buf[text.size()] = '\0';
  vok_fixpath(buf.data(), size);
  for (unsigned i = size; i < size + kGuard; ++i)
    EXPECT_EQ(buf[i], '\xAA') << "written past the buffer at " << i;
  return std::string(buf.data(), strnlen(buf.data(), size));
}

inline std::string fix(const char* text) { return fixInBuffer(text, DD_MAXPATH); }

// Paths without a leading run of separators.
inline constexpr FixCase kEveryEditionFixCases[] = {
    {"C:\\Dir\\", "c:/Dir"},
    {"c:dir\\sub", "c:/dir/sub"},
    {"C:", "c:/"},
    {"C:.", "C:."},
    {"c:/.", "c:/"},
    {"c:./foo", "c:./foo"},
    {"c:..", "c:/.."},
    {"", "/"},
    {"/", "/"},
    {".", "."},
    {".\\", "./"},
    {"./.", "./"},
    {"a//b/./c/", "a/b/c"},
    {"a/.", "a"},
    {"../x", "../x"},
    {"..\\", ".."},
    {".hidden\\x", ".hidden/x"},
    {"1:x", "1:x"},
    // a colon that is not the drive form is an ordinary character
    {"a:b:c", "a:/b:c"},
    {"dir/C:", "dir/C:"},
    {"Z:\\", "z:/"},
    // "." only vanishes as a whole component
    {"a/.b/..c/./", "a/.b/..c"},
    {"c:\\.\\.\\x", "c:/x"},
};

inline constexpr SizeCase kEveryEditionSizeCases[] = {
    {"x:name", 7, "x:/nam"},                // exactly size - 1 characters, gains a '/'
    {"x:name", 8, "x:/name"}, {"", 1, ""},  // the appended '/' does not fit
    {"C:", 3, "c:"},                        // nor here
    {"C:", 4, "c:/"},         {"c:x", 4, "c:/"},
};

// What every edition's fix-up does at the edges of its arguments: it reads no
// further than the size a caller gives, leaves a NULL path or a zero size
// alone; and what counts as a separator.
inline void checkArgumentEdges() {
  EXPECT_EQ(fixInBuffer("ab\\cd", 5, false), "ab/c");  // no NUL inside the size given
  vok_fixpath(nullptr, DD_MAXPATH);
  char buf[] = "C:\\x";
  vok_fixpath(buf, 0);
  EXPECT_STREQ(buf, "C:\\x");
  EXPECT_EQ(isSlash('/'), 1);
  EXPECT_EQ(isSlash('\\'), 1);
  EXPECT_EQ(isSlash(':'), 0);
  EXPECT_EQ(isSlash(0), 0);
}

}  // namespace fixpathtest
