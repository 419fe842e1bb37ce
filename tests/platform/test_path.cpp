// Path normal form and path kinds: the fix-up table, the cut at the buffer's
// size (nothing written past it), and the separator, server and share tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

struct FixCase {
  const char* before;
  const char* after;
};

// Runs vok_fixpath on a copy of text in a buffer of size bytes followed by
// guard bytes; fails the test when a guard byte changed.
std::string fixInBuffer(const std::string& text, unsigned size, bool terminate = true) {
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

std::string fix(const char* text) { return fixInBuffer(text, DD_MAXPATH); }

TEST(FixPath, NormalForm) {
  const FixCase cases[] = {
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
      {"\\\\srv\\share", "//srv/share"},
      {"///x", "//x"},
      {"a//b/./c/", "a/b/c"},
      {"a/.", "a"},
      {"../x", "../x"},
      {"..\\", ".."},
      {".hidden\\x", ".hidden/x"},
      {"1:x", "1:x"},
      // server paths keep exactly two leading separators, of either kind
      {"/\\srv", "//srv"},
      {"\\/srv\\share\\", "//srv/share"},
      {"\\\\\\\\srv", "//srv"},
      // a colon that is not the drive form is an ordinary character
      {"a:b:c", "a:/b:c"},
      {"dir/C:", "dir/C:"},
      {"Z:\\", "z:/"},
      // "." only vanishes as a whole component
      {"a/.b/..c/./", "a/.b/..c"},
      {"c:\\.\\.\\x", "c:/x"},
  };
  for (const FixCase& c : cases) EXPECT_EQ(fix(c.before), c.after) << "path " << c.before;
}

TEST(FixPath, NormalisingANormalisedPathKeepsIt) {
  const char* paths[] = {"C:\\Dir\\", "c:dir\\sub", "\\\\srv\\share", "a//b/./c/",
                         "..\\",      "",           "c:./foo",        ".\\"};
  for (const char* p : paths) {
    std::string once = fix(p);
    EXPECT_EQ(fix(once.c_str()), once) << "path " << p;
  }
}

TEST(FixPath, CutsAtTheBufferSize) {
  struct SizeCase {
    const char* before;
    unsigned size;
    const char* after;
  };
  const SizeCase cases[] = {
      {"x:name", 7, "x:/nam"},                // exactly size - 1 characters, gains a '/'
      {"x:name", 8, "x:/name"}, {"", 1, ""},  // the appended '/' does not fit
      {"C:", 3, "c:"},                        // nor here
      {"C:", 4, "c:/"},                       //
      {"c:x", 4, "c:/"},
  };
  for (const SizeCase& c : cases)
    EXPECT_EQ(fixInBuffer(c.before, c.size), c.after) << c.before << " in " << c.size;
}

TEST(FixPath, ReadsNoFurtherThanTheBuffer) {
  // a caller's text that has no NUL inside the size it gives
  EXPECT_EQ(fixInBuffer("ab\\cd", 5, false), "ab/c");
}

TEST(FixPath, NullOrEmptyBufferIsLeftAlone) {
  vok_fixpath(nullptr, DD_MAXPATH);
  char buf[] = "C:\\x";
  vok_fixpath(buf, 0);
  EXPECT_STREQ(buf, "C:\\x");
}

TEST(PathKinds, SlashServerShare) {
  EXPECT_EQ(isSlash('/'), 1);
  EXPECT_EQ(isSlash('\\'), 1);
  EXPECT_EQ(isSlash(':'), 0);
  EXPECT_EQ(isSlash(0), 0);

  struct KindCase {
    const char* path;
    int server;
    int share;
  };
  const KindCase cases[] = {
      {"//users", 1, 0},
      {"\\\\users", 1, 0},
      {"/\\users", 1, 0},
      {"//srv/share", 0, 1},
      {"\\\\srv/share", 0, 1},
      {"//srv/", 0, 1},           // empty share name
      {"//srv/share/dir", 0, 0},  //
      {"//srv\\share", 0, 0},     // a backslash after the pair is no separator for shares...
      {"//srv/sh\\are", 0, 1},    // ...but it is one for servers
      {"//", 0, 0},               // too short
      {"/", 0, 0},                //
      {"", 0, 0},                 //
      {"/x/y", 0, 0},             // one leading separator
      {"c://srv", 0, 0},          //
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(isServerPath(c.path), c.server) << "server " << c.path;
    EXPECT_EQ(isSharePath(c.path), c.share) << "share " << c.path;
  }
  EXPECT_EQ(isServerPath(nullptr), 0);
  EXPECT_EQ(isSharePath(nullptr), 0);
}

}  // namespace

// Drive C: is the host's root, so its prefix is dropped before the host sees a path.
TEST(HostPath, DriveCIsTheHostRoot) {
  const struct {
    const char* path;
    const char* host;
  } cases[] = {{"c:/x/y", "/x/y"}, {"C:/x", "/x"}, {"c:x", "x"}, {"c:", "."},
               {"/x", "/x"},       {"d:/x", "d:/x"}, {"", ""},     {"c", "c"}};
  for (const auto& c : cases) EXPECT_STREQ(hostPathOf(c.path), c.host) << c.path;
  EXPECT_EQ(hostPathOf(nullptr), nullptr);
}
