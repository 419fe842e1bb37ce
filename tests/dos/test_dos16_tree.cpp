// The 16-bit edition's tree: its lines and columns are 16-bit ints. A tree
// whose last line is 32767 (32768 lines) is laid out; one more line ends the
// run as exhausted memory does, where 16 bits would wrap the line into a
// negative one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "containers/containers.h"
#include "ui/treemodel.h"

namespace {

static_assert(vok::edition::sixteenBit, "these tests are for the 16-bit edition");

// Releases the nodes below n and their names (a root's name is not its own).
void releaseNodes(dirnode n, bool isRoot) {
  for (unsigned i = 0; i < dirnodeCount(n); ++i) releaseNodes(dirnodeAt(i, n), false);
  if (!isRoot) free(dirnodeName(n));
  dirnodeRelease(n, 0);
}

// A root whose laid-out tree has lines leaves below it: the leaves spread
// over groups of at most 10000 (an array holds at most 16383 nodes).
dirnode treeOfLines(int lines) {
  dirnode root = newTreeRoot();
  char name[16];
  for (int group = 0, left = lines; left > 0; ++group) {
    std::snprintf(name, sizeof name, "g%d", group);
    dirnode g = dirnodeNew(root, nullptr, nullptr);
    dirnodeSetName(textNew(name), g);
    addToDirnode(g, root);
    for (int i = 0; i < 10000 && left > 0; ++i, --left) {
      std::snprintf(name, sizeof name, "n%d", i);
      dirnode leaf = dirnodeNew(g, nullptr, nullptr);
      dirnodeSetName(textNew(name), leaf);
      addToDirnode(leaf, g);
    }
  }
  return root;
}

TEST(SixteenBitTree, ThirtyTwoThousandSevenHundredSixtyEightLinesAreLaidOut) {
  dirnode root = treeOfLines(32768);
  layoutTree(root);
  dirnode lastGroup = dirnodeAt(dirnodeCount(root) - 1, root);
  dirnode last = dirnodeAt(dirnodeCount(lastGroup) - 1, lastGroup);
  EXPECT_EQ(dirnodeY(last), 32767);
  EXPECT_EQ(dirnodeX(last), dirnodeX(dirnodeAt(0, lastGroup)));
  releaseNodes(root, true);
}

TEST(SixteenBitTree, OneLineMoreEndsTheRun) {
  dirnode root = treeOfLines(32769);
  EXPECT_EXIT(layoutTree(root), testing::ExitedWithCode(1),
              "^\aVok: error in 'layoutTree\\(node\\)', 32768 is beyond the numbers this program can hold "
              "\\(-32768 to 32767\\)\n$");
  releaseNodes(root, true);
}

}  // namespace
