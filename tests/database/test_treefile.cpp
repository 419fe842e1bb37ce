// Tests of the tree-file search: perfect and wild lists for tables of lines and
// patterns, the four encodings of one tree file, relative tree files, bans,
// filters and duplicates, over-long and broken lines, the alias file, the
// environment lists, and the fast reading and matching held against the
// direct form over many generated lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "database/leadscan.h"
#include "database/treefile.h"
#include "database/treefile_corpus.h"
#include "support/testing.h"

namespace {

using Lines = std::vector<std::string>;
using vok::testing::LocaleScope;
using vok::testing::TempDir;
using vok::testing::writeFile;

// Ends in a slash, so a test appends a bare file name such as "alias.vok" or a relative path such
// as "proj/rtdata.vok". VOK_SOURCE_DIR has to come from the build as a string literal.
const std::string kFixtures = std::string(VOK_SOURCE_DIR) + "/tests/fixtures/treefile/";
// The whole message with its line feed. Tests compare stderr with it character for character and
// also by length, so a change of the wording or of the limit in the program has to be made here
// too.
const std::string kTooLong =
    "Vok: error: line too long in vok_getline() ( > 1027). Fix: increase DD_MAXPATH.\n";

// Copies the texts into strings of their own, so the result stays valid after the list is
// released. A slot that holds NULL can't be turned into a std::string, so a list with such a slot
// has to be checked with namesetCount instead.
Lines entriesOf(nameset list) {
  Lines out;
  for (unsigned i = 0; i < namesetCount(list); ++i) out.push_back(namesetAt(i, list));
  return out;
}

// The caller owns the list and releases it with namesetRelease(list, 1), which frees the texts as
// well. That is why each item is first made into a separate text with textNew.
nameset listOf(const Lines& items) {
  nameset list = namesetNew();
  for (const auto& s : items) addToNamesetArray(textNew(s.c_str()), list);
  return list;
}

// The search goes on one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
int countOf(const std::string& haystack, const std::string& needle) {
  int n = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// The tests fill this by position, in the order of the members: {1, 0, 1} ignores case and
// diacritics and leaves wild only off. Moving a member would silently change what those cases ask
// for.
struct Flags {
  int ignoreCase = 1;
  int wildOnly = 0;
  int ignoreDiacritics = 0;
};

// The lists of one request, released with their texts.
struct Lists {
  // The four lists belong to this object. Whatever a test adds has to be a text from textNew (or
  // NULL), and the test must not release it itself, because the destructor does.
  nameset perfect = namesetNew();
  nameset wild = namesetNew();
  nameset banned = namesetNew();
  nameset filters = namesetNew();
  ~Lists() {
    for (nameset l : {perfect, wild, banned, filters}) namesetRelease(l, 1);
  }
  // Adds to what the lists already hold. Calling it twice on one object therefore acts like two
  // tree files of one request, with the earlier matches taking part in the duplicate test.
  void match(const std::string& pattern, const std::string& treefile, Flags f = {}, int relative = 0) {
    matchTreeFile(pattern.c_str(), treefile.c_str(), f.ignoreCase, perfect, wild, banned, filters, relative,
                  f.wildOnly, f.ignoreDiacritics);
  }
};

// Holds copies, so it outlives the lists it was read from.
struct Result {
  Lines perfect;
  Lines wild;
};

// Runs one pattern over one tree file, starting with empty lists and no bans or filters. The
// content is written as it stands, so the tests can pass CRs, NULs and broken UTF-8. The entries
// are copied in the return expression, before the destructor of the lists runs.
Result search(const std::string& content, const std::string& pattern, Flags f = {}) {
  TempDir dir;
  writeFile(dir / "treedata.vok", content);
  Lists lists;
  lists.match(pattern, dir / "treedata.vok", f);
  return {entriesOf(lists.perfect), entriesOf(lists.wild)};
}

// One search with its expected lists. The lists are compared with their order, which is the order
// of the lines in the tree file.
struct SearchCase {
  const char* what;
  std::string lines;
  std::string pattern;
  Flags flags;
  Lines perfect;
  Lines wild;
};

// "Perfect" means the name matches the pattern as given, "wild" means it matches only with added
// stars: "src" takes "/a/src" as perfect and "/c/srcx" as wild. The first perfect match ends the
// collecting of wild ones, so the same three lines give different wild lists depending on their
// order.
TEST(MatchTreeFile, PerfectAndWildLists) {
  const Flags wildOnly{1, 1, 0};
  const Flags caseMatters{0, 0, 0};
  const Flags noDiacritics{1, 0, 1};
  // Fields in order: description, file content, pattern, flags, expected perfect list, expected
  // wild list. The expected paths keep the spelling of the file, since case folding and NFKC serve
  // only the comparison. The last case gives its length, 17, because a string built from the bare
  // literal would end at the NUL byte: 6 + 1 + 4 + 1 for the first line and 4 + 1 for the second.
  const std::vector<SearchCase> cases = {
      {"trailing slash cut, later wild line not collected",
       "/a/src\n/b/src/\n/c/srcx\n",
       "src",
       {},
       {"/a/src", "/b/src"},
       {}},
      {"wild line before the first perfect stays",
       "/c/srcx\n/a/src\n/b/src/\n",
       "src",
       {},
       {"/a/src", "/b/src"},
       {"/c/srcx"}},
      {"wild only", "/a/src\n/b/src/\n/c/srcx\n", "src", wildOnly, {}, {"/a/src", "/b/src", "/c/srcx"}},
      {"wildcard name gets no added star", "/a/src\n/b/src/\n/c/srcx\n", "s*c", {}, {}, {"/a/src", "/b/src"}},
      {"path pattern may stand anywhere",
       "/x/foo/barn\n/x/foo/bar\n/y/foo/bar2/bar\n/x/foo/bar/baz\n/z/bar\n",
       "foo/bar",
       {},
       {"/x/foo/bar", "/y/foo/bar2/bar"},
       {"/x/foo/barn"}},
      {"drive pattern keeps its drive",
       "c:/a/foo\nd:/a/foo\nc:/foo\nc:/foo/x\n",
       "c:/foo",
       {},
       {"c:/a/foo", "c:/foo"},
       {}},
      {"case ignored, later case variant is a duplicate", "/a/src\n/a/SRC\n", "SRC", {}, {"/a/src"}, {}},
      {"case kept under +i", "/a/src\n/a/SRC\n", "SRC", caseMatters, {"/a/SRC"}, {}},
      {"wild duplicate in another case", "/a/srcx\n/a/SRCX\n", "src", {}, {}, {"/a/srcx"}},
      {"diacritics kept by default", "/a/r\xc3\xa9sum\xc3\xa9\n", "resume", {}, {}, {}},
      {"diacritics ignored under -I",
       "/a/r\xc3\xa9sum\xc3\xa9\n",
       "resume",
       noDiacritics,
       {"/a/r\xc3\xa9sum\xc3\xa9"},
       {}},
      {"NFKC: ligature", "c:/work/\xef\xac\x81les\n", "files", {}, {"c:/work/\xef\xac\x81les"}, {}},
      {"NFKC: full-width letters",
       "/h/\xef\xbc\xa6\xef\xbd\x95\xef\xbd\x8c\xef\xbd\x8c\n",
       "full",
       {},
       {"/h/\xef\xbc\xa6\xef\xbd\x95\xef\xbd\x8c\xef\xbd\x8c"},
       {}},
      {"escaped star is an ordinary character", "/x/ab\n/x/a*\n", "a\\*", {}, {"/x/a*"}, {}},
      {"set", "/a/src\n/a/lib\n/a/bin\n", "[sl]*", {}, {}, {"/a/src", "/a/lib"}},
      {"roots keep their slash", "/\nc:/\n/a/\n", "*", {}, {}, {"/", "c:/", "/a"}},
      {"empty lines match nothing named", "\n\n/a/src\n\n", "src", {}, {"/a/src"}, {}},
      {"last line without line feed", "/a/x\n/a/src", "src", {}, {"/a/src"}, {}},
      {"CR LF line ends", "/a/src\r\n/b/s\rrc\r\n", "src", {}, {"/a/src", "/b/src"}, {}},
      {"NUL byte ends the text of a line",
       std::string("/a/src\0junk\n/b/x\n", 17),
       "src",
       {},
       {"/a/src"},
       {}},
  };
  for (const auto& c : cases) {
    Result r = search(c.lines, c.pattern, c.flags);
    EXPECT_EQ(r.perfect, c.perfect) << c.what;
    EXPECT_EQ(r.wild, c.wild) << c.what;
  }
}

// The expected paths are UTF-8 whatever the encoding of the file, so the UTF-16 files have to be
// converted on reading. The emoji lies above U+FFFF and takes two units in UTF-16, which covers
// the joining of surrogate pairs.
TEST(MatchTreeFile, FourEncodingsGiveTheSameLists) {
  const Flags noDiacritics{1, 0, 1};
  // The description and the content stay empty here, since the lines come from the fixture files.
  const std::vector<SearchCase> cases = {
      {"", "", "src", {}, {"/home/user/src", "/home/user/\xe4\xb8\xad\xe6\x96\x87/src"}, {}},
      {"", "", "lib", {}, {"/home/user/Src/lib"}, {}},
      {"", "", "files", {}, {"c:/work/\xef\xac\x81les"}, {}},
      {"", "", "FULL", {}, {"/home/user/\xef\xbc\xa6\xef\xbd\x95\xef\xbd\x8c\xef\xbd\x8c"}, {}},
      {"", "", "resume", noDiacritics, {"/home/user/r\xc3\xa9sum\xc3\xa9"}, {}},
      {"", "", "\xe4\xb8\xad\xe6\x96\x87/src", {}, {"/home/user/\xe4\xb8\xad\xe6\x96\x87/src"}, {}},
      {"", "", "\xf0\x9f\x98\x80", {}, {"/home/user/emoji/\xf0\x9f\x98\x80"}, {}},
      {"", "", "c:/", {}, {"c:/"}, {"c:/work/\xef\xac\x81les"}},
  };
  // One table serves for all four files, so a difference between encodings shows up as a failure
  // that names the file.
  for (const char* file : {"plain.vok", "utf8-bom.vok", "utf16le.vok", "utf16be.vok"}) {
    for (const auto& c : cases) {
      Lists lists;
      lists.match(c.pattern, kFixtures + file, c.flags);
      EXPECT_EQ(entriesOf(lists.perfect), c.perfect) << file << ": " << c.pattern;
      EXPECT_EQ(entriesOf(lists.wild), c.wild) << file << ": " << c.pattern;
    }
  }
}

// With the relative flag set, the directory of the tree file is put before each reported path: the
// line "src/lib" comes out as the fixture directory followed by "src/lib". Without the flag the
// line is reported as it stands.
TEST(MatchTreeFile, RelativeTreeFileLinesGetItsDirectory) {
  const std::string file = kFixtures + "proj/rtdata.vok";
  const std::string dir = kFixtures + "proj/";
  struct Case {
    std::string pattern;
    int relative;
    Lines perfect;
    Lines wild;
  };
  const std::vector<Case> cases = {
      {"lib", 1, {dir + "src/lib"}, {}},
      {"proj/src", 1, {}, {}},  // the prefix is not part of the matched line
      // The empty line stands for the directory itself, but no path pattern
      // matches an empty line: "**" needs one character.
      {"*", 1, {}, {dir + "src", dir + "src/lib"}},
      {"src", 0, {"src"}, {}},
  };
  for (const auto& c : cases) {
    Lists lists;
    lists.match(c.pattern, file, {}, c.relative);
    EXPECT_EQ(entriesOf(lists.perfect), c.perfect) << c.pattern;
    EXPECT_EQ(entriesOf(lists.wild), c.wild) << c.pattern;
  }
}

TEST(MatchTreeFile, RelativeLineTooLongWithItsPrefixIsSkipped) {
  TempDir dir;
  // Sized so that directory, slash and line make exactly 1027 characters. With a directory of 20
  // characters there are 1002 letters, the line has 1006 and the joined path 20 + 1 + 1006 = 1027,
  // which is still accepted.
  const std::string longLine = std::string(1027 - dir.path().size() - 1 - 4, 'a') + "/src";
  // The first line is five characters longer, so its joined path has 1032. Its last name is "src"
  // as well, so only the length can keep it out of the list, and the line after it has to be found
  // all the same.
  writeFile(dir / "rtdata.vok", longLine + "x/src\n" + longLine + "\n");
  Lists lists;
  lists.match("src", dir / "rtdata.vok", {}, 1);
  EXPECT_EQ(entriesOf(lists.perfect), Lines{dir.path() + "/" + longLine});
}

// Covers what decides about a line after its name has matched: the bans, the filters, and the
// entries already in the perfect list.
TEST(MatchTreeFile, BansFiltersAndDuplicates) {
  struct Case {
    const char* what;
    std::string lines;
    Lines banned;
    Lines filters;
    // Entries put into the perfect list before the search, as if an earlier tree file of the
    // request had given them. They appear again at the front of the expected perfect list, in
    // their first spelling.
    Lines perfectBefore;
    Lines perfect;
    Lines wild;
  };
  // The case with a banned perfect line and the last one belong together. A banned line doesn't
  // enter the perfect list, so "/a/srcx" is still collected as wild; with "/z/src" in the list
  // from the start, the same line is not.
  const std::vector<Case> cases = {
      {"ban covers the directory and below",
       "c:/temp/src\nc:/TEMP/x/src\nc:/temporary/src\n",
       {"c:/temp"},
       {},
       {},
       {"c:/temporary/src"},
       {}},
      {"ban with a wildcard", "/a/tmp/src\n/b/src\n", {"*/TMP"}, {}, {}, {"/b/src"}, {}},
      {"a banned perfect line leaves wild lines open",
       "c:/temp/src\n/a/srcx\n",
       {"c:/temp"},
       {},
       {},
       {},
       {"/a/srcx"}},
      {"filters",
       "/proj/src\n/other/src\n/x/PROJ2/src\n",
       {},
       {"*proj*"},
       {},
       {"/proj/src", "/x/PROJ2/src"},
       {}},
      {"filtered wild line", "/a/srcx\n/proj/srcy\n", {}, {"*proj*"}, {}, {}, {"/proj/srcy"}},
      {"duplicate of an earlier file's match",
       "/A/Src\n/b/src\n",
       {},
       {},
       {"/a/src"},
       {"/a/src", "/b/src"},
       {}},
      {"earlier perfect match stops wild collection", "/a/srcx\n", {}, {}, {"/z/src"}, {"/z/src"}, {}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    // The same file is written anew for each case, while the lists are new each time, so no match
    // carries over to the next case.
    writeFile(dir / "t.vok", c.lines);
    Lists lists;
    for (const auto& b : c.banned) addToNamesetArray(textNew(b.c_str()), lists.banned);
    for (const auto& f : c.filters) addToNamesetArray(textNew(f.c_str()), lists.filters);
    for (const auto& p : c.perfectBefore) addToNamesetArray(textNew(p.c_str()), lists.perfect);
    lists.match("src", dir / "t.vok");
    EXPECT_EQ(entriesOf(lists.perfect), c.perfect) << c.what;
    EXPECT_EQ(entriesOf(lists.wild), c.wild) << c.what;
  }
}

// Works on 3000 distinct paths, each of which occurs twice in the file in different case.
TEST(MatchTreeFile, ManyMatchesAreDuplicateTestedAgainstTheWholeList) {
  // The duplicate test must see every earlier entry, also when the list grows
  // well past any small table size.
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += "/d" + std::to_string(i) + "/lib\n";
  // The second half runs backwards. Its first line repeats the newest entry and its last line,
  // "/D0/LIB", the oldest, so duplicates are looked for at all depths of the list.
  for (int i = 2999; i >= 0; --i) lines += "/D" + std::to_string(i) + "/LIB\n";
  Result r = search(lines, "lib");
  ASSERT_EQ(r.perfect.size(), 3000u);
  // The front and back entries show that the first spelling and the order of the first half are
  // kept.
  EXPECT_EQ(r.perfect.front(), "/d0/lib");
  EXPECT_EQ(r.perfect.back(), "/d2999/lib");
  // A list that holds entries before the search (a NULL slot among them), as
  // for a later tree file of the same request: they are tested against too.
  TempDir dir;
  writeFile(dir / "treedata.vok", lines);
  Lists lists;
  // Stands for "/d7/lib" of the file, which is therefore not added again.
  addToNamesetArray(textNew("/D7/Lib"), lists.perfect);
  addToNamesetArray(nullptr, lists.perfect);
  lists.match("lib", dir / "treedata.vok");
  // One entry from before, one NULL slot and 2999 new paths make 3001. Only the count is tested,
  // because entriesOf can't copy the NULL slot.
  EXPECT_EQ(namesetCount(lists.perfect), 3001u);
  lists.match("lib", dir / "treedata.vok");  // the same file again adds nothing
  EXPECT_EQ(namesetCount(lists.perfect), 3001u);
}

// A tree file that can't be read costs one message and nothing else: the search returns normally
// and the matches gathered before stay in the list.
TEST(MatchTreeFile, MissingTreeFileIsReportedAndSkipped) {
  TempDir dir;
  Lists lists;
  addToNamesetArray(textNew("/kept"), lists.perfect);
  testing::internal::CaptureStderr();
  lists.match("src", dir / "missing.vok");
  // A directory exists but is no regular file, so it gets a different reason in its message than
  // the missing file does.
  lists.match("src", dir.path());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Vok: error: Unable to read file " + (dir / "missing.vok") +
                     ": No such file or directory\nVok: error: Unable to read file " + dir.path() +
                     ": Not a regular file.\n");
  EXPECT_EQ(entriesOf(lists.perfect), Lines{"/kept"});
  EXPECT_TRUE(namesetIsEmpty(lists.wild));
}

// A line is read in pieces of at most 1027 characters, and a piece that reaches this length is
// reported even if nothing follows it. So 1026 characters give no message, 1027 give one, and 3 *
// 1027 give three. What follows a cut is read as a line of its own: of the 1031 characters of
// "over" the rest is "/src", which then matches.
TEST(MatchTreeFile, LinesAtAndBeyondTheLimit) {
  const std::string exact = "/" + std::string(1022, 'a') + "/src";  // 1027 characters
  const std::string over = "/" + std::string(1026, 'a') + "/src";   // cut after 1027: "/src" follows
  const std::string under = "/" + std::string(1021, 'b') + "/src";  // 1026 characters
  struct Case {
    std::string lines;
    std::string pattern;
    Lines perfect;
    Lines wild;
    // How many times the message about a line that is too long has to appear, once for each full
    // piece.
    int messages;
  };
  const std::vector<Case> cases = {
      {under + "\n", "src", {under}, {}, 0},
      {exact + "\n", "src", {exact}, {}, 1},
      {exact, "src", {exact}, {}, 1},
      {over + "\n", "src", {"/src"}, {}, 1},
      {exact + "\n", "*", {}, {exact}, 1},  // the empty line after the cut adds nothing
      {std::string(3 * 1027, 'x') + "\n/a/src\n", "src", {"/a/src"}, {}, 3},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    Result r = search(c.lines, c.pattern);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.perfect, c.perfect) << c.lines.size();
    EXPECT_EQ(r.wild, c.wild) << c.lines.size();
    EXPECT_EQ(countOf(err, kTooLong), c.messages) << c.lines.size();
    // Together with the count above, the length shows that stderr holds those messages and nothing
    // besides.
    EXPECT_EQ(err.size(), kTooLong.size() * c.messages) << c.lines.size();
  }
}

// Mixes a stray 0xFF, lead bytes without their followers, an encoded surrogate (ED A0 80) and a
// run of 600 lead bytes. Only two things are required: "/a/src" with the stray byte is not taken
// as a perfect match for "src", and the well-formed "/d/src" after the broken lines is still
// found. What becomes of the other broken lines is left open.
TEST(MatchTreeFile, BrokenUtf8LinesDoNotStopTheSearch) {
  const std::string lines =
      "/a/src\xff\n/b/\xc3\n\xc3\n/c/\xed\xa0\x80src\n/d/src\n" + std::string(600, '\xc3') + "/src\n";
  Result r = search(lines, "src");
  for (const auto& p : r.perfect) EXPECT_NE(p, "/a/src\xff");
  ASSERT_FALSE(r.perfect.empty());
  EXPECT_NE(std::find(r.perfect.begin(), r.perfect.end(), "/d/src"), r.perfect.end());
}

// 1025 characters is the longest pattern that is searched for; one more gives a message and leaves
// both lists empty.
TEST(MatchTreeFile, PatternLengthLimit) {
  const std::string fits(1025, 'p');
  const std::string tooLong(1026, 'p');
  // With its slash the line has 1026 characters, one below the length that would be reported, so
  // the first search can demand an empty stderr.
  const std::string lines = "/" + fits + "\n";
  testing::internal::CaptureStderr();
  Result kept = search(lines, fits);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(kept.perfect, Lines{"/" + fits});
  testing::internal::CaptureStderr();
  Result refused = search(lines, tooLong);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vok: error: pattern too long ( > 1025).\n");
  EXPECT_TRUE(refused.perfect.empty());
  EXPECT_TRUE(refused.wild.empty());
}

// The result is the index of the first entry that bans the path, or -1. "c:/TEMP/x" is covered by
// entry 0 and by entry 3, and 0 is expected. "c:/temporary" only begins like entry 0 and is not
// banned, since an entry covers a directory and what lies below it.
TEST(BanTest, FirstEntryThatBansThePath) {
  nameset list = listOf({"c:/temp", "*/tmp", "c:/x[0-9]", "c:/temp/x"});
  struct Case {
    const char* path;
    int index;
  };
  const std::vector<Case> cases = {
      {"c:/temp", 0},  {"c:/TEMP/x", 0}, {"c:/temporary", -1}, {"/a/TMP", 1}, {"/a/tmp/b/c", 1},
      {"/a/tmpx", -1}, {"c:/x5/y", 2},   {"c:/xy", -1},        {"c:/", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstBanHit(c.path, list), c.index) << c.path;
    EXPECT_EQ(firstBanHitOrNone(c.path, list), c.index) << c.path;
  }
  // A NULL path is tried only with firstBanHitOrNone; a NULL list has to give -1 from both
  // functions.
  EXPECT_EQ(firstBanHitOrNone(nullptr, list), -1);
  EXPECT_EQ(firstBanHitOrNone("c:/temp", nullptr), -1);
  EXPECT_EQ(firstBanHit("c:/temp", nullptr), -1);
  namesetRelease(list, 1);
}

// A list for the cases of a test; NULL for a missing list.
struct ListCase {
  // NULL here is a case of its own, a missing path, and the failure messages print it as "NULL".
  const char* text;
  bool missing;  // the list is NULL
  Lines list;
  int result;
};

// 0 lets the path pass and 1 rejects it. One matching filter is enough: "/a/bar" fails against
// "*foo*" alone but passes once "*bar*" is added. A missing path counts as passing.
TEST(FilterTest, PathMustHoldOneItem) {
  const std::vector<ListCase> cases = {
      {"/a/b", false, {}, 0},  // no filters let every path pass
      {"/a/b", true, {}, 0},
      {"/a/FOO/b", false, {"*foo*"}, 0},
      {"/a/bar", false, {"*foo*"}, 1},
      {"/a/bar", false, {"*foo*", "*bar*"}, 0},
      {"/a/baz", false, {"*foo*", "*bar*"}, 1},
      {nullptr, false, {"*foo*"}, 0},
  };
  for (const auto& c : cases) {
    // A missing list is handed on as NULL, and so is the call that releases it below, so
    // namesetRelease has to accept NULL too.
    nameset list = c.missing ? nullptr : listOf(c.list);
    EXPECT_EQ(rejectedByFilters(c.text, list), c.result) << (c.text ? c.text : "NULL");
    namesetRelease(list, 1);
  }
}

// 1 means the path is in the list. The whole text is compared, ignoring case, so neither the
// shorter "c:/wor" nor the longer "c:/work2" is taken for "c:/Work".
TEST(DuplicateTest, ListHasNoCase) {
  const Lines list = {"c:/Work", "/a"};
  const std::vector<ListCase> cases = {
      {"C:/WORK", false, list, 1}, {"/a", false, list, 1},    {"c:/work2", false, list, 0},
      {"c:/wor", false, list, 0},  {nullptr, false, list, 0}, {"/a", true, {}, 0},
  };
  for (const auto& c : cases) {
    nameset set = c.missing ? nullptr : listOf(c.list);
    EXPECT_EQ(listHasNoCase(c.text, set), c.result) << (c.text ? c.text : "NULL");
    namesetRelease(set, 1);
  }
}

// Both functions split at semicolons and drop empty items. The path list also turns backslashes
// into slashes and cuts a slash at the end, so "C:\x\" becomes "c:/x"; the filter list puts a star
// on each side of an item.
TEST(EnvironmentLists, SplitPathAndFilterLists) {
  const std::string fits(1025, 'a');
  const std::string tooLong(1026, 'b');
  struct Case {
    const char* value;  // NULL: unset
    bool filter;
    Lines entries;
  };
  // Has to stay alive as long as the cases, which keep only its c_str() pointer. It joins an item
  // of 1025 characters, which is kept, with one of 1026, which is dropped. The kept filter grows
  // to 1027 with its stars, so the limit applies to the item before they are added.
  const std::string edge = fits + ";" + tooLong;
  const std::vector<Case> cases = {
      {";c:/a;;c:/b;", false, {"c:/a", "c:/b"}},
      {nullptr, false, {}},
      {"", false, {}},
      {";;", false, {}},
      {"C:\\x\\", false, {"c:/x"}},
      {"foo;Bar", true, {"*foo*", "*Bar*"}},
      {";foo;", true, {"*foo*"}},
      {nullptr, true, {}},
      {edge.c_str(), false, {fits}},
      {edge.c_str(), true, {"*" + fits + "*"}},
  };
  for (const auto& c : cases) {
    nameset list = namesetNew();
    if (c.filter) {
      splitFilterList(list, c.value);
    } else {
      splitPathList(list, c.value);
    }
    // Shows only the first 20 characters of the value, as the edge case is over 2000 long.
    EXPECT_EQ(entriesOf(list), c.entries) << (c.value ? std::string(c.value).substr(0, 20) : "NULL");
    namesetRelease(list, 1);
  }
}

// An alias is compared as a whole and with its case, so "PROJ" doesn't find "proj", while a slash
// before the pattern is ignored. The path goes to the perfect list, or to the wild list under wild
// only. Names of up to 255 characters are accepted; longer ones must match neither in full nor by
// their first 255 characters.
TEST(MatchAliasFile, AliasLines) {
  const std::string file = kFixtures + "alias.vok";
  struct Case {
    std::string pattern;
    int wildOnly;
    Lines perfectBefore;
    Lines perfect;
    Lines wild;
  };
  const std::vector<Case> cases = {
      {"proj", 0, {}, {"c:/work dir"}, {}},
      {"/proj", 0, {}, {"c:/work dir"}, {}},
      {"PROJ", 0, {}, {}, {}},
      {"proj", 0, {"C:/WORK DIR"}, {"C:/WORK DIR"}, {}},
      {"proj", 1, {}, {}, {"c:/work dir"}},
      {"other", 0, {}, {"c:/other"}, {}},
      {"lonely", 0, {}, {}, {}},
      {"after", 0, {}, {"c:/after"}, {}},  // not taken as the path of the line before
      {std::string(300, 'w'), 0, {}, {}, {}},
      {std::string(255, 'w'), 0, {}, {}, {}},
      {std::string(255, 'v'), 0, {}, {"c:/v255"}, {}},  // the longest alias
      {std::string(256, 'u'), 0, {}, {}, {}},
      {std::string(255, 'u'), 0, {}, {}, {}},  // not taken for a cut one
      {"sp", 0, {}, {"c:/trailing  "}, {}},
      {"tabbed", 0, {}, {"\tc:/tab"}, {}},
      {"crlf", 0, {}, {"c:/crlf"}, {}},
      {"dup", 0, {}, {"c:/Dup"}, {}},
      {"dup", 1, {}, {}, {"c:/Dup", "C:/DUP"}},  // under wild only the test is against the perfect list
      {"end", 0, {}, {}, {}},
  };
  for (const auto& c : cases) {
    Lists lists;
    for (const auto& p : c.perfectBefore) addToNamesetArray(textNew(p.c_str()), lists.perfect);
    testing::internal::CaptureStderr();
    matchAliasFile(c.pattern.c_str(), file.c_str(), lists.perfect, lists.wild, c.wildOnly);
    // Aliases that are too long or have no path are passed over without a message, so stderr has
    // to stay empty in all cases.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.pattern;
    EXPECT_EQ(entriesOf(lists.perfect), c.perfect) << c.pattern.substr(0, 20);
    EXPECT_EQ(entriesOf(lists.wild), c.wild) << c.pattern.substr(0, 20);
  }
}

// Unlike a missing tree file, a missing alias file gives no message.
TEST(MatchAliasFile, MissingFileIsSilentAndLongPathSkipped) {
  TempDir dir;
  Lists lists;
  testing::internal::CaptureStderr();
  matchAliasFile("proj", (dir / "alias.vok").c_str(), lists.perfect, lists.wild, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(namesetIsEmpty(lists.perfect));

  // The first path has 1103 characters, more than a path may hold. It costs exactly one message,
  // and the second line with the same alias is still read and gives its path.
  writeFile(dir / "alias.vok", "big c:/" + std::string(1100, 'x') + "\nbig c:/small\n");
  testing::internal::CaptureStderr();
  matchAliasFile("big", (dir / "alias.vok").c_str(), lists.perfect, lists.wild, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kTooLong);
  EXPECT_EQ(entriesOf(lists.perfect), Lines{"c:/small"});
}

// Names with everything the readers and matchers treat specially: case and
// diacritic variants, compatibility characters, broken UTF-8.
const std::vector<std::string> kNames = {"src",
                                         "Src",
                                         "SRC",
                                         "srcx",
                                         "lib",
                                         "libs",
                                         "Library",
                                         "local",
                                         "r\xc3\xa9sum\xc3\xa9",
                                         "resume",
                                         "R\xc3\x89SUM\xc3\x89",
                                         "\xef\xac\x81les",
                                         "files",
                                         "FILES",
                                         "\xef\xbc\xa6\xef\xbd\x95\xef\xbd\x8c\xef\xbd\x8c",
                                         "full",
                                         "\xe4\xb8\xad\xe6\x96\x87",
                                         "stra\xc3\x9f"
                                         "e",
                                         "a*b",
                                         "[x]",
                                         "\xff",
                                         "\xc3",
                                         "s\xc3",
                                         "tmp",
                                         "foo",
                                         "bar",
                                         "e\xcc\x81",
                                         "c\xcc\xa7",
                                         "l\xef\xbd\x89"
                                         "b",
                                         "sr",
                                         "s"};

// Names whose first characters are not plain ASCII letters, or only look so
// after NFKC: what a prefilter on the beginning of a name must get right.
const std::vector<std::string> kLeadingNames = {
    "Stra\u00dfe",
    "STRASSE",
    "strasse",
    "\uff33tra\u00dfe",
    "\u017ftra\u00dfe",
    "S\u0301tra\u00dfe",
    "s\u0327rc",
    "\u015frc",
    "\u015e",
    "\u00c6r\u00f8",
    "\u00d8lstykke",
    "\u00c5ngstr\u00f6m",
    "A\u030angstr\u00f6m",
    "Angstrom",
    "\u0141\u00f3d\u017a",
    "Lodz",
    "\u00dcbersicht",
    "U\u0308bersicht",
    "\ufb01les",
    "\uff26\uff55\uff4c\uff4c",
    "\u65e5\u672c\u8a9e",
    "\u4e2d\u6587",
    "\u212aelvin",
    "kelvin",
    "\u0301src",
    "\U0001F600src",
    "\u0130stanbul",
    "\u0131stanbul",
    "istanbul",
    "\u00bdsrc",
    "\u01c4z",
    "\u00e9",
    "e\u0301",
    "\xffsrc",
    "\xc3src",
    "s",
    "",
    "St",
};

// Names that share long beginnings with the patterns below, or that reach
// them only after NFKC, case or diacritic folding, at every position of the
// beginning a prefilter looks at.
const std::vector<std::string> kPrefixNames = {
    "photos",
    "photos1",
    "photos12",
    "Photos12x",
    "PHOTOS12",
    "photos13",
    "photos2",
    "phot\u00f3s12",
    "photo\uff5312",
    "photos1\uff12",
    "photos12\u0301",
    "photos1"
    "2\u0301x",
    "photo\u017f12",
    "photos12\r",
    "pho\xc3",
    "pro\ufb01les",
    "profiles",
    "PROFILES",
    "prof",
    "\u0250x",
    "\u0250xyz",
    "\u2c6fx",
    "libr\u00e1ry",
    "library",
    "photos12" + std::string(300, 'x'),
};

// Each request runs twice on the same generated file, once in the fast form and once in the direct
// form. Both lists and the text on stderr have to agree, order included. No expected result is
// written down, so a change to both forms at once goes unnoticed here and has to be caught by the
// tests above.
TEST(MatchTreeFile, FastFormGivesTheListsOfTheDirectForm) {
  const std::vector<std::string> patterns = {
      "src", "SRC", "s*c", "lib*", "*lib", "?rc", "[sl]*", "r\xc3\xa9sum\xc3\xa9", "resume", "files", "full",
      "\xe4\xb8\xad\xe6\x96\x87", "foo/src", "c:/src", "a\\*", "*", "l", "tmp", "\xc3\xa9", "\xef\xbd\x93rc",
      // NFKC gives these a star: "src*" takes "src", "*src**" does not
      "src\uff0a", "lib\uff0a", "\uff0a", "li\uff42*"};
  // Patterns that begin with characters NFKC, case or diacritic folding may
  // give to a name with other first bytes.
  const std::vector<std::string> leadingPatterns = {
      "Stra\u00dfe",
      "strasse",
      "STRA\u1e9eE",
      "\u017ftra\u00dfe",
      "\uff33tra\u00dfe",
      "St*e",
      "\u015frc",
      "s\u0327rc",
      "src",
      "\u00c6r\u00f8",
      "Aero",
      "\u00d8lstykke",
      "Olstykke",
      "\u00c5ngstr\u00f6m",
      "Angstrom",
      "\u0141\u00f3d\u017a",
      "Lodz",
      "\u00dcbersicht",
      "Ubersicht",
      "\ufb01les",
      "files",
      "Full",
      "\u65e5\u672c\u8a9e",
      "\u212aelvin",
      "Kelvin",
      "\u0130stanbul",
      "istanbul",
      "1\u2044"
      "2src",
      "D\u017dz",
      "e\u0301",
      "\u00e9*",
      "c:/Stra\u00dfe",
      "S",
      "s?",
      "\U0001F600src",
  };
  // Patterns with long ordinary beginnings, and ones whose first character
  // lowers to or from a character beyond the fold tables (U+2C6F, U+0250).
  const std::vector<std::string> prefixPatterns = {
      "photos12",     "PHOTOS12",      "photos1?", "photos12*",    "photos",  "photos12x", "profiles",
      "pro\ufb01les", "phot\u00f3s12", "library",  "libr\u00e1r*", "\u2c6fx", "\u0250xy",  "c:/photos12",
  };
  const struct {
    // Differs from run to run and is printed on failure, so it also identifies the locale, the
    // names and the patterns in use.
    unsigned seed;
    const char* locale;  // the program runs under the user's locale, which decides towlower
    // Points to vectors that outlive the loop; each set of names is used with the patterns written
    // for it, under both locales.
    const std::vector<std::string>* names;
    const std::vector<std::string>* patterns;
  } runs[] = {
      {1, "C", &kNames, &patterns},
      {2, "C.UTF-8", &kNames, &patterns},
      {3, "C.UTF-8", &kLeadingNames, &leadingPatterns},
      {4, "C", &kLeadingNames, &leadingPatterns},
      {5, "C.UTF-8", &kPrefixNames, &prefixPatterns},
      {6, "C", &kPrefixNames, &prefixPatterns},
  };
  const std::vector<Flags> flagSets = {{1, 0, 0}, {0, 0, 0}, {1, 0, 1}, {1, 1, 0}};
  TempDir dir;
  for (const auto& run : runs) {
    // Set before the file is generated and the searches run, and in force for the whole run, so
    // both forms fold letters under the same locale.
    LocaleScope locale(run.locale);
    ASSERT_TRUE(locale.ok()) << run.locale;
    writeFile(dir / "gen.vok", vok::testing::generatedTreeFile(run.seed, *run.names));
    for (int relative : {0, 1}) {
      for (const auto& pattern : *run.patterns) {
        for (const auto& flags : flagSets) {
          // The flag sets are told apart by address, which works only because the loop takes them
          // by reference; a copy would differ from the first element each time. So a pattern is
          // compared under four flag sets without the prefix and under one with it. The 24
          // patterns of the first run thus make 24 * 5 = 120 comparisons.
          if (relative && &flags != &flagSets.front()) continue;  // the prefix does not depend on them
          Result got[2];
          std::string err[2];
          // 0 is the fast form and 1 the direct one; the number also selects the slot in got and
          // err.
          for (int reference : {0, 1}) {
            vok::treefile::setReferencePath(reference == 1);
            // New lists for each form. If the second search used those of the first, its matches
            // would be dropped as duplicates.
            Lists lists;
            // Brings a ban into all searches, and the next line a filter into the relative ones,
            // so the two forms are also compared on lines that match but are turned away.
            addToNamesetArray(textNew("*/tmp"), lists.banned);
            if (relative) addToNamesetArray(textNew("*s*"), lists.filters);
            testing::internal::CaptureStderr();
            lists.match(pattern, dir / "gen.vok", flags, relative);
            err[reference] = testing::internal::GetCapturedStderr();
            got[reference] = {entriesOf(lists.perfect), entriesOf(lists.wild)};
          }
          // The choice of form is a setting outside the lists and stays until it is changed, so it
          // goes back to the fast form for whatever runs next.
          vok::treefile::setReferencePath(false);
          const std::string where = "seed " + std::to_string(run.seed) + " relative " +
                                    std::to_string(relative) + " pattern " + pattern + " flags " +
                                    std::to_string(flags.ignoreCase) + std::to_string(flags.wildOnly) +
                                    std::to_string(flags.ignoreDiacritics);
          EXPECT_EQ(got[0].perfect, got[1].perfect) << where;
          EXPECT_EQ(got[0].wild, got[1].wild) << where;
          EXPECT_EQ(err[0], err[1]) << where;
        }
      }
    }
  }
}

// Which characters of each block of 64 code points a lead set of the skip test rules out.
struct QuietBlocks {
  // 1024 words of 64 bits cover the 65536 code points up to U+FFFF. U+00E9, for example, is number
  // 233 and belongs to block 3, as 233 / 64 = 3.
  std::vector<uint64_t> quiet = std::vector<uint64_t>(1024);
  // Called through a plain function pointer, so the object comes in as the context. at() throws
  // for a block beyond the table, so a scan that asks for a character above U+FFFF fails the test
  // instead of reading stray memory.
  static uint64_t ask(const void* context, unsigned block) {
    return static_cast<const QuietBlocks*>(context)->quiet.at(block);
  }
};

// The vector skip and the byte loop find the same places, over generated
// blocks rich in separators, line ends, CRs, NULs, controls and high bytes
// (two- and three-byte characters, well-formed or not), at every start and
// end (the vector loop steps over its lanes' edges), with high bytes treated
// apart or not, with quiet blocks or none, settling characters or none, and
// tails of every length.
TEST(LeadScan, VectorSkipFindsThePlacesOfThePlainLoop) {
  // The seed is fixed and the numbers are used directly with %, so each run sees the same blocks
  // and a failing round can be repeated.
  std::mt19937 rng(7);
  // (3, 4, 0x13 and 0x14 differ from s and t by bits other than the case bit)
  const std::string alphabet(
      "//\n\rsStTxa.\x01\x0d\x0e\x7f\x80\xc3\xc5\xff\xa9\0"
      "34\x13\x14\xe0\xe4\xed\xef\xa0\x9f\xbc\xd0" "AX",
      34);
  QuietBlocks some, all;
  for (unsigned k = 0; k < 1024; ++k) {
    // About a third of the words are zero and rule out nothing. The others take two draws, because
    // the generator gives 32 bits at a time.
    some.quiet[k] = rng() % 3 == 0 ? 0 : (uint64_t{rng()} << 32) | rng();
    // With all bits set, each character of each block is ruled out, the opposite extreme to a lead
    // set without blocks.
    all.quiet[k] = ~uint64_t{0};
  }
  // The sets keep a raw pointer to these words, so the vector must not be resized from here on.
  std::vector<uint64_t> settling(1024);
  for (auto& word : settling) word = (uint64_t{rng()} << 32) | rng();
  struct Set {
    LeadBytes lead;
    const QuietBlocks* blocks;
    const uint64_t* settling;
  };
  // Between them the sets have quiet blocks without settling characters, the reverse, both and
  // neither.
  const Set sets[] = {
      {{{'s', 'S'}, 2, {'t', 'T'}, 2}, nullptr, nullptr},
      {{{'s', 'S'}, 2, {0}, -1}, &some, settling.data()},
      {{{'x'}, 1, {'a', '.', 's'}, 3}, &all, nullptr},
      {{{0}, 0, {0}, -1}, nullptr, settling.data()},
      {{{'a', 'x', 's', 'T'}, 4, {'/', '\n', 'S', 't'}, 4}, &some, settling.data()},
  };
  // Tails: a letter in both cases, a byte, and the case bit set on a byte that is no letter.
  const unsigned char tail[6] = {'a', 'x', 's', '.' | 0x20, 't', 'a'};
  // 0x20 is the bit in which an ASCII capital differs from its small letter. Where it is set, both
  // values count as equal; where it is 0, as for 'x', the byte has to match exactly. The dot shows
  // that the bit works on bytes, not letters: 0x0E and '.' (0x2E) differ in just this bit, and the
  // alphabet holds both.
  const unsigned char tailFold[6] = {0x20, 0, 0x20, 0x20, 0x20, 0};
  for (int round = 0; round < 300; ++round) {
    std::vector<unsigned char> block(200 + rng() % 300);
    // At 1 all bytes come from the alphabet, at 40 about one in 40 does. The rest are 'q', which
    // no lead set and no tail contains, so there are long stretches for the vector loop to skip.
    const size_t sparse = 1 + rng() % 40;  // some blocks are mostly plain letters
    for (auto& c : block)
      c = rng() % sparse == 0 ? static_cast<unsigned char>(alphabet[rng() % alphabet.size()]) : 'q';
    // Blocks have 200 to 499 bytes, so the scanned part has 160 to 459. The comparison of a place
    // near the end may look at bytes past it, and the 40 left over keep that inside the vector.
    const size_t end = block.size() - 40;  // room for the bytes read beyond the end
    for (const Set& set : sets) {
      for (bool highApart : {true, false}) {
        // A copy, because the settings below change with each pass and the table of sets has to
        // stay as it is.
        LeadBytes lead = set.lead;
        // The function and its context are set together: ask() reads the context as a QuietBlocks,
        // so it may be given only when the set has blocks.
        lead.quietChars = set.blocks ? QuietBlocks::ask : nullptr;
        lead.context = set.blocks;
        lead.settling = set.settling;
        lead.highApart = highApart;
        // 0 to 6, the size of the two tail arrays. All six bytes are copied each time, and the
        // count says how many of them apply.
        lead.tailCount = static_cast<int>(rng() % 7);
        std::copy(tail, tail + 6, lead.tail);
        std::copy(tailFold, tailFold + 6, lead.tailFold);
        // Repeats the whole walk with narrower vectors, whose edges fall at other places in the
        // block.
        for (bool narrow : {false, true}) {
          vok::leadscan::useNarrowVectors(narrow);
          // A finder keeps its last step: it is asked on through the block, as the look-up asks it.
          LeadFinder finder(lead);
          const std::string how =
              std::string(narrow ? " (16 lanes)" : "") + (highApart ? "" : " (high bytes plain)");
          // Steps of 1 to 7 bytes let the start fall at varying offsets from the edges of a
          // vector.
          for (size_t from = 0; from < end; from += 1 + rng() % 7) {
            // Lies between from and end, both included, so empty ranges and ranges shorter than
            // one vector occur as well.
            size_t stop = from + rng() % (end - from + 1);
            // The byte loop gives the expected place; the result of the vector form is held
            // against it, including the value returned when nothing is found.
            const size_t plain = findLeadPlacePlain(block.data(), from, stop, lead);
            ASSERT_EQ(findLeadPlace(block.data(), from, stop, lead), plain)
                << "round " << round << " from " << from << " to " << stop << how;
            // Here the range runs to the end each time and only the start moves forward, so
            // whatever the finder keeps from one call has to remain right for the next.
            ASSERT_EQ(finder.find(block.data(), from, end), findLeadPlacePlain(block.data(), from, end, lead))
                << "kept step, round " << round << " from " << from << how;
          }
        }
        // Like the form of the tree search, the vector width is a setting that outlasts the call,
        // so the wide one is restored before the next pass.
        vok::leadscan::useNarrowVectors(false);
      }
    }
  }
}

}  // namespace
