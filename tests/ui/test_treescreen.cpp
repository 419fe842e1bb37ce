// What the tree browser puts into its windows: tree lines (names with control
// bytes, a wide character cut by the left edge, the last column, the byte
// form and its marks) and the byte writer that draws byte texts in the
// terminal's character set. A curses screen over /dev/null holds the pads;
// the cells are read back. Built for a Unicode and a byte edition.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/edition.h"
#include "containers/containers.h"
#include "support/testing.h"
#include "support/tree.h"
#include "ui/bytedraw.h"
#include "ui/treemodel.h"
#include "ui/treescreen.h"  // last: curses defines macros with common names

namespace {

constexpr int kAscii = 32;  // ASCII line characters

// One curses screen for the whole suite, in a UTF-8 locale, its output
// thrown away.
class ScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("LC_ALL", "C.UTF-8", 1);
    if (!vok::edition::byteText) std::setlocale(LC_ALL, "C.UTF-8");
    charset_ = new vok::TerminalCharset;
    out_ = std::fopen("/dev/null", "w");
    in_ = std::fopen("/dev/null", "r");
    screen_ = newterm("screen", out_, in_);
  }
  static void TearDownTestSuite() {
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    std::fclose(out_);
    std::fclose(in_);
    delete charset_;
    if (!vok::edition::byteText) std::setlocale(LC_ALL, "C");
  }
  void SetUp() override {
    ASSERT_NE(screen_, nullptr);
    pad_ = newpad(3, COLS);
    ASSERT_NE(pad_, nullptr);
  }
  void TearDown() override { delwin(pad_); }

  // The character of a cell as drawn, its attributes in attrs.
  wchar_t cellAt(int r, int c, attr_t& attrs) const {
    cchar_t cell;
    mvwin_wch(pad_, r, c, &cell);
    wchar_t wch[CCHARW_MAX + 1] = {};
    short pair = 0;
    attrs = 0;
    getcchar(&cell, wch, &attrs, &pair, nullptr);
    return wch[0];
  }

  // The characters of a row as drawn, a wide character once.
  std::wstring row(int r) const {
    std::wstring s;
    for (int c = 0; c < COLS; ++c) {
      attr_t attrs;
      const wchar_t wc = cellAt(r, c, attrs);
      s += wc;
      if (wcwidth(wc) == 2) ++c;
    }
    while (!s.empty() && s.back() == L' ') s.pop_back();
    return s;
  }

  // Whether the cell is drawn in reverse video.
  bool reversed(int r, int c) const {
    attr_t attrs;
    cellAt(r, c, attrs);
    return (attrs & A_REVERSE) != 0;
  }

  WINDOW* pad_ = nullptr;
  static vok::TerminalCharset* charset_;
  static FILE* out_;
  static FILE* in_;
  static SCREEN* screen_;
};

vok::TerminalCharset* ScreenTest::charset_ = nullptr;
FILE* ScreenTest::out_ = nullptr;
FILE* ScreenTest::in_ = nullptr;
SCREEN* ScreenTest::screen_ = nullptr;

using vok::testing::nodeAt;
using vok::testing::Tree;

// The byte writer over one text: the writer's input, whether the text is cut
// on the left, whether it ends (else it is cut on the right), the row drawn.
TEST_F(ScreenTest, ByteWriterDrawsCharactersOfTheTerminalsCharacterSet) {
  struct Case {
    const char* bytes;
    bool cutLeft;
    bool ends;
    const wchar_t* shown;
  } cases[] = {
      {"caf\xc3\xa9", false, true, L"caf\u00e9"},
      {"\xe4\xb8\xad/x", false, true, L"\u4e2d/x"},
      {"\xa9x", true, false, L"x"},   // the rest of a character cut by the left edge
      {"\xa9x", false, true, L"?x"},  // a byte that is no character
      {"a\xc3", false, true, L"a?"},  // an unfinished character at the end
      {"a\xc3", false, false, L"a"},  // a character cut by the right edge
      {"a\xc3"
       "b",
       false, true, L"a?b"},
      {"\x1b[2J\x07", false, true, L"?[2J?"},  // control characters never reach the terminal
      {"\xc2\x9b"
       "1m",
       false, true, L"?1m"},  // nor a C1 control written in UTF-8
      {"\x7f", false, true, L"?"},
  };
  for (const Case& c : cases) {
    wclear(pad_);
    wmove(pad_, 0, 0);
    vok::ByteWriter out(pad_, c.cutLeft);
    for (const char* p = c.bytes; *p != '\0'; ++p) out.put(static_cast<unsigned char>(*p));
    if (c.ends)
      out.finish();
    else
      out.drop();
    EXPECT_EQ(row(0), c.shown) << c.bytes;
  }
}

// A name may hold bytes that are line codes of a rendered line: they are
// characters of the name, drawn visibly, and not line characters.
TEST_F(ScreenTest, NameBytesThatAreLineCodesAreDrawnVisibly) {
  const Tree tree(
      {"/a\x01"
       "b/c\x06"
       "d",
       "/a\x01"
       "b/e"});
  dirnode root = tree.root();
  dirnode c = nodeAt(root,
                     "/a\x01"
                     "b/c\x06"
                     "d");
  ASSERT_STREQ(c->name,
               "c\x06"
               "d");
  wclear(pad_);
  drawTreeLine(pad_, root, 0, 0, c, 0, kAscii);
  drawTreeLine(pad_, root, 1, 1, c, 0, kAscii);
  EXPECT_EQ(row(0), L" / --- a?b -+-<c?d>");
  EXPECT_EQ(row(1), L"            `- e");
  EXPECT_TRUE(reversed(0, 14));   // '<'
  EXPECT_TRUE(reversed(0, 18));   // '>'
  EXPECT_FALSE(reversed(0, 13));  // the connector before it
}

#if !defined(VOK_BYTE_TEXT)
// Scrolled right, a wide character cut by the left edge leaves a blank; the
// last column of the screen is never drawn. (The byte form counts bytes: its
// last column is checked with the byte form below.)
TEST_F(ScreenTest, TheLeftEdgeAndTheLastColumn) {
  const Tree wideName({"/\u65e5\u672c/x"});
  dirnode root = wideName.root();
  wclear(pad_);
  drawTreeLine(pad_, root, 0, 0, nullptr, 8, kAscii);  // " / --- " is 7 columns, 日 8 and 9
  EXPECT_EQ(row(0), L" \u672c --- x");
  wclear(pad_);
  drawTreeLine(pad_, root, 0, 0, nullptr, 7, kAscii);
  EXPECT_EQ(row(0), L"\u65e5\u672c --- x");

  const std::string name(200, 'n');
  const Tree longName({"/" + name});
  root = longName.root();
  wclear(pad_);
  drawTreeLine(pad_, root, 0, 0, nullptr, 0, kAscii);
  const std::wstring drawn = row(0);
  EXPECT_EQ(drawn.size(), static_cast<size_t>(COLS - 1));
  EXPECT_EQ(drawn.substr(0, 8), L" / --- n");
}
#endif

// A line too long to convert is drawn byte by byte with '[' and ']' around
// the cursor in the Unicode editions, where a byte that is no UTF-8 shows as
// the replacement character; the byte editions draw every line byte by byte,
// the cursor between '<' and '>', a UTF-8 name as its letters.
TEST_F(ScreenTest, TheByteFormOfALine) {
  const std::string longName(1100, 'x');
  const Tree tree({"/caf\xc3\xa9/x", "/b\xff/y", "/" + longName});
  dirnode root = tree.root();
  dirnode cafe = nodeAt(root, "/caf\xc3\xa9");
  dirnode bad = nodeAt(root, "/b\xff");
  dirnode wide = nodeAt(root, ("/" + longName).c_str());
  wclear(pad_);
  drawTreeLine(pad_, root, 0, 0, bad, 0, kAscii);
  drawTreeLine(pad_, root, 1, 1, cafe, 0, kAscii);
  drawTreeLine(pad_, root, 2, 2, wide, 0, kAscii);
  const std::wstring xs(static_cast<size_t>(COLS - 1 - 7), L'x');
  if (vok::edition::byteText) {
    EXPECT_EQ(row(0), L" / -+-<b?>--- y");
    EXPECT_EQ(row(1), L"    |-<caf\u00e9>--- x");
    EXPECT_EQ(row(2), L"    `-<" + xs);
  } else {
    EXPECT_EQ(row(0), L" / -+-<b\ufffd>--- y");
    EXPECT_EQ(row(1), L"    |-<caf\u00e9>--- x");
    EXPECT_EQ(row(2), L"    `-[" + xs);
  }
}

}  // namespace
