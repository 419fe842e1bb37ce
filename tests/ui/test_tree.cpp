// The directory tree of the browser and the dump: building, layout, look-up,
// node paths, rendered lines and the dump; the node steps, search, zoom,
// fold and the browser's search text. Built for a Unicode and a byte edition.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "containers/containers.h"
#include "database/listfile.h"
#include "platform/platform.h"
#include "platform/printed.h"
#include "support/testing.h"
#include "support/tree.h"
#include "ui/chooser.h"
#include "ui/treemodel.h"
#include "ui/treenav.h"

namespace {

using vok::testing::capturePrinted;
using vok::testing::releaseTree;
using vok::testing::Tree;

// The rendered line `line` of the tree shown below node.
std::string lineOf(dirnode node, int line, dirnode highlight = nullptr) {
  // The line is rendered from its last node, so a line past the end gives a null node, getTreeLine
  // answers null for it, and the result is "(none)". Tests can therefore probe missing lines
  // without a null check of their own.
  int l = line;
  text t = getTreeLine(lineLastNode(node, line), line, &l, highlight, 0);
  return t != nullptr ? t : "(none)";
}

// The rendered form with the codes written as in the dump.
std::string ascii(std::string s) {
  // Only the codes 1 to 7 are replaced, so the bytes of UTF-8 names pass through whether char is
  // signed or not. The code is the index into forms: 4 becomes the backquote and 5 the plus, while
  // the blank at index 0 is never used.
  for (char& c : s) {
    static const char forms[] = " -||`+<>";
    if (c >= 1 && c <= 7) c = forms[static_cast<int>(c)];
  }
  return s;
}

// Returns a std::string so that comparisons look at the text and not at pointers, and a null node
// shows up as "(null)" in a failed expectation instead of crashing the test.
std::string nameOf(dirnode n) { return n == nullptr ? "(null)" : n->name; }

// ---- building and layout ----

TEST(TreeLayout, TwoDrivePathsStandWhereTheLinesPutThem) {
  Tree tree({"c:/y/z", "c:/x"});
  struct Case {
    const char* path;
    int x, y;
  } cases[] = {{"", 0, 0}, {"c:", 6, 0}, {"c:/x", 13, 0}, {"c:/y", 13, 1}, {"c:/y/z", 19, 1}};
  // A child's x is its parent's x plus the width of the parent's name plus 5. For c: that is 0 + 1
  // + 5 = 6, for x and y 6 + 2 + 5 = 13, and for z 13 + 1 + 5 = 19.
  for (const auto& c : cases) {
    dirnode n = tree.at(c.path);
    EXPECT_EQ(n->x, c.x) << c.path;
    EXPECT_EQ(n->y, c.y) << c.path;
  }
  const std::string line0 = lineOf(tree.root(), 0);
  const std::string line1 = lineOf(tree.root(), 1);
  EXPECT_EQ(line0, " / \1\1\1 c: \1\5\1 x ");
  EXPECT_EQ(line1, std::string(11, ' ') + "\4\1 y \1\1\1 z ");
  // A node's x is the blank before its name, so the name of a node at x 13 stands in column 14.
  // The branch stands three columns past the end of the parent's name field: 6 + 2 + 3 = 11, the
  // same on both lines, which is what joins them.
  EXPECT_EQ(line0.find('\5'), 11u);
  EXPECT_EQ(line1.find('\4'), 11u);
  EXPECT_EQ(line0.find('x'), 14u);
  EXPECT_EQ(line1.find('y'), 14u);
  EXPECT_EQ(lineOf(tree.root(), 2), "(none)");
}

TEST(TreeLayout, RootWithTwoChildrenPutsTheirBranchesInOneColumn) {
  Tree tree({"a", "b"});
  EXPECT_EQ(ascii(lineOf(tree.root(), 0)), " / -+- a ");
  EXPECT_EQ(ascii(lineOf(tree.root(), 1)), "    `- b ");
}

TEST(TreeLayout, MiddleChildrenGetTeesAndTheLineThroughThem) {
  Tree tree({"p/a/1", "p/a/2", "p/b", "p/c"});
  std::vector<std::string> expected = {
      " / --- p -+- a -+- 1 ",
      "          |     `- 2 ",
      "          |- b ",
      "          `- c ",
  };
  for (int l = 0; l < 4; ++l) EXPECT_EQ(ascii(lineOf(tree.root(), l)), expected[l]) << l;
}

TEST(TreeBuild, ComponentsOfServersDrivesAndPlainPaths) {
  Tree tree({"//srv/pub", "/home/x", "c:/x"});
  dirnode pub = tree.at("//srv/pub");
  if (vok::edition::serverRoots) {
    // Three children here means that the server keeps its two slashes as part of its name.
    // nodePath puts a slash before each name, which is why the path of pub then begins with three.
    ASSERT_EQ(tree.root()->size, 3u);
    EXPECT_EQ(nameOf(pub->parent), "//srv");
    EXPECT_STREQ(nodePath(pub), "///srv/pub");
  } else {
    // without servers the leading slashes are separators like any other
    EXPECT_EQ(nameOf(pub->parent), "srv");
    EXPECT_STREQ(nodePath(pub), "/srv/pub");
  }
  EXPECT_EQ(nameOf(pub), "pub");
  EXPECT_EQ(nameOf(tree.at("/home/x")->parent), "home");
  EXPECT_STREQ(nodePath(tree.at("c:/x")), "/c:/x");
  EXPECT_STREQ(nodePath(tree.root()), "/");
  EXPECT_STREQ(nodePath(nullptr), "/");
}

// The empty components in "a//b/" are skipped and "a/b/c" goes through the existing b, so five
// paths leave just two children below a.
TEST(TreeBuild, NamesDifferingInCaseAreSiblingsAndRepeatsAreOneNode) {
  Tree tree({"a/B", "a/b", "a/b", "a//b/", "a/b/c"});
  dirnode a = tree.at("a");
  ASSERT_EQ(a->size, 2u);
  EXPECT_EQ(a->subdirs[0]->down, a->subdirs[1]);
  EXPECT_EQ(a->subdirs[1]->up, a->subdirs[0]);
  // Which of the two names comes first is left open; what counts is that both exist and that their
  // up and down links point at each other.
  EXPECT_TRUE(nodeNameIs("B", a->subdirs[0]) || nodeNameIs("B", a->subdirs[1]));
  EXPECT_EQ(nameOf(tree.at("a/b/c")), "c");
}

TEST(TreeBuild, NullListOrRootBuildsNothing) {
  nameset list = namesetNew();
  addToNamesetArray(textNew("a/b"), list);
  buildTree(list, nullptr);
  // A build cuts its paths apart in place, so an unchanged string shows that the missing root was
  // noticed before the list was touched.
  EXPECT_STREQ(list->array[0], "a/b");  // not cut apart
  dirnode root = newTreeRoot();
  buildTree(nullptr, root);
  EXPECT_EQ(root->size, 0u);
  namesetRelease(list, 1);
  releaseTree(root);
}

TEST(TreeBuild, FromAListFile) {
  vok::testing::TempDir dir;
  // The file has b before a, an empty line, and c:/a after its own child. The result must still be
  // one c: with a before b, no node for the empty line and no second a.
  vok::testing::writeFile(dir / "tree.vok", "c:/b\nc:/a/x\n\nc:/a\n");
  dirnode root = newTreeRoot();
  buildTreeFromFile((dir / "tree.vok").c_str(), root);
  layoutTree(root);
  ASSERT_EQ(root->size, 1u);
  dirnode c = root->subdirs[0];
  ASSERT_EQ(c->size, 2u);
  EXPECT_EQ(nameOf(c->subdirs[0]), "a");
  EXPECT_EQ(nameOf(c->subdirs[0]->subdirs[0]), "x");
  EXPECT_EQ(nameOf(c->subdirs[1]), "b");
  releaseTree(root);
}

TEST(TreeFind, PartialForeignAndEmptyPathsStopAtTheDeepestNode) {
  Tree tree({"c:/x", "c:/y/z"});
  dirnode y = tree.at("c:/y");
  EXPECT_EQ(nameOf(y), "y");
  struct Case {
    const char* path;
    const char* found;
  } cases[] = {{"c:/y/q", "y"}, {"", "/"}, {"/", "/"}, {"d:/w", "/"}, {"c:/y/z", "z"}, {"c:/x/z", "x"}};
  // The look-up returns the last node it could reach and never null here: "c:/y/q" stops at y, and
  // "d:/w" matches nothing and stays at the root. A caller who needs an exact hit has to compare
  // the path of the result.
  for (const auto& c : cases) EXPECT_EQ(nameOf(tree.at(c.path)), c.found) << c.path;
  // from any node the search starts at the top; with a top, at that node
  std::string p = "c:/x";
  // The start node z lies below y, so a search from there downwards could not reach x; finding it
  // proves the climb to the top first.
  EXPECT_EQ(nameOf(findNode(p.data(), tree.at("c:/y/z"))), "x");
  p = "z";
  EXPECT_EQ(nameOf(descendPath(p.data(), y, y)), "z");
  EXPECT_EQ(descendPath(p.data(), nullptr, nullptr), nullptr);
  // The index counts from 0 in sibling order, so y after x is 1, and -1 stands for no such child.
  EXPECT_EQ(findSubdirIndex("y", tree.at("c:")), 1);
  EXPECT_EQ(findSubdirIndex("q", tree.at("c:")), -1);
}

TEST(TreeFind, FoldedChildrenAreNotFound) {
  Tree tree({"c:/y/z"});
  dirnode y = tree.at("c:/y");
  // Setting the field directly skips the layout, which is enough here because only the look-ups
  // are tested. The node y has to be fetched before this, and it stays the deepest node that
  // tree.at can reach while it is folded.
  y->fold = 1;
  EXPECT_EQ(findSubdirIndex("z", y), -1);
  EXPECT_EQ(nameOf(tree.at("c:/y/z")), "y");
  EXPECT_EQ(hasVisibleSubdirs(y), 0);
  y->fold = 0;
  EXPECT_EQ(hasVisibleSubdirs(y), 1);
}

// ---- rendered lines ----

TEST(TreeLine, FoldedNodesEndTheirLineWithAPlus) {
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    const char* fold;
    int line;
    const char* expected;
  } cases[] = {
      {"last child", {"c:/x", "c:/y/z"}, "c:/y", 1, "           `+ y "},
      {"only child", {"c:/x"}, "c:", 0, " / --+ c: "},
      {"first of several", {"a/1", "b"}, "a", 0, " / -++ a "},
      {"middle child", {"p/a", "p/m/1", "p/z"}, "p/m", 1, "          |+ m "},
  };
  for (const auto& c : cases) {
    Tree tree(c.paths);
    // Hidden children take no lines, so positions are stale after a direct change of fold until
    // relayout has run. In each case the plus takes the place of the dash right before the name,
    // as in "`- y" becoming "`+ y".
    tree.at(c.fold)->fold = 1;
    tree.relayout();
    EXPECT_EQ(ascii(lineOf(tree.root(), c.line)), c.expected) << c.name;
  }
}

TEST(TreeLine, TheHighlightedNameStandsBetweenTheMarkCodes) {
  Tree tree({"c:/x", "c:/y/z"});
  // The mark codes 6 and 7 replace the blanks on both sides of the name, so a highlighted line
  // keeps its width and the columns behind the name do not move.
  EXPECT_EQ(lineOf(tree.root(), 1, tree.at("c:/y")), std::string(11, ' ') + "\4\1\6y\7\1\1\1 z ");
  EXPECT_EQ(lineOf(tree.root(), 0, tree.root()), "\6/\7\1\1\1 c: \1\5\1 x ");
  EXPECT_EQ(getTreeLine(nullptr, 0, nullptr, nullptr, 0), nullptr);
}

TEST(TreeLine, ALineTooLongForItsBufferIsTheMessage) {
  // Builds a path of single-letter components, for example "r/a/a" for 3, so that every node adds
  // the same six characters to the line.
  auto chain = [](int components) {
    std::string p = "r";
    for (int i = 1; i < components; ++i) p += "/a";
    return p;
  };
  // each node takes its name and five columns; the buffer holds 2 x DD_MAXPATH
  const int fits = (kTreeLineSize - 16) / 6;
  // The root gives the three characters of " / " and each component six more, hence 6 * fits + 3,
  // at least 13 below the buffer size. The other chain has one component more than kTreeLineSize /
  // 6, which is over the size before the root is counted.
  Tree shortTree({chain(fits)});
  EXPECT_EQ(lineOf(shortTree.root(), 0).size(), static_cast<size_t>(6 * fits + 3));
  Tree longTree({chain(kTreeLineSize / 6 + 1)});
  EXPECT_EQ(lineOf(longTree.root(), 0), "Vok: error: line too long in function getTreeLine()");
}

TEST(TreeDump, EveryLineOncePerLeafInAscii) {
  Tree tree({"c:/x", "c:/y/z", "d:"});
  // There are three leaves, x, z and d:, and so three lines. The second starts with the stroke
  // that leads from c: down to d:, since the root's branch is still open there.
  auto printed = capturePrinted([&] { dumpTree(tree.root()); });
  EXPECT_EQ(printed.out,
            " / -+- c: -+- x \n"
            "    |      `- y --- z \n"
            "    `- d: \n");
  EXPECT_EQ(capturePrinted([] { dumpTree(nullptr); }).out, "");
}

TEST(TreeDump, NamesKeepTheirBytesToAFile) {
  Tree tree({"a\x1b[31m/b", "\xc3\xa9t\xc3\xa9"});
  // The output is caught and does not go to a terminal, so the escape byte and the UTF-8 names
  // must come out unchanged; a dump kept in a file has to give back the real names.
  auto printed = capturePrinted([&] { dumpTree(tree.root()); });
  EXPECT_NE(printed.out.find("a\x1b[31m"), std::string::npos);
  EXPECT_NE(printed.out.find("\xc3\xa9t\xc3\xa9"), std::string::npos);
}

TEST(TreeDump, ControlCharactersInNamesAreShownOnATerminal) {
  Tree tree({"a\x1b[31m/b"});
  auto printed = platformtest::printedToTerminal([&] { dumpTree(tree.root()); });
  // The helper may come back without a result, so this is checked before the value is used.
  ASSERT_TRUE(printed.has_value());
  // Only the control byte itself becomes a question mark; the "[31m" after it is ordinary text and
  // stays.
  EXPECT_EQ(printed->out, " / --- a?[31m --- b \n");
}

// ---- the faster roads give what the plain ones give ----

// Two trees are the same: names, order, sibling links.
void expectSameTree(dirnode a, dirnode b, const std::string& where) {
  // An ASSERT ends only the call it stands in, so after a difference in one subtree the caller
  // goes on with the next sibling. The size is compared before the loop because both child arrays
  // are read with the same index.
  ASSERT_STREQ(a->name, b->name) << where;
  ASSERT_EQ(a->size, b->size) << where << "/" << a->name;
  for (unsigned i = 0; i < a->size; ++i) {
    dirnode ca = a->subdirs[i], cb = b->subdirs[i];
    ASSERT_EQ(ca->parent, a);
    ASSERT_EQ(ca->up, i == 0 ? nullptr : a->subdirs[i - 1]);
    ASSERT_EQ(cb->up, i == 0 ? nullptr : b->subdirs[i - 1]);
    // The up links are compared with the actual neighbour, the down links only for being present
    // or absent in both trees.
    ASSERT_EQ(ca->down == nullptr, cb->down == nullptr);
    expectSameTree(ca, cb, where + "/" + a->name);
  }
}

// Random paths over a small alphabet: wide directories, names that differ in
// case, repeats, empty components, servers and drives.
std::vector<std::string> randomPaths(std::mt19937& random, int count) {
  // The divisor 13 below is the number of entries here and must change with them.
  static const char* names[] = {"a",   "A", "b",        "B", "ab", "a b", "a-b",
                                "a.b", "z", "\xc3\xa9", "E", "e",  "c:"};
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    // The generator is used directly with a remainder and not through a standard distribution,
    // whose results may differ between libraries; with a fixed seed the paths are then the same
    // everywhere.
    std::string p = random() % 10 == 0 ? "//" : "";
    int depth = 1 + static_cast<int>(random() % 4);
    for (int d = 0; d < depth; ++d) {
      if (d > 0) p += random() % 15 == 0 ? "//" : "/";
      p += names[random() % 13];
      // A third of the components get a number from 0 to 39, which makes wide directories
      // possible, while the rest stay few enough to repeat often.
      if (random() % 3 == 0) p += std::to_string(random() % 40);
    }
    paths.push_back(p);
  }
  return paths;
}

// The sorted paths inserted one by one below root, without the build's index.
void insertPlainly(const std::vector<std::string>& paths, dirnode root) {
  nameset list = namesetNew();
  // The paths are copied since the caller's are const and are used again for the other tree, while
  // insertion may cut its strings apart.
  for (const auto& p : paths) addToNamesetArray(textNew(p.c_str()), list);
  // The order of insertion matters for a fair comparison, so the list is sorted before the first
  // path goes in.
  sortNameset(list);
  for (unsigned i = 0; i < list->size; ++i) addPathToTree(list->array[i], root);
  namesetRelease(list, 1);
}

// buildTree on an existing tree.
void buildMore(const std::vector<std::string>& paths, dirnode root) {
  nameset list = namesetNew();
  for (const auto& p : paths) addToNamesetArray(textNew(p.c_str()), list);
  buildTree(list, root);
  namesetRelease(list, 1);
}

TEST(TreeBuild, TheIndexedBuildGivesTheTreeOfThePlainInsertion) {
  // The scope holds for both builds, so names outside ASCII are treated under one and the same
  // locale in the two trees.
  vok::testing::LocaleScope locale("C.UTF-8");
  std::mt19937 random(9);
  for (int round = 0; round < 30; ++round) {
    // Sizes run from 50 paths in the first round to 50 + 29 * 40 = 1210 in the last, so small and
    // large lists both take the indexed way.
    auto paths = randomPaths(random, 50 + round * 40);
    Tree fast(paths);
    dirnode plain = newTreeRoot();
    insertPlainly(paths, plain);
    expectSameTree(fast.root(), plain, "");
    releaseTree(plain);
  }
}

TEST(TreeBuild, ABuildOnAFoldedTreeAddsAsThePlainInsertionDoes) {
  // a folded node shows no children to find, so every path below it is new
  std::vector<std::string> first, second;
  // The two lists overlap in 10 to 19. Open, those ten are found again and w ends with 30
  // children; folded, they are not found and are added once more, giving 20 + 20 = 40.
  for (int i = 0; i < 20; ++i) first.push_back("w/" + std::to_string(i));
  for (int i = 10; i < 30; ++i) second.push_back("w/" + std::to_string(i));
  for (int folded : {0, 1}) {
    Tree fast(first);
    dirnode plain = newTreeRoot();
    insertPlainly(first, plain);
    fast.at("w")->fold = folded;
    // w is the only component at the top, so it is child 0 of the plain tree. Both trees need the
    // same fold before the second batch, because the fold decides what counts as already there.
    plain->subdirs[0]->fold = folded;
    buildMore(second, fast.root());
    insertPlainly(second, plain);
    expectSameTree(fast.root(), plain, folded ? "folded" : "open");
    EXPECT_EQ(fast.root()->subdirs[0]->size, folded ? 40u : 30u);
    releaseTree(plain);
  }
}

// lineStartNode as a walk along the down links, one by one.
dirnode lineStartByWalk(dirnode node, int line) {
  dirnode r = dirnodeRoot(node);
  for (;;) {
    while (r->down != nullptr && r->down->y <= line) r = r->down;
    if (r->y == line) return r;
    r = firstVisibleSubdir(r);
    if (r == nullptr) return nullptr;
  }
}

// lastNode as a walk along the down links.
dirnode lastNodeByWalk(dirnode node) {
  // Takes the lowest sibling on each level and goes one level deeper until nothing visible is
  // left; a folded node ends the walk just as a leaf does.
  dirnode r = dirnodeRoot(node);
  for (;;) {
    while (r->down != nullptr) r = r->down;
    if (!hasVisibleSubdirs(r)) return r;
    r = firstVisibleSubdir(r);
  }
}

void foldAtRandom(dirnode n, std::mt19937& random) {
  // The top is never folded, since that would hide the whole tree. The recursion goes on below
  // folded nodes, so folds also occur inside hidden parts, and no random number is drawn for
  // leaves.
  if (n->size > 0 && n->parent != nullptr && random() % 6 == 0) n->fold = 1;
  for (unsigned i = 0; i < n->size; ++i) foldAtRandom(n->subdirs[i], random);
}

TEST(TreeNavigation, LineLookUpGivesWhatTheSiblingWalkGives) {
  std::mt19937 random(4);
  for (int round = 0; round < 20; ++round) {
    Tree tree(randomPaths(random, 300));
    foldAtRandom(tree.root(), random);
    tree.relayout();
    // A nameless node serves as the stack; the records of the zooms become its children.
    dirnode zoomStack = dirnodeNew(nullptr, nullptr, nullptr);
    int last = lastNode(tree.root())->y;
    // Odd rounds work on a zoomed subtree, even ones on the whole tree. zoomIn also brings last to
    // the new display, which the loop over the lines depends on.
    if (round % 2 == 1 && tree.root()->size > 1) zoomIn(zoomStack, tree.root()->subdirs[1], &last);
    // Asks for the display root from the same child that may have been zoomed: the child itself
    // after a zoom, otherwise the tree's root.
    dirnode top = dirnodeRoot(tree.root()->subdirs[tree.root()->size > 1 ? 1 : 0]);
    ASSERT_EQ(lastNode(top), lastNodeByWalk(top));
    // The range goes one line past each end, where both look-ups must give null.
    for (int line = -1; line <= last + 1; ++line)
      ASSERT_EQ(lineStartNode(top, line), lineStartByWalk(top, line));
    // Undoes the zoom before the tree goes out of scope. In the even rounds the stack is empty and
    // there is nothing to undo.
    zoomOut(zoomStack, top, &last);
    dirnodeRelease(zoomStack, 1);
  }
}

// goDown as a walk of goRight steps, each node's depth counted anew.
dirnode goDownByWalk(dirnode node) {
  // A sibling below is the nearest node of the same depth, so the walk is needed only for the last
  // child of a directory.
  if (node->down != nullptr) return node->down;
  const int depth = nodeDepth(node);
  for (dirnode n = node;;) {
    dirnode next = goRight(n, 1);
    // A step that stays in place marks the end of the walk. With no later node of the same depth
    // the answer is a single step from the start: from c: that is x, from the last node the node
    // itself.
    if (next == n) return goRight(node, 1);
    n = next;
    if (nodeDepth(n) == depth) return n;
  }
}

TEST(TreeNavigation, SameDepthStepGivesWhatTheDisplayOrderWalkGives) {
  std::mt19937 random(5);
  for (int round = 0; round < 20; ++round) {
    Tree tree(randomPaths(random, 200));
    foldAtRandom(tree.root(), random);
    tree.relayout();
    dirnode n = tree.root();
    // The wrap leads from the last node back to the root, so each visible node is tried once and
    // the root is included.
    do {
      ASSERT_EQ(goDown(n, 0), goDownByWalk(n)) << nodePath(n);
      n = nextNodeWrap(n);
    } while (n != tree.root());
  }
}

TEST(TreeLayout, NameWidthsAreThoseOfTheConsole) {
  // layout and lines count ASCII names a column a byte without converting them
  const char* names[] = {"abc", "a b~", "\xc3\xa9t\xc3\xa9", "\xe4\xb8\xad\xe6\x96\x87", "tab\there", "\x7f"};
  for (const char* name : names) {
    Tree tree({std::string(name) + "/x", std::string(name) + "/y"});
    dirnode n = tree.at(name);
    // The names differ in bytes, characters and columns, so a width taken from the byte count
    // would put the child in the wrong column.
    EXPECT_EQ(n->subdirs[0]->x, n->x + displayWidth(name) + 5) << name;
    EXPECT_EQ(lineOf(tree.root(), 1).find('\4'), static_cast<size_t>(n->x + displayWidth(name) + 3)) << name;
  }
}

// ---- navigation ----

// The small tree: / with c:, c: with x and y, y with z.
class SmallTree : public ::testing::Test {
 protected:
  SmallTree() : tree({"c:/x", "c:/y/z"}) {}
  // Looks the node up anew on each call, so the answer depends on the folds of the moment: while y
  // is folded, "z" gives y. Tests that need the node itself afterwards keep the pointer from
  // before.
  dirnode n(const char* name) {
    if (std::strcmp(name, "/") == 0) return tree.root();
    if (std::strcmp(name, "c:") == 0) return tree.at("c:");
    if (std::strcmp(name, "z") == 0) return tree.at("c:/y/z");
    return tree.at(std::string("c:/") + name);
  }
  Tree tree;
};

TEST_F(SmallTree, DisplayOrderAndItsWraps) {
  std::vector<std::string> order;
  dirnode cursor = n("/");
  // Five nodes and six steps, so the last entry shows the wrap in each direction.
  for (int i = 0; i < 6; ++i, cursor = nextNodeWrap(cursor)) order.push_back(nameOf(cursor));
  EXPECT_EQ(order, (std::vector<std::string>{"/", "c:", "x", "y", "z", "/"}));
  order.clear();
  cursor = n("/");
  for (int i = 0; i < 6; ++i, cursor = prevNodeWrap(cursor)) order.push_back(nameOf(cursor));
  EXPECT_EQ(order, (std::vector<std::string>{"/", "z", "y", "x", "c:", "/"}));
}

TEST_F(SmallTree, EveryStepOfTheTable) {
  // The lambdas capture nothing and so convert to the plain function pointer, which lets steps
  // with and without flags share one table. The flag shows in pairs: goUp from z falls back to y
  // but stays at z with the alternative navigation, and goRight from the leaf x goes on to y or
  // stays.
  struct Case {
    const char* step;
    dirnode (*fn)(dirnode);
    const char* from;
    const char* to;
  } cases[] = {
      {"prevNode", prevNode, "y", "x"},
      {"prevNode", prevNode, "c:", "/"},
      {"prevNode", prevNode, "z", "y"},
      {"prevNode", prevNode, "/", "/"},
      {"goDown", [](dirnode d) { return goDown(d, 0); }, "x", "y"},
      {"goDown", [](dirnode d) { return goDown(d, 0); }, "z", "z"},
      {"goDown", [](dirnode d) { return goDown(d, 0); }, "c:", "x"},
      {"goUp", [](dirnode d) { return goUp(d, 0); }, "y", "x"},
      {"goUp", [](dirnode d) { return goUp(d, 0); }, "z", "y"},
      {"goDown alt", [](dirnode d) { return goDown(d, kTreeAltNavigation); }, "x", "y"},
      {"goDown alt", [](dirnode d) { return goDown(d, kTreeAltNavigation); }, "z", "z"},
      {"goUp alt", [](dirnode d) { return goUp(d, kTreeAltNavigation); }, "z", "z"},
      {"goUp alt", [](dirnode d) { return goUp(d, kTreeAltNavigation); }, "y", "x"},
      {"goRight", [](dirnode d) { return goRight(d, 0); }, "x", "y"},
      {"goRight", [](dirnode d) { return goRight(d, 0); }, "z", "z"},
      {"goRight", [](dirnode d) { return goRight(d, 0); }, "c:", "x"},
      {"goRight alt", [](dirnode d) { return goRight(d, kTreeAltNavigation); }, "x", "x"},
      {"goRight alt", [](dirnode d) { return goRight(d, kTreeAltNavigation); }, "y", "z"},
      {"goLeft", goLeft, "z", "y"},
      {"goLeft", goLeft, "/", "/"},
      {"prevLineEnd", prevLineEnd, "y", "x"},
      {"prevLineEnd", prevLineEnd, "x", "x"},
      {"nextLineStart", nextLineStart, "x", "y"},
      {"nextLineStart", nextLineStart, "z", "z"},
      {"prevSiblingOrParent", prevSiblingOrParent, "y", "x"},
      {"prevSiblingOrParent", prevSiblingOrParent, "x", "c:"},
      {"prevSiblingOrParent", prevSiblingOrParent, "/", "/"},
      {"nextSiblingOrBelow", nextSiblingOrBelow, "x", "y"},
      {"nextSiblingOrBelow", nextSiblingOrBelow, "c:", "x"},
      {"nextSiblingOrBelow", nextSiblingOrBelow, "z", "z"},
      {"lastNode", lastNode, "x", "z"},
      {"lineEndNode", lineEndNode, "/", "x"},
      {"lineEndNode", lineEndNode, "y", "z"},
      {"firstVisibleSubdir", firstVisibleSubdir, "c:", "x"},
      {"parentNode", parentNode, "x", "c:"},
      {"downSibling", downSibling, "x", "y"},
      {"upSibling", upSibling, "y", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(nameOf(c.fn(n(c.from))), c.to) << c.step << " of " << c.from;
  // Every step in the table has to pass a null node on as null, so calls can be chained without a
  // check between them.
  for (const auto& c : cases) EXPECT_EQ(c.fn(nullptr), nullptr) << c.step;
  EXPECT_EQ(firstVisibleSubdir(n("x")), nullptr);
  EXPECT_EQ(upSibling(n("x")), nullptr);
}

TEST_F(SmallTree, LinesAndDepths) {
  EXPECT_EQ(nameOf(lineStartNode(n("z"), 1)), "y");
  EXPECT_EQ(nameOf(gotoLine(n("z"), 0)), "/");
  EXPECT_EQ(nameOf(lineLastNode(n("x"), 1)), "z");
  EXPECT_EQ(nameOf(lineLastNode(n("x"), 0)), "x");
  EXPECT_EQ(lineStartNode(n("x"), 2), nullptr);
  EXPECT_EQ(lineStartNode(n("x"), -1), nullptr);
  EXPECT_EQ(lineLastNode(n("x"), 2), nullptr);
  int depths[] = {nodeDepth(n("/")), nodeDepth(n("c:")), nodeDepth(n("y")), nodeDepth(n("z"))};
  EXPECT_EQ(std::vector<int>(depths, depths + 4), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(SmallTree, FoldedNodesHideTheirChildrenFromTheSteps) {
  n("y")->fold = 1;
  tree.relayout();
  EXPECT_EQ(nameOf(goRight(n("y"), 0)), "y");
  // With z hidden y is the last node on display, so the next step wraps to the root.
  EXPECT_EQ(nameOf(nextNodeWrap(n("y"))), "/");
  EXPECT_EQ(nameOf(lastNode(n("x"))), "y");
  EXPECT_EQ(nameOf(lineLastNode(n("x"), 1)), "y");
  EXPECT_EQ(firstVisibleSubdir(n("y")), nullptr);
}

// ---- zoom ----

TEST_F(SmallTree, ZoomInOutAndThePrefix) {
  dirnode stack = dirnodeNew(nullptr, nullptr, nullptr);
  // Both pointers are taken before the zoom, since the checks below follow these same nodes
  // through the change of root and back.
  dirnode y = n("y"), z = n("z");
  int last = 1;
  EXPECT_EQ(zoomIn(stack, y, &last), y);
  EXPECT_EQ(dirnodeRoot(z), y);
  EXPECT_EQ(y->x, 0);
  EXPECT_EQ(y->y, 0);
  // The layout starts over at the new root: z moves from 19 to 0 + 1 + 5 = 6.
  EXPECT_EQ(z->x, 6);
  EXPECT_EQ(z->y, 0);
  EXPECT_EQ(last, 0);
  EXPECT_STREQ(zoomPrefix(stack), "/c:/y");
  // Below a zoom nodePath knows only the part from the display root on; treeFullPath puts the
  // stored prefix "/c:/y" before it.
  EXPECT_STREQ(nodePath(z), "/z");
  EXPECT_EQ(nameOf(nextNodeWrap(z)), "y");
  EXPECT_EQ(ascii(lineOf(z, 0)), " y --- z ");
  char full[DD_MAXPATH];
  EXPECT_EQ(treeFullPath(stack, z, full, sizeof full), 0);
  EXPECT_STREQ(full, "/c:/y/z");
  EXPECT_EQ(zoomIn(stack, y, &last), y);  // the display root already: no record
  EXPECT_EQ(stack->size, 1u);

  EXPECT_EQ(zoomOut(stack, z, &last), tree.root());
  EXPECT_EQ(last, 1);
  EXPECT_EQ(y->x, 13);
  EXPECT_EQ(y->y, 1);
  EXPECT_EQ(z->x, 19);
  // The sibling link has to be back as well, or steps from y to x would fail after the zoom.
  EXPECT_EQ(y->up, n("x"));
  EXPECT_EQ(ascii(lineOf(z, 1)), "           `- y --- z ");
  EXPECT_STREQ(zoomPrefix(stack), "");
  EXPECT_EQ(zoomOut(stack, z, &last), nullptr);
  EXPECT_EQ(zoomIn(nullptr, y, &last), nullptr);
  dirnodeRelease(stack, 1);
}

TEST_F(SmallTree, NestedZoomsJoinTheirPathsAndUnwindInOrder) {
  dirnode stack = dirnodeNew(nullptr, nullptr, nullptr);
  int last = 1;
  zoomIn(stack, n("c:"), &last);
  EXPECT_EQ(last, 1);
  zoomIn(stack, n("z")->parent, &last);
  // The second record holds "/y", its path below c:, and the prefix joins the records with a slash
  // of its own, hence the double one. treeFullPath gives the same place with single slashes.
  EXPECT_STREQ(zoomPrefix(stack), "/c://y");
  char full[DD_MAXPATH];
  EXPECT_EQ(treeFullPath(stack, n("z"), full, sizeof full), 0);
  EXPECT_STREQ(full, "/c:/y/z");
  dirnode z = n("z");
  EXPECT_EQ(nameOf(zoomOut(stack, z, &last)), "c:");
  EXPECT_EQ(last, 1);
  EXPECT_EQ(nameOf(zoomOut(stack, z, &last)), "/");
  EXPECT_EQ(stack->size, 0u);
  dirnodeRelease(stack, 1);
}

TEST(TreeZoom, APathThatDoesNotFitIsRefusedNotCut) {
  // a stored path of 1000 bytes, zoomed twice: the prefix holds its start twice
  const std::string head(DD_MAXPATH - 40, 'h');
  Tree tree({"c:/" + head + "/mid/leaf"});
  dirnode stack = dirnodeNew(nullptr, nullptr, nullptr);
  int last = 0;
  dirnode mid = tree.at("c:/" + head + "/mid");
  dirnode leaf = mid->subdirs[0];
  zoomIn(stack, mid, &last);
  std::vector<char> full(DD_MAXPATH);
  const std::string whole = "/c:/" + head + "/mid/leaf";
  ASSERT_EQ(treeFullPath(stack, leaf, full.data(), DD_MAXPATH), 0);
  EXPECT_EQ(std::string(full.data()), whole);
  // exactly as long as the buffer: refused
  EXPECT_EQ(treeFullPath(stack, leaf, full.data(), static_cast<unsigned>(whole.size())), -1);
  EXPECT_EQ(full[0], 0);
  EXPECT_EQ(treeFullPath(stack, leaf, full.data(), static_cast<unsigned>(whole.size() + 1)), 0);
  // a second record that the zoom prefix cannot hold is left out of it, but
  // the whole path still knows it, and refuses what does not fit
  dirnode rec = dirnodeNew(nullptr, nullptr, nullptr);
  rec->name = textNew(("/" + std::string(DD_MAXPATH - 20, 'q')).c_str());
  dirnodeInsertAt(rec, 0, stack);
  // The record made by hand is DD_MAXPATH - 19 bytes long; one byte more is the whole prefix, so
  // nothing of mid's path is in it.
  EXPECT_EQ(std::strlen(zoomPrefix(stack)), static_cast<size_t>(DD_MAXPATH - 18));
  EXPECT_EQ(treeFullPath(stack, leaf, full.data(), DD_MAXPATH), -1);
  // The record was made by hand and carries only a name, so it has to go before zoomOut, which
  // then meets the record of the real zoom.
  dirnodeRemoveAt(0, stack, 1, 1);
  zoomOut(stack, leaf, &last);
  dirnodeRelease(stack, 1);
}

// ---- fold ----

TEST_F(SmallTree, FoldOperationsAndTheLastLine) {
  // No layout gives line -5, so the value tells a call that did nothing from one that set the last
  // line.
  int last = -5;
  foldSubtree(n("c:"), 1, &last);
  EXPECT_EQ(n("c:")->fold, 0);
  EXPECT_EQ(n("y")->fold, 1);
  EXPECT_EQ(n("x")->fold, 0);  // no children: left as it is
  EXPECT_EQ(last, 1);
  EXPECT_EQ(ascii(lineOf(tree.root(), 1)), "           `+ y ");

  foldSubtree(n("c:"), 0, &last);
  EXPECT_EQ(n("y")->fold, 0);
  foldLevel(n("x"), &last);
  EXPECT_EQ(n("y")->fold, 1);
  EXPECT_EQ(n("x")->fold, 0);

  // y is still folded here, so the look-up of z yields y; foldAll acts on the whole display and
  // gives the same result from either node.
  foldAll(n("z"), 0, &last);
  EXPECT_EQ(n("y")->fold, 0);
  foldAll(n("z"), 1, &last);
  EXPECT_EQ(n("c:")->fold, 1);
  EXPECT_EQ(tree.root()->fold, 0);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(ascii(lineOf(tree.root(), 0)), " / --+ c: ");

  setFold(n("c:"), 0, &last);
  EXPECT_EQ(last, 1);
  last = -5;
  setFold(n("x"), 1, &last);  // a leaf: nothing, the last line untouched
  EXPECT_EQ(n("x")->fold, 0);
  EXPECT_EQ(last, -5);
  foldLevel(tree.root(), &last);  // the display root: nothing
  EXPECT_EQ(last, -5);
  foldSubdirs(n("x"), &last);
  EXPECT_EQ(last, -5);
  foldSubdirs(n("c:"), &last);
  EXPECT_EQ(n("y")->fold, 1);
  EXPECT_EQ(last, 1);
  int one = 1;
  // Fetched before the root is folded, because after that a look-up would stop at the root.
  dirnode x = n("x");
  setFoldRecursive(tree.root(), &one);
  EXPECT_EQ(tree.root()->fold, 1);
  EXPECT_EQ(x->fold, 0);
}

// ---- search ----

TEST_F(SmallTree, SearchesFindOrLeaveTheCursor) {
  // A search begins with the node after the cursor and wraps. "No match" and "only the cursor
  // matches" look alike, as both return the start: "q" from x gives x, and "z" from z gives z. A
  // pattern with a slash is held against the path, so "c:/z" fails because z lies below y.
  struct Case {
    const char* text;
    const char* from;
    bool forward;
    int exact, ignoreCase;
    const char* found;
  } cases[] = {
      {"y", "/", true, 0, 0, "y"},    {"q", "x", true, 0, 0, "x"},    {"x", "z", false, 0, 0, "x"},
      {"c:/y", "/", true, 0, 0, "y"}, {"c:/z", "/", true, 0, 0, "/"}, {"Y", "/", true, 0, 0, "/"},
      {"Y", "/", true, 0, 1, "y"},    {"?", "y", true, 0, 0, "z"},    {"c", "c:", true, 0, 0, "c:"},
      {"c", "c:", true, 1, 0, "c:"},  {"/", "x", true, 0, 0, "y"},    {"z", "z", false, 0, 0, "z"},
      {"[xy]", "x", true, 0, 0, "y"},
  };
  for (const auto& c : cases) {
    dirnode found = c.forward ? searchForward(c.text, n(c.from), c.exact, c.ignoreCase, 0)
                              : searchBackward(c.text, n(c.from), c.exact, c.ignoreCase, 0);
    EXPECT_EQ(nameOf(found), c.found) << c.text << " from " << c.from;
  }
  EXPECT_EQ(searchForward("y", nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(nodeMatches(nullptr, n("y"), 0, 0, 0), 0);
  EXPECT_EQ(nodeMatches("y", nullptr, 0, 0, 0), 0);
}

TEST(TreeSearch, SameNameSearchesMatchWholeNamesOnly) {
  Tree tree({"p/yy", "q/y", "r/yy", "s/y"});
  dirnode start = tree.at("p/yy");
  // The exact search passes q/y and takes the next node named yy, while the typed "y" in the next
  // line is a beginning and takes q/y, the nearest one. Backwards the exact "y" wraps past the
  // root to s/y.
  EXPECT_STREQ(nodePath(searchForward(start->name, start, 1, 0, 0)), "/r/yy");
  EXPECT_STREQ(nodePath(searchForward("y", start, 0, 0, 0)), "/q/y");
  EXPECT_STREQ(nodePath(searchBackward("y", start, 1, 0, 0)), "/s/y");
}

TEST(TreeSearch, ALongNameIsNeverMatchedByACutPattern) {
  // a name past the pattern buffer of a typed search; a cut pattern with a
  // star after it would take the longer name that begins with it
  const std::string name(300, 'n');
  Tree tree({"p/" + name, "q/" + name + "x", "r/" + name});
  dirnode start = tree.at("p/" + name);
  EXPECT_STREQ(nodePath(searchForward(start->name, start, 1, 0, 0)), ("/r/" + name).c_str());
  dirnode other = tree.at("q/" + name + "x");
  // No other node has this name, so the search comes back to where it began.
  EXPECT_EQ(searchForward(other->name, other, 1, 0, 0), other);
}

TEST(TreeSearch, DiacriticsAndCaseFoldAsTheEditionsMatcherDoes) {
  vok::testing::LocaleScope locale("C.UTF-8");
  Tree tree({"a/\xc3\xa9t\xc3\xa9", "b/ete"});
  dirnode root = tree.root();
  if (!vok::edition::byteText) {
    EXPECT_STREQ(nodePath(searchForward("ETE", root, 0, 1, 1)), "/a/\xc3\xa9t\xc3\xa9");
    // The search starts after b/ete and wraps, so the accented name is reached before the start
    // itself is tried again.
    EXPECT_STREQ(nodePath(searchForward("ete", tree.at("b/ete"), 0, 0, 1)), "/a/\xc3\xa9t\xc3\xa9");
  } else {
    // bytes: the UTF-8 form is matched byte by byte
    EXPECT_STREQ(nodePath(searchForward("\xc3\xa9t", root, 0, 0, 0)), "/a/\xc3\xa9t\xc3\xa9");
  }
  // With the diacritics flag off only the case is ignored, so the accented name is passed over in
  // both editions.
  EXPECT_STREQ(nodePath(searchForward("ETE", root, 0, 1, 0)), "/b/ete");
}

// ---- the browser's search text ----

TEST(TreeSearchText, TypedCharactersShorteningAndTheLimit) {
  Tree tree({"dx", "do", "d\xf0\x9f\x98\x80", "a"});
  TreeView view;
  treeViewStart(&view, tree.root(), nullptr);
  EXPECT_EQ(view.cursor, tree.root());
  EXPECT_EQ(view.lastLine, 3);
  ASSERT_NE(view.zoomStack, nullptr);
  treeSearchBegin(&view, '/');
  EXPECT_EQ(view.searchMode, 1);
  // The direction is the first character of the text and counts as a unit, so an empty search has
  // length 1.
  EXPECT_STREQ(view.searchText, "/");
  EXPECT_EQ(treeSearchAdd(&view, 'd'), 1);
  treeSearchRun(&view);
  EXPECT_EQ(nameOf(view.cursor), "do");  // the sorted order: a, do, dx, d...
  EXPECT_EQ(treeSearchAdd(&view, 'x'), 1);
  treeSearchRun(&view);
  EXPECT_EQ(nameOf(view.cursor), "dx");
  treeSearchShorten(&view);
  EXPECT_STREQ(view.searchText, "/d");
  treeSearchShorten(&view);
  // With only the direction left, shortening ends the search mode but keeps the "/" and the count
  // of 1.
  treeSearchShorten(&view);
  EXPECT_EQ(view.searchMode, 0);
  EXPECT_STREQ(view.searchText, "/");
  EXPECT_EQ(view.searchCount, 1);
  const dirnode before = view.cursor;
  treeSearchRun(&view);  // only the direction: nothing
  EXPECT_EQ(view.cursor, before);
  treeViewEnd(&view);
}

TEST(TreeSearchText, ACharacterOutsideThePlaneIsTwoUnits) {
  TreeView view;
  // The text functions are used here with no tree behind the view; treeSearchRun, which moves the
  // cursor, is not called.
  treeSearchBegin(&view, '?');
  treeSearchAdd(&view, 'a');
  if (vok::edition::byteText) {
    treeSearchAdd(&view, 0x1e9);  // a key code keeps its low byte
    EXPECT_EQ(view.searchCount, 3);
    EXPECT_EQ(static_cast<unsigned char>(view.searchText[2]), 0xe9);
  } else {
    treeSearchAdd(&view, 0x1F600);
    EXPECT_EQ(view.searchCount, 4);
    // 0x1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(view.searchUnits[2], 0xD83D);
    EXPECT_EQ(view.searchUnits[3], 0xDE00);
    EXPECT_STREQ(view.searchText, "?a\xf0\x9f\x98\x80");
    treeSearchShorten(&view);  // the whole character goes
    EXPECT_EQ(view.searchCount, 2);
    EXPECT_STREQ(view.searchText, "?a");
  }
}

TEST(TreeSearchText, TheUnitLimitAndTheLimitOfTheMatchersForm) {
  TreeView view;
  treeSearchBegin(&view, '/');
  // The direction and 254 letters make 255 units, one below the limit.
  for (int i = 0; i < 254; ++i) treeSearchAdd(&view, 'a');
  EXPECT_EQ(view.searchCount, 255);
  EXPECT_EQ(std::strlen(view.searchText), 255u);
  if (vok::edition::byteText) {
    treeSearchAdd(&view, 'b');
    EXPECT_EQ(view.searchCount, kTreeSearchUnits);
    treeSearchAdd(&view, 'c');  // past the limit: ignored
    EXPECT_EQ(std::strlen(view.searchText), 256u);
    EXPECT_EQ(view.searchText[255], 'b');
  } else {
    treeSearchAdd(&view, 0x1F600);  // no room for its two units: ignored
    EXPECT_EQ(view.searchCount, 255);
    // the 256th unit fits, but the UTF-8 copy with its NUL would pass 256
    // bytes: the typed characters are dropped and the direction stays
    treeSearchAdd(&view, 'b');
    EXPECT_EQ(view.searchCount, 1);
    EXPECT_STREQ(view.searchText, "/");
  }
}

}  // namespace
