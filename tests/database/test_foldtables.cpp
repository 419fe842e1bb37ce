// Tests of the diacritic folding tables: how many entries each table changes,
// the invariants every table keeps, and the entries that are easy to get wrong.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <cstdint>
#include <cwctype>
#include <string>

#include "database/foldtables.h"
#include "support/testing.h"

namespace {

// The identity row can leave its charset null because the test calls decodeByte() only for a byte
// whose entry differs from itself, and that row expects no such byte.
struct ByteTable {
  const char* name;
  const unsigned char* table;
  const char* charset;  // iconv's name of the table's character set
  // Counts the bytes from 128 to 255 whose entry is not their own value. An edit that adds or
  // removes a fold must change this number too.
  int changed;
};

const ByteTable kByteTables[] = {
    {"identity", foldTableIdentity, nullptr, 0}, {"437", foldTable437, "IBM437", 32},
    {"850", foldTable850, "IBM850", 56},         {"852", foldTable852, "IBM852", 76},
    {"1250", foldTable1250, "CP1250", 76},       {"1252", foldTable1252, "CP1252", 60},
    {"8591", foldTable8591, "ISO-8859-1", 56},   {"8592", foldTable8592, "ISO-8859-2", 76},
};

// The Unicode code point that byte b stands for in a character set, or 0 when it has none.
uint32_t decodeByte(const char* charset, unsigned char b) {
  // Naming the byte order in "UTF-32LE" keeps iconv from writing a byte-order mark first, which
  // would use up the four bytes meant for the character.
  iconv_t cd = iconv_open("UTF-32LE", charset);
  // An unknown character set also gives 0, so it shows up in the test as a folding byte that is
  // undefined.
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(b)};
  unsigned char out[4] = {0, 0, 0, 0};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = 4;
  const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || outLeft != 0) return 0;
  // The last byte is widened before the shift because a value of 128 or more moved up by 24 does
  // not fit a signed int. Byte 155 of code page 437 arrives as A2 00 00 00 and gives 0xA2.
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
}

// -1 for a capital, 1 for a small letter, 0 otherwise (needs a UTF-8 locale for code points).
int letterCase(uint32_t u) {
  // Three distinct results let a single equality compare a letter with its fold: É and 'E' both
  // give -1, ç and 'c' both give 1.
  if (std::iswupper(static_cast<wint_t>(u))) return -1;
  if (std::iswlower(static_cast<wint_t>(u))) return 1;
  return 0;
}

// The letter case of code points needs a UTF-8 locale.
class FoldTables : public ::testing::Test {
 protected:
  // A fatal failure in SetUp() keeps googletest from running the test body, so letterCase() is not
  // used there under a locale that lacks these letters.
  void SetUp() override { ASSERT_TRUE(locale_.ok()); }

 private:
  vok::testing::LocaleScope locale_{"C.UTF-8"};
};

TEST_F(FoldTables, ByteTablesChangeTheirCountAndKeepTheInvariants) {
  for (const ByteTable& t : kByteTables) {
    SCOPED_TRACE(t.name);
    int changed = 0;
    for (int b = 0; b < 256; ++b) {
      const unsigned entry = t.table[b];
      if (b < 128) {
        EXPECT_EQ(entry, static_cast<unsigned>(b)) << "ASCII byte " << b << " folds";
        continue;
      }
      // An entry equal to its index means the byte stays as it is; it is neither counted nor
      // decoded.
      if (entry == static_cast<unsigned>(b)) continue;
      ++changed;
      // A fatal check, so the first bad entry ends the whole test and the tables after it are not
      // looked at.
      ASSERT_TRUE(std::isalpha(entry) && entry < 128) << "byte " << b << " folds to " << entry;
      const uint32_t u = decodeByte(t.charset, static_cast<unsigned char>(b));
      ASSERT_NE(u, 0u) << "byte " << b << " is undefined but folds";
      if (letterCase(u) == 0) {  // only one symbol folds: the cent sign of code page 437
        EXPECT_EQ(u, 0xA2u) << "byte " << b << " is no letter but folds";
        continue;
      }
      // For byte 201 of code page 1252, decodeByte() gives U+00C9, a capital, and the entry 'E' is
      // a capital as well.
      EXPECT_EQ(letterCase(u), letterCase(entry))
          << "byte " << b << " (U+" << std::hex << u << ") changes case";
    }
    EXPECT_EQ(changed, t.changed);
  }
}

TEST_F(FoldTables, WideTablesChangeTheirCountAndKeepTheInvariants) {
  int changed = 0;
  for (int u = 0; u < kWideFoldSize; ++u) {
    EXPECT_EQ(wideFoldIdentity[u], u);
    const unsigned entry = wideFoldTable[u];
    // Each result is itself a valid index, so folding a unit that was already folded stays inside
    // the table.
    EXPECT_LT(entry, static_cast<unsigned>(kWideFoldSize));
    if (u < 128) {
      EXPECT_EQ(entry, static_cast<unsigned>(u)) << "ASCII unit " << u << " folds";
      continue;
    }
    if (entry == static_cast<unsigned>(u)) continue;
    // Counted before the two exceptions below leave the loop body, so U+01BB and U+024A are part
    // of the 324.
    ++changed;
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << u);
    // Has to come before the letter check, which the digit '2' would fail.
    if (u == 0x01BB) {  // the letter drawn from a digit
      EXPECT_EQ(entry, static_cast<unsigned>('2'));
      continue;
    }
    ASSERT_TRUE(std::isalpha(entry) && entry < 128) << "folds to " << entry;
    // Has to come before the case comparison, since a capital (-1) against 'q' (1) would fail it.
    if (u == 0x024A) {  // the one capital that folds to a small letter
      EXPECT_EQ(entry, static_cast<unsigned>('q'));
      continue;
    }
    EXPECT_EQ(letterCase(static_cast<uint32_t>(u)), letterCase(entry)) << "changes case";
  }
  EXPECT_EQ(changed, 324);
}

// Entries that depart from the decomposition rule, and letters that must stay.
TEST(FoldTableEntries, SpotChecks) {
  // A row whose entry equals its index states that the character must not fold: 223 with 223 keeps
  // ß, while 201 with 'E' folds É. The first field serves just as the failure message.
  const struct {
    const char* table;
    const unsigned char* bytes;
    unsigned index;
    unsigned entry;
  } byteCases[] = {
      {"1252 É", foldTable1252, 201, 'E'},         {"1252 ç", foldTable1252, 231, 'c'},
      {"1252 ÿ", foldTable1252, 255, 'y'},         {"1252 Š", foldTable1252, 138, 'S'},
      {"1252 ß", foldTable1252, 223, 223},         {"1252 æ", foldTable1252, 230, 230},
      {"1252 œ", foldTable1252, 156, 156},         {"1252 ð", foldTable1252, 240, 240},
      {"1252 þ", foldTable1252, 254, 254},         {"1252 Ÿ", foldTable1252, 159, 159},
      {"1252 Ð", foldTable1252, 208, 'D'},         {"1252 Ø", foldTable1252, 216, 'O'},
      {"1252 ø", foldTable1252, 248, 'o'},         {"1252 ƒ", foldTable1252, 131, 131},
      {"1252 undefined", foldTable1252, 129, 129}, {"437 ¢", foldTable437, 155, 'c'},
      {"437 Ö", foldTable437, 153, 'O'},           {"850 Ö", foldTable850, 153, 'O'},
      {"850 ø", foldTable850, 155, 'o'},           {"850 Ø", foldTable850, 157, 'O'},
      {"850 ı", foldTable850, 213, 'i'},           {"850 Ð", foldTable850, 209, 209},
      {"852 đ", foldTable852, 208, 'd'},           {"852 Đ", foldTable852, 209, 'D'},
      {"852 Ţ", foldTable852, 221, 221},           {"852 ţ", foldTable852, 238, 238},
      {"852 ł", foldTable852, 136, 136},           {"1250 Đ", foldTable1250, 208, 'D'},
      {"1250 đ", foldTable1250, 240, 'd'},         {"1250 Ţ", foldTable1250, 222, 222},
      {"1250 ţ", foldTable1250, 254, 254},         {"1250 Ł", foldTable1250, 163, 163},
      {"8591 Ð", foldTable8591, 208, 'D'},         {"8591 Ø", foldTable8591, 216, 'O'},
      {"8591 ø", foldTable8591, 248, 'o'},         {"8591 ð", foldTable8591, 240, 240},
      {"8592 Đ", foldTable8592, 208, 'D'},         {"8592 đ", foldTable8592, 240, 'd'},
      {"8592 Ţ", foldTable8592, 222, 222},         {"8592 ţ", foldTable8592, 254, 254},
  };
  for (const auto& c : byteCases) EXPECT_EQ(c.bytes[c.index], c.entry) << c.table;

  // Units are given in hexadecimal; a row such as 0x0197 with 0x0197 pins a letter that stays
  // unfolded.
  const struct {
    unsigned unit;
    unsigned entry;
  } wideCases[] = {
      {0x00E7, 'c'},    {0x00C7, 'C'},    {0x0142, 'l'},    {0x0141, 'L'},    {0x0197, 0x0197},
      {0x00C6, 0x00C6}, {0x00E6, 0x00E6}, {0x00DF, 0x00DF}, {0x00DE, 0x00DE}, {0x00FE, 0x00FE},
      {0x00F0, 0x00F0}, {0x00D0, 'D'},    {0x0138, 0x0138}, {0x017F, 0x017F}, {0x019A, 0x019A},
      {0x023D, 'L'},    {0x01E2, 0x01E2}, {0x01EF, 0x01EF}, {0x01FD, 0x01FD}, {0x01C4, 0x01C4},
      {0x01CC, 0x01CC}, {0x01F1, 0x01F1}, {0x01F3, 0x01F3}, {0x01FE, 'O'},    {0x01FF, 'o'},
      {0x0162, 'T'},    {0x0163, 't'},    {0x0178, 'Y'},    {0x0192, 'f'},    {0x01BB, '2'},
      {0x024A, 'q'},    {0x01D6, 'u'},    {0x024F, 'y'},
  };
  for (const auto& c : wideCases) EXPECT_EQ(wideFoldTable[c.unit], c.entry) << std::hex << c.unit;
}

}  // namespace
