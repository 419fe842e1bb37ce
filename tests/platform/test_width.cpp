// Display width: the per-unit widths, the East Asian variant, the width of a
// UTF-8 text with its byte-length fallback, and the shape of the two range
// tables the widths search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32/width.h"

namespace {

TEST(Wcwidth, UnitWidths) {
  struct Case {
    char16_t unit;
    int width;
  };
  const Case cases[] = {
      {0x0000, 0}, {0x0009, -1}, {0x001F, -1}, {0x007F, -1}, {0x0085, -1}, {0x009F, -1}, {0x0020, 1},
      {0x0041, 1}, {0x00A0, 1},  {0x00AD, 1},  {0x00E9, 1},  {0x0301, 0},  {0x0300, 0},  {0x036F, 0},
      {0x0370, 1}, {0x200B, 0},  {0x1160, 0},  {0x11FF, 0},  {0x1100, 2},  {0x115F, 2},  {0x2329, 2},
      {0x232A, 2}, {0x2E80, 2},  {0x3000, 2},  {0x303F, 1},  {0x4E2D, 2},  {0xA4CF, 2},  {0xA4D0, 1},
      {0xAC00, 2}, {0xD7A3, 2},  {0xD7A4, 1},  {0xF900, 2},  {0xFE10, 2},  {0xFE30, 2},  {0xFF01, 2},
      {0xFF60, 2}, {0xFF61, 1},  {0xFFE6, 2},  {0xFFE7, 1},  {0xD800, 1},  {0xDFFF, 1},  {0xFEFF, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wcwidth(c.unit), c.width) << std::hex << static_cast<int>(c.unit);
    EXPECT_EQ(vok_wcwidth(c.unit), c.width) << std::hex << static_cast<int>(c.unit);
  }
}

TEST(Wcwidth, ZeroWidthExactlyForTheCombiningRanges) {
  // the binary search against a plain scan of the table, for every unit
  for (uint32_t u = 0x300; u <= 0xFFFF; ++u) {
    bool listed = false;
    for (int i = 0; i < combiningTableSize; ++i)
      listed |= u >= combiningTable[i].first && u <= combiningTable[i].last;
    ASSERT_EQ(wcwidth(static_cast<char16_t>(u)) == 0, listed) << std::hex << u;
  }
}

TEST(Wcswidth, SumsUnitsUpToNOrTheNul) {
  EXPECT_EQ(wcswidth(u"\u4E2D\u6587a", 100), 5);
  EXPECT_EQ(wcswidth(u"\u4E2D\t\u6587a", 100), -1);
  EXPECT_EQ(wcswidth(u"\u4E2D\u6587a", 1), 2);
  EXPECT_EQ(wcswidth(u"\u4E2D\u6587a", 0), 0);
  EXPECT_EQ(wcswidth(u"ab\0\t", 4), 2);  // stops at the NUL before the tab
  EXPECT_EQ(wcswidth(u"e\u0301", 2), 1);
  EXPECT_EQ(wcswidth(u"\U0001F600", 2), 2);  // each surrogate counts 1
  EXPECT_EQ(vok_wcswidth(u"\u4E2D\u6587a", 100), 5);
  EXPECT_EQ(wcswidthCjk(u"\u00A1\u4E2Da", 100), 5);
  EXPECT_EQ(wcswidthCjk(u"\u00A1\x01", 100), -1);
}

TEST(WcwidthCjk, AmbiguousCharactersAreWide) {
  EXPECT_EQ(wcwidthCjk(0x00A1), 2);
  EXPECT_EQ(wcwidthCjk(0x00A0), 1);
  EXPECT_EQ(wcwidthCjk(0x00AE), 2);
  EXPECT_EQ(wcwidthCjk(0x2776), 2);
  EXPECT_EQ(wcwidthCjk(0xE000), 2);  // private use
  EXPECT_EQ(wcwidthCjk(0xFFFD), 2);
  EXPECT_EQ(wcwidthCjk(0x0300), 0);  // combining, not ambiguous
  EXPECT_EQ(wcwidthCjk(0x4E2D), 2);
  EXPECT_EQ(wcwidthCjk(0x0041), 1);
  for (char16_t u = 0; u <= 0xA0; ++u) EXPECT_EQ(wcwidthCjk(u), wcwidth(u)) << static_cast<int>(u);
}

TEST(DisplayWidth, ColumnsOrBytes) {
  EXPECT_EQ(displayWidth(""), 0);
  EXPECT_EQ(displayWidth("c:/dir"), 6);
  EXPECT_EQ(displayWidth("\xE4\xB8\xAD\xE6\x96\x87"), 4);  // 6 bytes, two wide columns each
  EXPECT_EQ(displayWidth("d\xC3\xA9j\xC3\xA0"), 4);
  EXPECT_EQ(displayWidth("a\tb"), 3);            // a control character: the byte length
  EXPECT_EQ(displayWidth("\xE4\xB8\xAD\t"), 4);  //
  EXPECT_EQ(displayWidth("a\xFF"), 2);           // malformed: U+FFFD is one column
  std::string wide;
  for (int i = 0; i < 600; ++i) wide += "\xE4\xB8\xAD";
  EXPECT_EQ(displayWidth(wide.c_str()), 1200);
  std::string tooLong;  // more units than the buffer holds: the byte length
  for (int i = 0; i < DD_MAXPATH; ++i) tooLong += "\xC3\xA9";
  EXPECT_EQ(displayWidth(tooLong.c_str()), 2 * DD_MAXPATH);
}

// Checks a table is sorted, its ranges well formed and not overlapping.
void expectSortedAndDisjoint(const widthRange* table, int count) {
  for (int i = 0; i < count; ++i) {
    EXPECT_LE(table[i].first, table[i].last) << i;
    if (i > 0) {
      EXPECT_LT(table[i - 1].last, table[i].first) << i;
    }
  }
}

TEST(WidthTables, CombiningRanges) {
  ASSERT_EQ(combiningTableSize, 142);
  EXPECT_EQ(combiningTable[0].first, 0x0300u);
  EXPECT_EQ(combiningTable[0].last, 0x036Fu);
  EXPECT_EQ(combiningTable[1].first, 0x0483u);
  EXPECT_EQ(combiningTable[1].last, 0x0486u);
  EXPECT_EQ(combiningTable[139].first, 0xE0001u);
  EXPECT_EQ(combiningTable[139].last, 0xE0001u);
  EXPECT_EQ(combiningTable[140].first, 0xE0020u);
  EXPECT_EQ(combiningTable[140].last, 0xE007Fu);
  EXPECT_EQ(combiningTable[141].first, 0xE0100u);
  EXPECT_EQ(combiningTable[141].last, 0xE01EFu);
  expectSortedAndDisjoint(combiningTable, combiningTableSize);
}

TEST(WidthTables, AmbiguousRanges) {
  ASSERT_EQ(ambiguousTableSize, 156);
  const widthRange first[] = {{0xA1, 0xA1}, {0xA4, 0xA4}, {0xA7, 0xA8}, {0xAA, 0xAA}, {0xAE, 0xAE}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ambiguousTable[i].first, first[i].first) << i;
    EXPECT_EQ(ambiguousTable[i].last, first[i].last) << i;
  }
  EXPECT_EQ(ambiguousTable[153].first, 0xFFFDu);
  EXPECT_EQ(ambiguousTable[153].last, 0xFFFDu);
  EXPECT_EQ(ambiguousTable[154].first, 0xF0000u);
  EXPECT_EQ(ambiguousTable[154].last, 0xFFFFDu);
  EXPECT_EQ(ambiguousTable[155].first, 0x100000u);
  EXPECT_EQ(ambiguousTable[155].last, 0x10FFFDu);
  expectSortedAndDisjoint(ambiguousTable, ambiguousTableSize);
}

}  // namespace
