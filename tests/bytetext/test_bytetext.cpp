// The byte-text forms of the common code, in the bash edition for 32-bit
// DOS: folding through the code page DOS answers, files read as bytes
// whatever mark they begin with, files written without a mark, tree files of
// a Windows edition matched as bytes, directories made through the DOS form
// of the make-directory call, and the chooser's byte order and byte widths.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/dbedit.h"
#include "database/listfile.h"
#include "database/parentdirs.h"
#include "database/scan.h"
#include "database/treefile.h"
#include "database/treefile_corpus.h"
#include "database/wildcard.h"
#include "platform/dos32/shim/int86.h"
#include "platform/dos_test_support.h"
#include "support/testing.h"
#include "ui/chooser.h"

namespace {

using Lines = std::vector<std::string>;
using dostest::readFile;
using dostest::writeFile;

const std::string kFixtures = std::string(VOK_SOURCE_DIR) + "/tests/fixtures/";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

static_assert(vok::edition::byteText, "these tests are for the byte-text editions");

Lines entriesOf(nameset list) {
  Lines out;
  for (unsigned i = 0; i < namesetCount(list); ++i) out.push_back(namesetAt(i, list));
  return out;
}

// An owned nameset, released with its texts.
struct Names {
  nameset set = namesetNew();
  Names(std::initializer_list<const char*> items = {}) {
    for (const char* i : items) addToNamesetArray(textNew(i), set);
  }
  ~Names() { namesetRelease(set, 1); }
  Names(const Names&) = delete;
  Names& operator=(const Names&) = delete;
};

// The perfect and wild lists of one look-up in one tree file.
struct Found {
  Lines perfect;
  Lines wild;
};

Found lookUp(const std::string& pattern, const std::string& treeFile, int ignoreCase, int ignoreDiacritics) {
  Names perfect, wild;
  matchTreeFile(pattern.c_str(), treeFile.c_str(), ignoreCase, perfect.set, wild.set, nullptr, nullptr, 0, 0,
                ignoreDiacritics);
  return {entriesOf(perfect.set), entriesOf(wild.set)};
}

// How the DOS code-page services answer during one test.
dosshim::CodePageAnswers ioctlAnswers(uint16_t codePage) { return {true, codePage, false, 0}; }
dosshim::CodePageAnswers driverAnswers(uint16_t codePage) { return {false, 0, true, codePage}; }
const dosshim::CodePageAnswers kNoAnswer{false, 0, false, 0};

// Tests that script the code page; the locale's answer comes back afterwards.
class CodePage : public testing::Test {
 protected:
  void TearDown() override { dosshim::answerCodePageFromLocale(); }
};

TEST_F(CodePage, FoldTableIsTheOneOfTheCodePageDosAnswers) {
  struct Case {
    const char* what;
    dosshim::CodePageAnswers answers;
    const char* text;
    const char* pattern;
    int ignoreCase;
    int ignoreDiacritics;
    int expected;
  };
  const Case cases[] = {
      {"850: O with diaeresis is O", ioctlAnswers(850), "\x99l", "ol", 1, 1, 1},
      {"850: 0xE9 is U with acute", ioctlAnswers(850), "\xE9", "u", 1, 1, 1},
      {"850: 0xE9 is no e", ioctlAnswers(850), "\xE9", "e", 1, 1, 0},
      {"1252: e acute is e", ioctlAnswers(1252), "caf\xE9", "cafe", 0, 1, 1},
      {"1252: O with diaeresis is O", ioctlAnswers(1252), "\xD6l", "Ol", 0, 1, 1},
      {"1252: 0xE9 is no U", ioctlAnswers(1252), "\xE9", "u", 1, 1, 0},
      {"1252 without -I", ioctlAnswers(1252), "caf\xE9", "cafe", 1, 0, 0},
      {"no answer: 437, where 0x82 is e acute", kNoAnswer, "caf\x82", "cafe", 0, 1, 1},
      {"no answer: 437, where 0xE9 is no e", kNoAnswer, "caf\xE9", "cafe", 0, 1, 0},
      {"display driver's 1252", driverAnswers(1252), "caf\xE9", "cafe", 0, 1, 1},
      {"866 has no table: identity", ioctlAnswers(866), "caf\x82", "cafe", 0, 1, 0},
      {"identity still matches the same bytes", ioctlAnswers(866), "caf\x82", "caf?", 0, 1, 1},
      {"folded in sets too", ioctlAnswers(1252), "caf\xE9", "caf[a-f]", 0, 1, 1},
  };
  for (const Case& c : cases) {
    dosshim::scriptCodePageAnswers(c.answers);
    EXPECT_EQ(wildcardMatchFolded(c.text, c.pattern, c.ignoreCase, c.ignoreDiacritics), c.expected) << c.what;
  }
}

TEST_F(CodePage, TreeFileLinesFoldThroughTheAnsweredCodePage) {
  dostest::TempDir dir;
  const std::string treeFile = dir / "treedata.vok";
  writeFile(treeFile, "/d/\x99l\n/d/\xE9t\xE9\n/d/ete\n");

  dosshim::scriptCodePageAnswers(ioctlAnswers(850));
  EXPECT_EQ(lookUp("ol", treeFile, 1, 1).perfect, Lines{"/d/\x99l"});
  EXPECT_EQ(lookUp("ol", treeFile, 1, 0).perfect, Lines{}) << "diacritics count without -I";
  EXPECT_EQ(lookUp("utu", treeFile, 1, 1).perfect, Lines{"/d/\xE9t\xE9"}) << "850's 0xE9 is U with acute";

  dosshim::scriptCodePageAnswers(ioctlAnswers(1252));
  EXPECT_EQ(lookUp("ete", treeFile, 1, 1).perfect, (Lines{"/d/\xE9t\xE9", "/d/ete"}));
  EXPECT_EQ(lookUp("utu", treeFile, 1, 1).perfect, Lines{});
}

TEST_F(CodePage, WindowsTreeFileIsMatchedAsBytes) {
  // Written by a Windows edition: the UTF-8 mark, UTF-8 lines, CR LF.
  const std::string treeFile = kFixtures + "treefile/utf8-bom.vok";
  ASSERT_EQ(readFile(treeFile).substr(0, 3), kUtf8Mark);
  dosshim::scriptCodePageAnswers(ioctlAnswers(1252));

  EXPECT_EQ(lookUp("src", treeFile, 1, 0).perfect,
            (Lines{"/home/user/src", "/home/user/\xE4\xB8\xAD\xE6\x96\x87/src"}))
      << "the mark is skipped, so the first line is a path";
  EXPECT_EQ(lookUp("r\xC3\xA9sum\xC3\xA9", treeFile, 1, 0).perfect, Lines{"/home/user/r\xC3\xA9sum\xC3\xA9"})
      << "the same bytes match";
  EXPECT_EQ(lookUp("r??sum??", treeFile, 1, 0).wild, Lines{"/home/user/r\xC3\xA9sum\xC3\xA9"})
      << "each byte of a UTF-8 character is a character";
  EXPECT_EQ(lookUp("r?sum?", treeFile, 1, 0).wild, Lines{});
  EXPECT_EQ(lookUp("resume", treeFile, 1, 1).perfect, Lines{}) << "no NFKC, no UTF-8 decoding";
  // Byte by byte through 1252's table, the first byte of e acute (0xC3) is A
  // with tilde, which folds to A.
  EXPECT_EQ(lookUp("RA?SUMA?", treeFile, 1, 1).wild, Lines{"/home/user/r\xC3\xA9sum\xC3\xA9"});
  dosshim::scriptCodePageAnswers(kNoAnswer);
  EXPECT_EQ(lookUp("RA?SUMA?", treeFile, 1, 1).wild, Lines{}) << "437's 0xC3 is no letter";
  EXPECT_EQ(lookUp("files", treeFile, 1, 1).perfect, Lines{}) << "a ligature is not taken apart";
}

// The byte look-up's fast form (the code page asked once, lines passed over
// by their first bytes) gives the lists of the direct form, under the code
// pages DOS may answer, over generated lines with high bytes, CRs, NULs and
// lines beyond the limit.
TEST_F(CodePage, FastLookUpGivesTheListsOfTheDirectForm) {
  const std::vector<std::string> names = {"src", "Src", "srcx", "lib", "Library", "\x99l", "ol", "Ol",
                                          "\xE9t\xE9", "ete", "caf\x82", "cafe", "\xD6l", "s", "", "\xC3\xA9",
                                          "a*b", "[x]", "\xff", "s\xE9", "tmp",
                                          // long shared beginnings, broken at each position
                                          "photos", "photos1", "photos12", "PHOTOS12x", "phot\xA2s12",
                                          "photos1\xFD", "photos13", "ph\x99tos12", "photos12\xE9"};
  const std::vector<std::string> patterns = {
      "src", "SRC", "s*c", "lib*", "*lib", "?rc", "[sl]*", "ol", "ete", "\x99l", "cafe", "caf?", "s", "a\\*",
      "foo/src", "\xE9", "photos12", "PHOTOS1?", "photos12*", "photos", "ph\x99tos12", "photos12\x90",
      // names whose match need not imply the path's: a final backslash, an escaped star
      "src\\", "s\\*c", "*"};
  const dosshim::CodePageAnswers answers[] = {ioctlAnswers(850), ioctlAnswers(1252), kNoAnswer};
  dostest::TempDir dir;
  const std::string treeFile = dir / "gen.vok";
  writeFile(treeFile, vok::testing::generatedTreeFile(5, names));
  for (const auto& answer : answers) {
    dosshim::scriptCodePageAnswers(answer);
    for (const auto& pattern : patterns) {
      for (int ignoreCase : {0, 1}) {
        for (int ignoreDiacritics : {0, 1}) {
          Found got[2];
          std::string err[2];
          for (int reference : {0, 1}) {
            vok::treefile::setReferencePath(reference == 1);
            testing::internal::CaptureStderr();
            got[reference] = lookUp(pattern, treeFile, ignoreCase, ignoreDiacritics);
            err[reference] = testing::internal::GetCapturedStderr();
          }
          vok::treefile::setReferencePath(false);
          const std::string where = "pattern " + pattern + " flags " + std::to_string(ignoreCase) +
                                    std::to_string(ignoreDiacritics) + " code page " +
                                    std::to_string(answer.ioctlCodePage);
          EXPECT_EQ(got[0].perfect, got[1].perfect) << where;
          EXPECT_EQ(got[0].wild, got[1].wild) << where;
          EXPECT_EQ(err[0], err[1]) << where;
        }
      }
    }
  }
}

TEST(ByteFiles, EveryMarkIsSkippedAndTheLinesReadAsBytes) {
  struct Case {
    const char* file;
    int code;
    Lines entries;
  };
  const Case cases[] = {
      {"listfile/plain.vok",
       kEncodingBytes,
       {"c:/work/src", "c:/Users/Ann/Documents",
        "/home/zo\xC3\xAB/\xC3\x9Cn\xC3\xAF"
        "code",
        "/music/\xF0\x9F\x8E\xB5 songs", "   ", "/last/line"}},
      {"listfile/utf8-bom.vok",
       kEncodingUtf8,
       {"c:/work/src", "c:/Users/Ann/Documents",
        "/home/zo\xC3\xAB/\xC3\x9Cn\xC3\xAF"
        "code",
        "/music/\xF0\x9F\x8E\xB5 songs", "   ", "/last/line"}},
      // Every UTF-16 line ends, as a text, at its first zero byte: the little-
      // endian file's first line is "/", its others begin with the zero byte
      // after the line feed; every big-endian line begins with a zero byte.
      {"treefile/utf16le.vok", kEncodingUtf16Le, {"/"}},
      {"treefile/utf16be.vok", kEncodingUtf16Be, {}},
  };
  for (const Case& c : cases) {
    Names list;
    EXPECT_EQ(loadListFile((kFixtures + c.file).c_str(), list.set, 0), c.code) << c.file;
    EXPECT_EQ(entriesOf(list.set), c.entries) << c.file;
  }
}

TEST(ByteFiles, Utf16TreeFileGivesNoUsablePath) {
  for (const char* file : {"treefile/utf16le.vok", "treefile/utf16be.vok"}) {
    for (const char* pattern : {"src", "*", "home"}) {
      Found f = lookUp(pattern, kFixtures + file, 1, 0);
      for (const Lines* list : {&f.perfect, &f.wild})
        for (const std::string& entry : *list) EXPECT_LE(entry.size(), 1u) << file << ": " << pattern;
    }
    EXPECT_EQ(lookUp("src", kFixtures + file, 1, 0).perfect, Lines{}) << file;
  }
}

TEST(ByteFiles, SavedListFileBeginsWithItsFirstEntry) {
  dostest::TempDir dir;
  const std::string file = dir / "list.vok";
  {
    Names empty;
    ASSERT_EQ(saveListFile(file.c_str(), empty.set), 1);
    EXPECT_EQ(readFile(file), "");
  }
  Names list{"c:/work", "/d\xE9j\xE0", "/x"};
  ASSERT_EQ(saveListFile(file.c_str(), list.set), 1);
  EXPECT_EQ(readFile(file), "c:/work\n/d\xE9j\xE0\n/x\n");

  // Read back, the file gives the same entries and says it had no mark.
  Names back;
  EXPECT_EQ(loadListFile(file.c_str(), back.set, 0), kEncodingBytes);
  EXPECT_EQ(entriesOf(back.set), entriesOf(list.set));
}

TEST(ByteFiles, DroppingAPathRewritesAMarkedFileWithoutItsMark) {
  dostest::TempDir dir;
  const std::string file = dir / "treedata.vok";
  writeFile(file, kUtf8Mark + "/keep\r\n/gone\r\n/gone/sub\r\n/gonexx\r\n/k\xC3\xA9p\r\n");
  dropPathFromListFile(file.c_str(), "/gone");
  EXPECT_EQ(readFile(file), "/keep\n/gonexx\n/k\xC3\xA9p\n");

  // A UTF-16 file cannot be read here: it was rewritten as the single line
  // "/"; now it is left as it is, and the run says why.
  const std::string utf16(std::string("\xFF\xFE/\0a\0\n\0", 8));
  writeFile(file, utf16);
  testing::internal::CaptureStderr();
  dropPathFromListFile(file.c_str(), "/gone");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Vok: error: Unable to read file " + file +
                ": it is UTF-16, which this edition does not read; left as it is.\n");
  EXPECT_EQ(readFile(file), utf16);
}

// Fault guarded: an append (-a here; every append road shares it) wrote its
// bytes behind the UTF-16 lines of a file with the mark FF FE or FE FF, a
// mixed file whose new line a Windows edition read back as garbage. This
// edition cannot read UTF-16, so the file is left as it is, and the run says
// why and adds nothing.
TEST(ByteFiles, AppendingLeavesAUtf16FileAsItIs) {
  dostest::CwdGuard cwd;
  dostest::TempDir dir;
  const std::string file = dir / "treedata.vok";
  for (const std::string& utf16 :
       {std::string("\xFF\xFE/\0a\0\r\0\n\0", 10), std::string("\xFE\xFF\0/\0a", 6)}) {
    writeFile(file, utf16);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    int home = 1;
    dostest::Output o = dostest::capture([&] { appendCwdToFile(file.c_str(), &home, 1); });
    EXPECT_EQ(o.err, "Vok: error: Unable to write file " + file +
                         ": it is UTF-16, which this edition does not read; left as it is, nothing added.\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(readFile(file), utf16);
  }
}

using vok::testing::EnvVar;

// The scan in this edition: the DOS walk, the tree file without a mark.
class ByteScan : public testing::Test {
 protected:
  dostest::CwdGuard cwd;
  dostest::TempDir tree, data;
  int home = 1;

  // Scans root into the file; what the scan printed.
  dostest::Output scan(std::string* treeFile, int append) {
    char root[DD_MAXPATH];
    char path[DD_MAXPATH];
    std::snprintf(root, sizeof root, "%s", tree.path.c_str());
    std::snprintf(path, sizeof path, "%s", treeFile->c_str());
    dostest::Output o = dostest::capture([&] { buildTreeFile(root, path, 0, append, &home, nullptr); });
    *treeFile = path;
    return o;
  }
  void makeTree() {
    for (const char* d : {"a", "a/b", "c"}) ASSERT_EQ(mkdir((tree / d).c_str(), 0755), 0);
  }
  std::string lines() const {
    return tree.path + "\n" + (tree / "a") + "\n" + (tree / "a/b") + "\n" + (tree / "c") + "\n";
  }
};

TEST_F(ByteScan, NewTreeFileBeginsWithTheRootLine) {
  makeTree();
  std::string treeFile = data / "treedata.vok";
  writeFile(treeFile, kUtf8Mark + "/old\n");  // a file of a Windows edition is replaced whole
  dostest::Output o = scan(&treeFile, 0);
  EXPECT_EQ(readFile(treeFile), lines());
  // The progress line goes through the console print to the redirected output.
  EXPECT_EQ(o.out, "Vok: Please wait. Scanning disk. Building treedata-file " + treeFile + " from " +
                       tree.path + "\n");
  EXPECT_EQ(o.err, "");
}

TEST_F(ByteScan, AppendingScanAddsOnlyLines) {
  makeTree();
  std::string treeFile = data / "treedata.vok";
  writeFile(treeFile, "/old\n");
  scan(&treeFile, 1);
  EXPECT_EQ(readFile(treeFile), "/old\n" + lines());
}

TEST_F(ByteScan, ServerRootIsScannedAsADirectory) {
  makeTree();
  std::string treeFile = data / "treedata.vok";
  char root[DD_MAXPATH];
  char path[DD_MAXPATH];
  std::snprintf(root, sizeof root, "/%s", tree.path.c_str());  // two leading slashes
  std::snprintf(path, sizeof path, "%s", treeFile.c_str());
  dostest::Output o = dostest::capture([&] { buildTreeFileFromShares(root, path, 0, &home, nullptr); });
  EXPECT_EQ(readFile(treeFile), lines());
  EXPECT_EQ(o.err, "");
}

TEST_F(ByteScan, TempFallbackFileHasNoMark) {
  makeTree();
  dostest::TempDir temp;
  std::string treeFile = data / "missing/treedata.vok";
  dostest::Output o;
  {
    EnvVar t("TEMP", temp.path.c_str()), tm("TMP", nullptr), td("TMPDIR", nullptr);
    o = scan(&treeFile, 0);
  }
  EXPECT_EQ(treeFile, temp / "treedata.vok");
  EXPECT_EQ(readFile(treeFile), lines());
  EXPECT_NE(o.err.find("Vok: error: Unable to write file " + (data / "missing/treedata.vok") + ": "),
            std::string::npos);
}

TEST_F(ByteScan, DirectoriesAreMadeWithEveryPermissionTheMaskLeaves) {
  const mode_t oldMask = umask(027);
  std::string treeFile = data / "treedata.vok";
  char made[DD_MAXPATH];
  std::snprintf(made, sizeof made, "%s", (tree / "new").c_str());
  dostest::Output o =
      dostest::capture([&] { EXPECT_EQ(createDirAndRecord(made, treeFile.c_str(), &home), 0); });
  const std::string file = tree / "deep/er/file";
  dostest::Output p = dostest::capture([&] { makeParentDirs(file.c_str()); });
  umask(oldMask);

  struct stat st;
  ASSERT_EQ(stat((tree / "new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  EXPECT_EQ(readFile(treeFile), tree / "new" + "\n") << "recorded without a mark";
  ASSERT_EQ(stat((tree / "deep/er").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  EXPECT_EQ(p.err, "Vok: creating directory " + (tree / "deep") + "\nVok: creating directory " +
                       (tree / "deep/er") + "\n");

  // Not quiet: the failure is one line on standard error with the C library's text.
  o = dostest::capture([&] { EXPECT_NE(createDirAndRecord(made, treeFile.c_str(), &home), 0); });
  EXPECT_EQ(o.err, "Vok: error: Unable to create directory " + (tree / "new") + ": File exists\n");
}

TEST(ByteChooser, SortIsPlainByteOrder) {
  struct Case {
    Lines in, out;
  } cases[] = {
      {{"b", "B", "a"}, {"B", "a", "b"}},
      // bytes from 0x80 on after all ASCII, in unsigned order
      {{"/\xE9t\xE9", "/z", "/\x82", "/Z"}, {"/Z", "/z", "/\x82", "/\xE9t\xE9"}},
      {{"/Banana", "/apple", "/cherry"}, {"/Banana", "/apple", "/cherry"}},
  };
  for (const Case& c : cases) {
    Names list;
    for (const std::string& t : c.in) addToNamesetArray(textNew(t.c_str()), list.set);
    sortNameset(list.set);
    EXPECT_EQ(entriesOf(list.set), c.out);
  }
}

TEST(ByteChooser, WidthIsTheByteLength) {
  std::string utf8 = "/";
  for (int i = 0; i < 20; ++i) utf8 += "\xE6\x97\xA5";  // three bytes, one wide character elsewhere
  const std::string codePage = "/" + std::string(40, '\xE9');
  struct Case {
    std::string entry;
    unsigned width;
  } cases[] = {{"/short", 32}, {utf8, 61}, {codePage, 41}};
  for (const Case& c : cases) {
    Names list{c.entry.c_str()};
    EXPECT_EQ(maxLength(list.set), c.width);
    VokStack stack = VokStackNew(4);
    addToVokStackDir(textNew(c.entry.c_str()), stack);
    EXPECT_EQ(maxLengthStack(stack), c.width);
    VokStackRelease(stack, 1);
  }
}

}  // namespace
