// Path normal form and path kinds: the fix-up table, the cut at the buffer's
// size (nothing written past it), and the separator, server and share tests.
#include <gtest/gtest.h>

#include <string>

#include "fixpath_cases.h"
#include "platform/platform.h"

namespace {

using fixpathtest::fix;
using fixpathtest::FixCase;
using fixpathtest::fixInBuffer;
using fixpathtest::SizeCase;

TEST(FixPath, NormalForm) {
  for (const FixCase& c : fixpathtest::kEveryEditionFixCases)
    EXPECT_EQ(fix(c.before), c.after) << "path " << c.before;
  // The leading separators of the Windows editions: a server path keeps
  // exactly two, of either kind.
  const FixCase cases[] = {
      {"\\\\srv\\share", "//srv/share"},  {"///x", "//x"},          {"/\\srv", "//srv"},
      {"\\/srv\\share\\", "//srv/share"}, {"\\\\\\\\srv", "//srv"},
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
  for (const SizeCase& c : fixpathtest::kEveryEditionSizeCases)
    EXPECT_EQ(fixInBuffer(c.before, c.size), c.after) << c.before << " in " << c.size;
}

TEST(FixPath, ArgumentEdgesAndSeparators) { fixpathtest::checkArgumentEdges(); }

TEST(PathKinds, SlashServerShare) {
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

// Drive C: is the host's root, so its prefix is dropped before the host sees a
// path; a path on another drive names nothing.
TEST(HostPath, DriveCIsTheHostRoot) {
  const struct {
    const char* path;
    const char* host;
  } cases[] = {{"c:/x/y", "/x/y"},
               {"C:/x", "/x"},
               {"c:x", "x"},
               {"c:", "."},
               {"/x", "/x"},
               {"", ""},
               {"c", "c"},
               {"1:/x", "1:/x"},
               {":x", ":x"},
               // no other drive exists: "" names nothing, never a folder "d:" here
               {"d:/x", ""},
               {"E:\\x", ""},
               {"z:", ""},
               {"e:x", ""}};
  for (const auto& c : cases) EXPECT_STREQ(hostPathOf(c.path), c.host) << c.path;
  EXPECT_EQ(hostPathOf(nullptr), nullptr);
}
