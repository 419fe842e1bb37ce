// Tests of the Windows editions' file-system services over real directories
// made in a temporary directory: the directory search (links included), the
// drives, the reported directory operations and their messages.
//
// The console is a terminal here: console output to a redirected standard
// output is dropped, as on Windows, so the fixture gives standard output a
// pseudo-terminal while an operation runs and reads what reached it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/filesys.h"
#include "platform/win32/shim/files.h"
#include "printed.h"
#include "support/noshares.h"
#include "support/testing.h"

namespace {

// What an operation printed: console (standard output) and standard error.
struct Output {
  // Held apart from err because a reported failure is split: the head of the message goes to the
  // console and the system's text to standard error.
  std::string console;
  std::string err;
};

// Runs f with standard output on a terminal (the console) and standard error captured.
Output captured(const std::function<void()>& f) {
  // The empty optional means that no pseudo-terminal could be had. The expectation records that as
  // a failure, and the empty Output then returned keeps the caller from reading through a missing
  // value.
  std::optional<platformtest::Printed> printed = platformtest::printedToTerminal(f);
  EXPECT_TRUE(printed) << "no pseudo-terminal";
  if (!printed) return Output{};
  return Output{printed->out, printed->err};
}

// Asks the host with getcwd itself, so a test can check where the operations under test really
// ended up. The result is empty when getcwd fails, as it does in a directory that has been
// removed.
std::string hostCwd() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// One entry as the search gave it.
struct Entry {
  // Two sources in one value: the low six bits (0x3F) are find attributes, and the rest (0xFFC0)
  // comes from the stat mode, with the file type in 0xF000.
  uint16_t attrib;
  uint32_t time;
  uint32_t size;
  // The attributes as the find data holds them. FILE_ATTRIBUTE_REPARSE_POINT lies above the six
  // find bits that attrib keeps, so it can be tested only here.
  unsigned findAttrib;
};

// Every entry a search of pattern gives, by name; the search's last result in *end.
std::map<std::string, Entry> searchAll(const char16_t* pattern = kFindAllPattern, int* end = nullptr) {
  // The map orders names by byte value and folds a name given twice into one entry, so its size
  // counts distinct names.
  std::map<std::string, Entry> entries;
  auto rec = std::make_unique<findRecord>();
  // The first entry is already in rec when this returns 0, so the loop stores before it asks for
  // the next one.
  int r = findFirstEntry(pattern, rec.get(), 0x77);
  while (r == 0) {
    entries[rec->name] = {rec->attrib, rec->time, rec->size, rec->findData.attrib};
    r = findNextEntry(rec.get());
  }
  // The loop ends only on a non-zero result, so *end is non-zero whether the search ran out or
  // failed at its first call.
  if (end != nullptr) *end = r;
  EXPECT_EQ(rec->handle, -1) << "the search is closed at its end";
  return entries;
}

// Either mark is enough: 0x10 is the directory bit among the find attributes, 0x4000 the one in
// the stat mode. A link's type 0xA000 and a regular file's 0x8000 both leave 0x4000 clear.
bool isDirAttrib(uint16_t attrib) { return (attrib & 0x4010) != 0; }

// A fresh temporary directory, current while a test runs.
class FilesysTest : public testing::Test {
 protected:
  void SetUp() override {
    // Must be read before the chdir below, since TearDown goes back to it.
    saved_ = hostCwd();
    char resolved[PATH_MAX];
    // Links in the temporary path are resolved here because getcwd reports the resolved path;
    // without this, comparing hostCwd() with root_ could fail though the directory is right.
    ASSERT_NE(realpath(dir_.path().c_str(), resolved), nullptr);
    root_ = resolved;
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }
  // Leaves the temporary directory before the fixture's members, dir_ among them, are destroyed.
  // saved_ is an absolute path, so this also works from a directory that a test has removed.
  void TearDown() override { ASSERT_EQ(chdir(saved_.c_str()), 0); }
  // A failed ASSERT in these helpers returns from the helper only; the test is marked as failed
  // but goes on.
  static void makeDir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }
  static void makeFile(const std::string& path, const std::string& content = "") {
    vok::testing::writeFile(path, content);
    ASSERT_EQ(access(path.c_str(), F_OK), 0) << path;
  }
  // The target is stored as text and need not exist, which is how tests make dangling links and
  // loops. A relative target is resolved from the directory that holds the link, not from the
  // current one.
  static void makeLink(const std::string& target, const std::string& path) {
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
  }
  // Sets access and modification time alike. Making an entry in a directory changes that
  // directory's modification time, so call this after its contents are complete.
  static void setTime(const std::string& path, time_t t) {
    timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  vok::testing::TempDir dir_{"vok-filesys"};
  vok::testing::NoHostShares noHostShares_;  // "//server" names no share of the machine's
  std::string saved_;
  std::string root_;
};

TEST_F(FilesysTest, EmptyDirectoryYieldsDotsWithDotDotTakenFromDot) {
  makeDir("empty");
  ASSERT_EQ(chmod("empty", 0500), 0);  // the parent has 0700; the low six bits are not kept
  // The parent and the directory get different times, so an entry for '..' that was read from the
  // real parent would show 1000000000 instead of 1200000000.
  setTime(".", 1000000000);
  setTime("empty", 1200000000);
  ASSERT_EQ(chdir("empty"), 0);

  int end = 0;
  auto entries = searchAll(kFindAllPattern, &end);
  EXPECT_NE(end, 0);
  // Fatal, like the next check, because operator[] below would quietly insert zeroed entries for
  // missing names and compare those.
  ASSERT_EQ(entries.size(), 2u);
  ASSERT_TRUE(entries.count(".") && entries.count(".."));
  const Entry& dot = entries["."];
  const Entry& dotdot = entries[".."];
  EXPECT_EQ(dot.time, 1200000000u);
  EXPECT_EQ(dotdot.time, dot.time) << "'..' is examined as '.'";
  EXPECT_EQ(dotdot.attrib & 0xFFC0, dot.attrib & 0xFFC0);
  // Octal 0500 is 0x140, which lies wholly within 0xFFC0, so the expected value is 0x4140. The
  // parent's 0700 would have given 0x41C0.
  EXPECT_EQ(dot.attrib & 0xFFC0, 0x4000 | 0500);
  EXPECT_TRUE(isDirAttrib(dotdot.attrib));
}

TEST_F(FilesysTest, SearchListsEveryNameWithFindBitsAndStatMode) {
  makeFile("plain", "12345");
  makeDir("noext");
  makeDir("dir.ext");
  makeFile("Mixed.Case.txt");
  makeFile("grüße");
  ASSERT_EQ(chmod("plain", 0444), 0);

  auto entries = searchAll();
  for (const char* name : {".", "..", "plain", "noext", "dir.ext", "Mixed.Case.txt", "grüße"})
    EXPECT_EQ(entries.count(name), 1u) << name;
  // Five names made above plus the two dot entries.
  EXPECT_EQ(entries.size(), 7u);

  const Entry& file = entries["plain"];
  EXPECT_FALSE(isDirAttrib(file.attrib));
  // The sum is 0x8121. Mode 0444 is 0x124, of which the mask 0xFFC0 keeps 0x100, the owner's read
  // bit; the 0x20 here is therefore the archive attribute and not the group's read bit, which has
  // the same value.
  EXPECT_EQ(file.attrib, 0x20 | 0x01 | 0x8000 | 0400) << "archive, read-only, regular, r--";
  EXPECT_EQ(file.size, 5u);
  const Entry& dir = entries["noext"];
  EXPECT_EQ(dir.attrib & 0x3F, 0x10);
  EXPECT_EQ(dir.attrib & 0xF000, 0x4000);
  EXPECT_EQ(dir.size, 0u);
}

TEST_F(FilesysTest, PatternsSelectNamesWithoutCase) {
  for (const char* name : {"alpha", "Alpha.txt", "beta.TXT", "gamma.c"}) makeFile(name);
  struct Case {
    const char16_t* pattern;
    // Must be listed in byte order, because the names found are read from a std::map: '.' comes
    // before letters and capitals before small letters, so "Alpha.txt" precedes "alpha". Note that
    // "ALPHA.*" also selects "alpha", which has no dot at all.
    std::vector<std::string> names;
  } cases[] = {
      {u"*.txt", {"Alpha.txt", "beta.TXT"}},
      {u"ALPHA.*", {"Alpha.txt", "alpha"}},
      {u"?amma.?", {"gamma.c"}},
      {u"*", {".", "..", "Alpha.txt", "alpha", "beta.TXT", "gamma.c"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const auto& e : searchAll(c.pattern)) got.push_back(e.first);
    EXPECT_EQ(got, c.names);
  }
}

TEST_F(FilesysTest, SearchWithoutEntriesFailsAndLeavesNothingOpen) {
  makeFile("here");
  auto rec = std::make_unique<findRecord>();
  EXPECT_NE(findFirstEntry(u"nothing*", rec.get(), 0x77), 0);
  EXPECT_EQ(rec->handle, -1);
  EXPECT_NE(findFirstEntry(u"missing/*.*", rec.get(), 0x77), 0);
  EXPECT_NE(findFirstEntry(u"d:/*.*", rec.get(), 0x77), 0) << "no drive D";
  // Uses the record left by the failed searches above: with its handle at -1, asking for a further
  // entry has to fail too.
  EXPECT_NE(findNextEntry(rec.get()), 0) << "no search is open";
}

TEST_F(FilesysTest, EntriesThatCannotBeExaminedAreSkipped) {
  makeLink("missing", "dangling1");
  makeLink("missing", "dangling2");
  makeLink("loopB", "loopA");  // a link loop: stat fails
  makeLink("loopA", "loopB");
  makeFile("real");

  auto entries = searchAll();
  // The dot entries and "real"; the four links all fail to be examined and are left out without
  // ending the search.
  EXPECT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries.count("real"), 1u);
  // Counts are 0 or 1, so the sum is 0 only if both names are absent.
  EXPECT_EQ(entries.count("dangling1") + entries.count("loopA"), 0u);

  int end = 0;
  auto rec = std::make_unique<findRecord>();
  end = findFirstEntry(u"dangling*", rec.get(), 0x77);
  EXPECT_NE(end, 0) << "a search whose only entries all fail ends with non-zero";
  EXPECT_EQ(rec->handle, -1);
}

// The first entry a search finds may be one that cannot be examined: the
// search goes on to the first that can (the good entry lies among failing
// ones, so that it is not the first whatever order the host lists them in).
TEST_F(FilesysTest, FirstEntryThatFailsIsPassedOver) {
  for (int i = 0; i < 8; ++i) makeLink("missing", "e" + std::to_string(i) + "a");
  makeFile("egood");
  for (int i = 0; i < 8; ++i) makeLink("missing", "e" + std::to_string(i) + "b");
  auto rec = std::make_unique<findRecord>();
  ASSERT_EQ(findFirstEntry(u"e*", rec.get(), 0x77), 0);
  EXPECT_STREQ(rec->name, "egood");
  // The mask passed to the first call stays in the record, also when failing entries were passed
  // over on the way.
  EXPECT_EQ(rec->mask, 0x77);
  // Only one of the seventeen matches can be examined, so this call must run through whatever
  // failing links remain, reach the end and close the search.
  EXPECT_NE(findNextEntry(rec.get()), 0);
  EXPECT_EQ(rec->handle, -1);
}

TEST_F(FilesysTest, LinksAreNeverReportedAsDirectories) {
  makeDir("sub");
  makeFile("file");
  makeLink("sub", "tosub");
  makeLink(".", "self");  // a loop through a directory link
  makeLink("/", "toroot");
  makeLink("file", "tofile");

  auto entries = searchAll();
  for (const char* name : {"tosub", "self", "toroot", "tofile"}) {
    ASSERT_EQ(entries.count(name), 1u) << name;
    const Entry& e = entries[name];
    EXPECT_FALSE(isDirAttrib(e.attrib)) << name;
    // The type is that of the link itself, 0xA000, even where the target is a directory. A disk
    // walk relies on this to stay out of loops.
    EXPECT_EQ(e.attrib & 0xF000, 0xA000) << name;
    EXPECT_NE(e.findAttrib & FILE_ATTRIBUTE_REPARSE_POINT, 0u) << name;
  }
  EXPECT_TRUE(isDirAttrib(entries["sub"].attrib));

  // Named by the user, a link to a directory is one.
  EXPECT_EQ(isDirectory("tosub", 0), 0);
  EXPECT_EQ(isDirectory("self", 0), 0);
  EXPECT_EQ(isDirectory("tofile", 0), -1);
  // Comes last because it changes the current directory, from which the relative names above are
  // resolved.
  EXPECT_EQ(changeDirReported("tosub", 0), 0);
  // The host reports the directory reached, not the name of the link used to reach it.
  EXPECT_EQ(hostCwd(), root_ + "/sub");
}

// The directories below the current one as a disk walk finds them: the
// names of a level are collected before any is entered.
void walk(const std::string& prefix, std::vector<std::string>& found, int depth) {
  std::vector<std::string> subs;
  auto rec = std::make_unique<findRecord>();
  // This search runs to its end, and so is closed, before any directory is entered; the recursion
  // therefore holds no search open and does not disturb this level's listing.
  for (int r = findFirstEntry(kFindAllPattern, rec.get(), 0x77); r == 0; r = findNextEntry(rec.get())) {
    std::string name = rec->name;
    if (isDirAttrib(rec->attrib) && name != "." && name != "..") subs.push_back(name);
  }
  for (const std::string& name : subs) {
    found.push_back(prefix + name);
    // The name has been recorded by now, so a directory beyond the caps, or one that cannot be
    // entered, is still listed but not searched.
    if (depth >= 4 || found.size() > 50 || changeDirReported(name.c_str(), 0) != 0)
      continue;  // the caps keep a fault quick
    walk(prefix + name + "/", found, depth + 1);
    // Going up by ".." returns to this level only because links are not entered: from inside a
    // linked directory it would lead to the parent of the link's target.
    changeDirReported("..", 0);
  }
}

TEST_F(FilesysTest, WalkDoesNotFollowLinkLoopsOrLinksToRoot) {
  makeDir("x");
  makeDir("x/y");
  // Resolved from x/y, this leads back to the test's root and closes a loop: following it would
  // find x again below x/y/up.
  makeLink("../..", "x/y/up");
  makeLink("/", "x/root");
  makeLink("y", "x/alias");

  std::vector<std::string> found;
  walk("", found, 0);
  // A parent is recorded before its children. Had links been followed, x/root, x/alias or x/y/up
  // would be listed as well.
  EXPECT_EQ(found, (std::vector<std::string>{"x", "x/y"}));
  // Every descent was undone by its "..".
  EXPECT_EQ(hostCwd(), root_);
}

TEST_F(FilesysTest, RemoveDeletesLinksAndFilesButNotDirectories) {
  makeDir("sub");
  makeFile("sub/keep");
  makeLink("sub", "tosub");
  makeFile("file");
  EXPECT_EQ(_wremove(u"tosub"), 0);
  EXPECT_EQ(_wremove(u"file"), 0);
  EXPECT_NE(_wremove(u"sub"), 0);
  EXPECT_EQ(access("sub/keep", F_OK), 0) << "the link's target is untouched";
  EXPECT_NE(access("tosub", F_OK), 0);
}

TEST_F(FilesysTest, HostNamesThatAreNotUtf8RoundTrip) {
  makeFile("bad\xff");
  _wfinddata_t data;
  intptr_t h = _wfindfirst(u"bad*", &data);
  ASSERT_NE(h, -1);
  // The byte 0xff cannot occur in UTF-8 and comes back as the lone surrogate 0xDCFF. The _wstat
  // below shows that this name still leads to the same file.
  EXPECT_EQ(std::u16string(data.name), std::u16string(u"bad\xdcff"));
  struct _stat st;
  EXPECT_EQ(_wstat(data.name, &st), 0);
  EXPECT_EQ(_wfindnext(h, &data), -1);
  // Reaching the end of the listing does not close the handle: the first _findclose succeeds, and
  // a second on the same handle is refused.
  EXPECT_EQ(_findclose(h), 0);
  EXPECT_EQ(_findclose(h), -1);
}

TEST(Drives, OnlyDriveCExists) {
  // Drives are counted from 0 for A, so C is 2.
  EXPECT_EQ(currentDriveIndex(), 2);
  for (int index : {2, 3, 0, 25, -1, 26}) {
    // The result is the same 0x4 for C, for other letters and for numbers outside the alphabet, so
    // it does not tell whether the selection took effect; currentDriveIndex does.
    EXPECT_EQ(selectDriveIndex(index), 0x4) << index;
    EXPECT_EQ(currentDriveIndex(), 2) << "after selecting " << index;
  }
}

TEST_F(FilesysTest, ChangeDirAcceptsDrivePrefixesAndBothSeparators) {
  makeDir("a");
  makeDir("a/b");
  struct Case {
    std::string path;
    std::string expected;
  } cases[] = {
      {"a/b", root_ + "/a/b"},
      {"a\\b", root_ + "/a/b"},
      {"c:" + root_ + "/a", root_ + "/a"},
      {"C:" + root_ + "\\a\\b", root_ + "/a/b"},
      {"c:a", root_ + "/a"},
      {"c:", root_},
      {"c:/", "/"},
  };
  for (const Case& c : cases) {
    // Each case starts from the root again, since "a/b" and "c:a" are relative to the current
    // directory and the case before has moved it. "c:" alone names the current directory, while
    // "c:/" is the host's root.
    ASSERT_EQ(chdir(root_.c_str()), 0);
    Output out = captured([&] { EXPECT_EQ(changeDirReported(c.path.c_str(), 0), 0) << c.path; });
    EXPECT_EQ(hostCwd(), c.expected) << c.path;
    EXPECT_EQ(out.console + out.err, "") << c.path;
  }
}

TEST_F(FilesysTest, FailedDirectoryOperationsReport) {
  makeDir("full");
  makeFile("full/f");
  makeDir("there");
  makeFile("file");
  std::string longName(2000, 'n');
  struct Case {
    const char* what;
    // The second argument is the quiet flag: 0 reports a failure, 1 suppresses both halves of the
    // message.
    std::function<int(const char*, int)> op;
    std::string path;
    // Expected on the console; text, below, is expected on standard error.
    std::string head;
    std::string text;
  } cases[] = {
      {"change", changeDirReported, "missing",
       "Vok: error: Unable to change to directory missing: ", "No such file or directory\n"},
      {"change", changeDirReported, "file",
       "Vok: error: Unable to change to directory file: ", "Not a directory\n"},
      {"change", changeDirReported, "d:/",
       "Vok: error: Unable to change to directory d:/: ", "No such file or directory\n"},
      {"change", changeDirReported, longName, "Vok: error: Unable to change to directory " + longName + ": ",
       "File name too long\n"},
      {"make", makeDirReported, "there", "Vok: error: Unable to create directory there: ", "File exists\n"},
      {"make", makeDirReported, "missing/sub",
       "Vok: error: Unable to create directory missing/sub: ", "No such file or directory\n"},
      {"make", makeDirReported, "D:\\x",
       "Vok: error: Unable to create directory D:\\x: ", "No such file or directory\n"},
      {"remove", removeDirReported, "missing",
       "Vok: error: Unable to remove directory missing: ", "No such file or directory\n"},
      {"remove", removeDirReported, "full",
       "Vok: error: Unable to remove directory full: ", "Directory not empty\n"},
      {"remove", removeDirReported, "file",
       "Vok: error: Unable to remove directory file: ", "Not a directory\n"},
  };
  for (const Case& c : cases) {
    Output loud = captured([&] { EXPECT_EQ(c.op(c.path.c_str(), 0), 1) << c.what << " " << c.path; });
    // Console output of one report is cut at 1027 characters. For the long name the head is 42 +
    // 2000 + 2 = 2044 characters, so 985 of the n's arrive and the closing ": " does not; the
    // other heads are shorter and compare whole.
    EXPECT_EQ(loud.console, c.head.substr(0, 1027)) << c.what << " " << c.path;
    EXPECT_EQ(loud.err, c.text) << c.what << " " << c.path;
    // The same failure again: the first attempt changed nothing, so it can be repeated, now with
    // the quiet flag set.
    Output quiet = captured([&] { EXPECT_EQ(c.op(c.path.c_str(), 1), 1) << c.what << " " << c.path; });
    EXPECT_EQ(quiet.console + quiet.err, "") << c.what << " " << c.path;
  }
  EXPECT_EQ(hostCwd(), root_);
}

TEST_F(FilesysTest, MakeAndRemoveDirectory) {
  Output out = captured([] {
    EXPECT_EQ(makeDirReported("new", 0), 0);
    EXPECT_EQ(isDirectory("new", 0), 0);
    EXPECT_EQ(removeDirReported("new", 0), 0);
    // Quiet, because a missing path is otherwise reported on the console and the check for silence
    // below would fail.
    EXPECT_EQ(isDirectory("new", 1), -1);
  });
  EXPECT_EQ(out.console + out.err, "");
}

TEST_F(FilesysTest, IsDirectoryOfEachKindOfPath) {
  makeDir("dir");
  makeFile("file");
  makeLink("missing", "dangling");
  struct Case {
    std::string path;
    int quiet;
    // 0 means a directory and -1 anything else, so the result must not be read as a truth value.
    int result;
    // A path that cannot be examined is reported whole on the console. An existing file is a plain
    // answer, not an error, and prints nothing even when not quiet.
    std::string console;
  } cases[] = {
      {"dir", 0, 0, ""},
      {"c:" + root_ + "/dir", 0, 0, ""},
      {"file", 0, -1, ""},
      {"missing", 0, -1, "Vok: missing: No such file or directory\n"},
      {"missing", 1, -1, ""},
      {"dangling", 0, -1, "Vok: dangling: No such file or directory\n"},
      {"//server", 0, -1, "Vok: //server: No such file or directory\n"},
      {"q:/dir", 0, -1, "Vok: q:/dir: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    Output out = captured([&] { EXPECT_EQ(isDirectory(c.path.c_str(), c.quiet), c.result) << c.path; });
    EXPECT_EQ(out.console, c.console) << c.path;
    EXPECT_EQ(out.err, "") << c.path;
  }
}

TEST_F(FilesysTest, ShareRootThatCannotBeEnteredIsNoDirectory) {
  Output loud = captured([] { EXPECT_EQ(isDirectory("//server/share", 0), -1); });
  // The message is that of a failed directory change: a share root is judged by trying to enter
  // it, unlike the paths in the test before.
  EXPECT_EQ(loud.console, "Vok: error: Unable to change to directory //server/share: ");
  EXPECT_EQ(loud.err, "No such file or directory\n");
  Output quiet = captured([] { EXPECT_EQ(isDirectory("//server/share", 1), -1); });
  EXPECT_EQ(quiet.console + quiet.err, "");
  EXPECT_EQ(hostCwd(), root_);
}

// Without a current directory to come back to, a share root is not entered;
// quiet, nothing at all is printed.
TEST_F(FilesysTest, ShareRootWithoutACurrentDirectoryToReturnTo) {
  makeDir("gone");
  ASSERT_EQ(chdir("gone"), 0);
  // The absolute path is needed because the directory being removed is the current one. The
  // process stays in it, and getcwd fails from here on.
  ASSERT_EQ(rmdir((root_ + "/gone").c_str()), 0);
  int loudResult = 0;
  int quietResult = 0;
  Output loud = captured([&] { loudResult = isDirectory("//server/share", 0); });
  Output quiet = captured([&] { quietResult = isDirectory("//server/share", 1); });
  EXPECT_EQ(loudResult, -1);
  EXPECT_EQ(loud.console, "");
  // Unlike a failed directory change, this report goes to standard error as a whole, with nothing
  // on the console.
  EXPECT_EQ(loud.err, "Vok: error: Unable to get current working directory: No such file or directory\n");
  EXPECT_EQ(quietResult, -1);
  EXPECT_EQ(quiet.console + quiet.err, "");
}

// The head of a failed operation comes first and the system's text after it,
// on a console as in a file that takes both standard output and standard error.
TEST_F(FilesysTest, HeadThenSystemTextInOneStream) {
  // Two failures in a row also show that the text of the first is written out before the head of
  // the second.
  auto fail = [] {
    changeDirReported("missing", 0);
    makeDirReported(".", 0);
  };
  const std::string expected =
      "Vok: error: Unable to change to directory missing: No such file or directory\n"
      "Vok: error: Unable to create directory .: File exists\n";
  EXPECT_EQ(platformtest::printedInterleaved(fail), expected);
  std::optional<platformtest::Printed> console =
      platformtest::printedToTerminal(fail, platformtest::AlsoOnTerminal::standardError);
  ASSERT_TRUE(console) << "no pseudo-terminal";
  EXPECT_EQ(console->out, expected);
}

TEST_F(FilesysTest, IsDirectoryOfOverlongPathReports) {
  // A single name of 1500 characters is longer than the host allows for one path component.
  std::string path(1500, 'p');
  Output out = captured([&] { EXPECT_EQ(isDirectory(path.c_str(), 0), -1); });
  EXPECT_EQ(out.err, "File name too long\n");
  Output quiet = captured([&] { EXPECT_EQ(isDirectory(path.c_str(), 1), -1); });
  EXPECT_EQ(quiet.console + quiet.err, "");
}

TEST_F(FilesysTest, CurrentDirIsTheHostsWithoutDrive) {
  char buf[DD_MAXPATH];
  EXPECT_EQ(currentDirReported(buf, sizeof buf), buf);
  // The path begins at the host's root, with no "c:" in front.
  EXPECT_EQ(std::string(buf), root_);
}

// The current directory in buffers around its length, with guard bytes after them.
TEST_F(FilesysTest, CurrentDirInSmallBuffersFailsWithoutOverrun) {
  makeDir("ééééé");  // ten bytes, five units: a size can fit the units but not the bytes
  ASSERT_EQ(chdir("ééééé"), 0);
  const std::string cwd = hostCwd();
  // Bytes of the path plus one for the terminating null.
  const int needed = static_cast<int>(cwd.size()) + 1;
  // Each é is two bytes in UTF-8 but one UTF-16 unit, so five of them make the count five smaller.
  // For a path of 30 bytes, needed is 31 and units is 26; a size check made in units would wrongly
  // accept sizes 26 to 30.
  const int units = needed - 5;
  const std::string report = "Vok: error: Unable to get current working directory: File name too long\n";
  struct Case {
    int size;
    bool fits;
  } cases[] = {{needed, true},     {needed - 1, false}, {units, false},
               {units - 1, false}, {1, false},          {0, false}};
  for (const Case& c : cases) {
    // The sixteen extra bytes are the guard. They also keep data() a real address for size 0.
    std::vector<char> buf(static_cast<size_t>(c.size) + 16, 'Z');
    char* got = nullptr;
    Output out = captured([&] { got = currentDirReported(buf.data(), c.size); });
    if (c.fits) {
      EXPECT_EQ(got, buf.data());
      EXPECT_EQ(std::string(buf.data()), cwd);
      EXPECT_EQ(out.err, "");
    } else {
      EXPECT_EQ(got, nullptr) << c.size;
      EXPECT_EQ(out.err, report) << c.size;
    }
    EXPECT_EQ(out.console, "");
    // Built with an explicit length, so all sixteen guard bytes are compared even if a null was
    // written among them.
    EXPECT_EQ(std::string(buf.data() + c.size, 16), std::string(16, 'Z')) << "guard after size " << c.size;
  }
}

TEST_F(FilesysTest, CurrentDirThatIsGoneIsReported) {
  makeDir("gone");
  ASSERT_EQ(chdir("gone"), 0);
  ASSERT_EQ(rmdir((root_ + "/gone").c_str()), 0);
  char buf[DD_MAXPATH];
  // Starts as non-null so that the null seen afterwards can only come from the call.
  char* got = buf;
  Output out = captured([&] { got = currentDirReported(buf, sizeof buf); });
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(out.err, "Vok: error: Unable to get current working directory: No such file or directory\n");
}

TEST(PrintSystemError, PrintsTheHostTextForEachCode) {
  struct Case {
    uint32_t code;
    std::string text;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "No such file or directory\n"},
      {ERROR_HANDLE_DISK_FULL, "No space left on device\n"},
      {ERROR_ALREADY_EXISTS, "File exists\n"},
      {ERROR_DIRECTORY, "Not a directory\n"},
      {ERROR_INVALID_DRIVE, "No such device\n"},
      {99999, "Unknown system error 99999\n"},
  };
  for (const Case& c : cases) {
    // Only one capture of standard error may be active at a time, so each round reads and ends its
    // own before the next begins.
    testing::internal::CaptureStderr();
    // A code with no host error behind it, such as 99999, is still reported, by its number.
    printSystemError(c.code);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.text) << c.code;
  }
}

// Several errno values share one Win32 number (EPERM and EACCES are both
// ERROR_ACCESS_DENIED); the text is that of the errno that happened.
TEST(PrintSystemError, TextFollowsTheErrnoTheCodeCameFrom) {
  ASSERT_FALSE(CreateDirectoryW(u"/sys/vok-filesys-never", nullptr));
  // Read at once, because starting the capture makes system calls of its own that may overwrite
  // errno.
  const int err = errno;
  testing::internal::CaptureStderr();
  printSystemError(GetLastError());
  // The expected text is built from the errno seen, since the host may refuse this directory with
  // different errors depending on the user running the test.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(std::strerror(err)) + "\n");
}

}  // namespace
