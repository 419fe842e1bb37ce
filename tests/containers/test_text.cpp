// Tests of the text helpers: equality, the searches of a nameset and their
// cached result, concatenation, the numbered repeat buffers and number texts.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "containers/text.h"

namespace {

// The ints that an intset holds, in order.
std::vector<int> intsOf(intset set) {
  std::vector<int> result;
  for (unsigned i = 0; i < intsetCount(set); ++i) result.push_back(intsetAt(i, set));
  return result;
}

TEST(TextSame, ComparesBytesAndNeverMatchesNull) {
  struct Case {
    const char* a;
    const char* b;
    int same;
  };
  const Case cases[] = {
      {"abc", "abc", 1}, {"", "", 1},           {"abc", "abd", 0}, {"abc", "ab", 0},
      {"A", "a", 0},     {nullptr, nullptr, 0}, {"", nullptr, 0},  {nullptr, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a ? c.a : "NULL") + " / " + (c.b ? c.b : "NULL"));
    EXPECT_EQ(textSame(c.a, c.b), c.same);
  }
}

// A list with t in slots 2 and 5 and an empty slot between.
class Search : public testing::Test {
 protected:
  void SetUp() override {
    set = namesetNew();
    for (const char* t : {"p", "q", "t", static_cast<const char*>(nullptr), "r", "t"}) {
      addToNamesetArray(textNew(t), set);
    }
  }
  void TearDown() override { namesetRelease(set, 1); }
  nameset set = nullptr;
};

TEST_F(Search, FindsFirstAllAndHowMany) {
  struct Case {
    const char* t;
    int first;
    int count;
    std::vector<int> all;
  };
  const Case cases[] = {
      {"t", 2, 2, {2, 5}}, {"p", 0, 1, {0}}, {"r", 4, 1, {4}},
      {"x", -1, 0, {}},    {"", -1, 0, {}},  {nullptr, -1, 0, {}},  // an empty slot never matches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t ? c.t : "NULL");
    EXPECT_EQ(textIndexIn(c.t, set), c.first);
    EXPECT_EQ(textCountIn(c.t, set), c.count);
    EXPECT_EQ(intsOf(textIndicesIn(c.t, set)), c.all);
  }
}

TEST_F(Search, NextCallReplacesTheIndexResult) {
  intset first = textIndicesIn("t", set);
  ASSERT_EQ(intsetCount(first), 2u);
  intset second = textIndicesIn("x", set);
  EXPECT_EQ(second, first);
  EXPECT_EQ(intsetCount(first), 0u);
  EXPECT_EQ(intsetArrayOf(first), nullptr);
}

TEST(SearchWithoutList, NullAndEmptyListsFindNothing) {
  nameset empty = namesetNew();
  for (nameset s : {static_cast<nameset>(nullptr), empty}) {
    SCOPED_TRACE(s ? "empty" : "NULL");
    EXPECT_EQ(textIndexIn("a", s), -1);
    EXPECT_EQ(textCountIn("a", s), 0);
    intset all = textIndicesIn("a", s);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(intsetCount(all), 0u);
  }
  namesetRelease(empty, 1);
}

TEST(Concat, JoinsThePiecesIntoANewText) {
  struct Case {
    text joined;
    const char* expected;
  };
  const Case cases[] = {
      {concat("ab", "cd"), "abcd"},
      {concat("", ""), ""},
      {concat3("/home", "/", "user"), "/home/user"},
      {concat4("a", "", "c", "d"), "acd"},
      // an absent piece adds nothing instead of crashing
      {concat(nullptr, "x"), "x"},
      {concat3("a", nullptr, "c"), "ac"},
      {concat4(nullptr, nullptr, nullptr, nullptr), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ASSERT_NE(c.joined, nullptr);
    EXPECT_STREQ(c.joined, c.expected);
    free(c.joined);
  }
}

TEST(Repeat, RepeatsThePiece) {
  // each case is checked at once: they all share slot 0
  auto check = [](const char* what, text result, const std::string& expected) {
    SCOPED_TRACE(what);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(result), expected);
  };
  check("ab three times", repeatText("ab", 3), "ababab");
  check("no repetition", repeatText("ab", 0), "");
  check("no blanks", blanks(0), "");
  check("five blanks", blanks(5), "     ");
  check("two levels", indentText(2), "      ");
  check("level zero", indentText(0), "");
  check("empty piece", repeatText("", 4), "");
  check("a long run after a short one", repeatText("xyz", 1000), [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "xyz";
    return s;
  }());
  check("shrinking again", repeatText("-", 2), "--");
  // nonsense arguments give the empty text rather than a crash
  check("negative count", repeatText("ab", -3), "");
  check("negative level", indentText(-2), "");
  check("absent piece", repeatText(nullptr, 3), "");
  check("negative slot", repeatTextSlot("a", 2, -1), "aa");
}

TEST(Repeat, SlotsKeepTheirOwnBuffers) {
  text two = blanksSlot(4, 2);
  text zero = blanksSlot(1, 0);
  EXPECT_NE(two, zero);
  EXPECT_STREQ(two, "    ");
  text far = indentSlot(1, 9);  // a slot far beyond the used ones
  EXPECT_STREQ(far, "   ");
  EXPECT_STREQ(two, "    ");
  EXPECT_STREQ(zero, " ");
  text grown = blanksSlot(10, 2);
  EXPECT_STREQ(grown, "          ");
  EXPECT_STREQ(zero, " ");
  EXPECT_STREQ(repeatTextSlot("ab", 2, 9), "abab");
}

// A piece taken from the same slot's buffer was read after that buffer had
// been resized (and perhaps moved) for the result.
TEST(Repeat, PieceFromTheSameSlotsBuffer) {
  text ab = repeatText("ab", 1);
  EXPECT_STREQ(repeatText(ab, 3), "ababab");
  text yz = repeatTextSlot("xyz", 1, 4) + 1;  // the piece is the tail of the buffer
  EXPECT_STREQ(repeatTextSlot(yz, 4, 4), "yzyzyzyz");
}

TEST(Repeat, OversizedResultIsFatal) {
  const std::string message =
      "^\aVok: error in 'repeatTextSlot\\(piece, count, slot\\)', no space left for allocation\nVok: "
      "Insufficient memory\n$";
  EXPECT_EXIT(repeatText("ab", INT_MAX), testing::ExitedWithCode(1), message);
  EXPECT_EXIT(indentText(INT_MAX / 2), testing::ExitedWithCode(1), message);
}

TEST(NumberText, FormatsIntsAndReals) {
  struct Case {
    text made;
    const char* expected;
  };
  const Case cases[] = {
      {intText(-5), "-5"},          {intText(0), "0"},         {intText(INT_MIN), "-2147483648"},
      {realText(0.5), "0.5"},       {realText(1e20), "1e+20"}, {realText(-0.25), "-0.25"},
      {realText(100000), "100000"}, {realText(1e-5), "1e-05"}, {realText(1.0 / 3), "0.333333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_STREQ(c.made, c.expected);
    free(c.made);
  }
}

}  // namespace
