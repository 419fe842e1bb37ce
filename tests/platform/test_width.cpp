// Display width: the per-unit widths, the East Asian variant, the width of a
// UTF-8 text with its byte-length fallback, and the shape of the two range
// tables the widths search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

// True when u lies in one of the ranges, by a plain scan of the table.
bool listed(const widthRange* table, int count, uint32_t u) {
  for (int i = 0; i < count; ++i)
    if (u >= table[i].first && u <= table[i].last) return true;
  return false;
}

// The binary searches against a plain scan of their tables, for every unit
// the search is asked about: zero width exactly for the combining ranges,
// two columns in the East Asian variant for the ambiguous ones.
TEST(Wcwidth, SearchesFindExactlyTheListedUnits) {
  for (uint32_t u = 0x300; u <= 0xFFFF; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    ASSERT_EQ(wcwidth(unit) == 0, listed(combiningTable, combiningTableSize, u)) << std::hex << u;
  }
  for (uint32_t u = 0xA1; u <= 0xFFFF; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    const int expected = listed(ambiguousTable, ambiguousTableSize, u) ? 2 : wcwidth(unit);
    ASSERT_EQ(wcwidthCjk(unit), expected) << std::hex << u;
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

// n copies of s.
std::string repeated(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(DisplayWidth, ColumnsOrBytes) {
  struct Case {
    std::string text;
    int width;
  };
  const Case cases[] = {
      {"", 0},
      {"c:/dir", 6},
      {"\xE4\xB8\xAD\xE6\x96\x87", 4},  // 6 bytes, two wide columns each
      {"d\xC3\xA9j\xC3\xA0", 4},
      {"a\tb", 3},            // a control character: the byte length
      {"\xE4\xB8\xAD\t", 4},  //
      {"a\xFF", 2},           // malformed: U+FFFD is one column
      {repeated("\xE4\xB8\xAD", 600), 1200},
      // the units with their NUL fill the buffer exactly: measured
      {repeated("\xC3\xA9", DD_MAXPATH - 1), DD_MAXPATH - 1},
      // more units than the buffer holds: the byte length
      {repeated("\xC3\xA9", DD_MAXPATH), 2 * DD_MAXPATH},
  };
  for (const Case& c : cases) EXPECT_EQ(displayWidth(c.text.c_str()), c.width) << c.text.substr(0, 16);
}

// The size of each table, the ranges at its ends, and that its ranges are
// well formed, sorted and not overlapping.
TEST(WidthTables, SizesEndsAndOrder) {
  struct Known {
    int index;
    widthRange range;
  };
  struct Table {
    const char* name;
    const widthRange* ranges;
    int size;
    int expectedSize;
    std::vector<Known> known;
  };
  const Table tables[] = {
      {"combining",
       combiningTable,
       combiningTableSize,
       142,
       {{0, {0x0300, 0x036F}},
        {1, {0x0483, 0x0486}},
        {139, {0xE0001, 0xE0001}},
        {140, {0xE0020, 0xE007F}},
        {141, {0xE0100, 0xE01EF}}}},
      {"ambiguous",
       ambiguousTable,
       ambiguousTableSize,
       156,
       {{0, {0xA1, 0xA1}},
        {1, {0xA4, 0xA4}},
        {2, {0xA7, 0xA8}},
        {3, {0xAA, 0xAA}},
        {4, {0xAE, 0xAE}},
        {153, {0xFFFD, 0xFFFD}},
        {154, {0xF0000, 0xFFFFD}},
        {155, {0x100000, 0x10FFFD}}}},
  };
  for (const Table& t : tables) {
    ASSERT_EQ(t.size, t.expectedSize) << t.name;
    for (const Known& k : t.known) {
      EXPECT_EQ(t.ranges[k.index].first, k.range.first) << t.name << " " << k.index;
      EXPECT_EQ(t.ranges[k.index].last, k.range.last) << t.name << " " << k.index;
    }
    for (int i = 0; i < t.size; ++i) {
      EXPECT_LE(t.ranges[i].first, t.ranges[i].last) << t.name << " " << i;
      if (i > 0) {
        EXPECT_LT(t.ranges[i - 1].last, t.ranges[i].first) << t.name << " " << i;
      }
    }
  }
}

}  // namespace
