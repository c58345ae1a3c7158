/*
 * Checks the text helpers row by row against fixed results: scanning, rounding into 16 bits,
 * number printing, trimming and cutting. The edge values matter most here, since they fix where a
 * scan stops and where a helper throws Failure instead of giving a result.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include "core/failure.h"

namespace core {
namespace {

TEST(TextNumberTest, ScanRules) {
  struct Row {
    std::string text;
    double value;
  } rows[] = {
      {"", 0},       {"abc", 0},     {"  -3", -3},     {"1 2", 12},
      {"12abc", 12}, {"1.5", 1.5},   {"2E2", 200},     {"2d2", 200},
      {"2:34", 2},   {"+7", 7},      {"\t\r\n5", 5},   {".5", 0.5},
      {".", 0},      {"-", 0},       {"3E", 3},        {"1e-1", 0.1},
      {"- 4", -4},   {"1.2.3", 1.2}, {"65535", 65535}, {"1 .5", 1.5},
  };
  for (const Row& row : rows) {
    // Names the row's text in a failure message, as all rows share one expectation.
    SCOPED_TRACE(row.text);
    EXPECT_DOUBLE_EQ(TextNumber(row.text), row.value);
  }
}

TEST(TextNumberTest, SixteenBitFieldsRoundHalvesToEven) {
  struct Row {
    double value;
    int16_t stored;
  } rows[] = {{1.5, 2},   {2.5, 2}, {-1.5, -2},     {10.5, 10},
              {11.5, 12}, {0.4, 0}, {32767, 32767}, {-32768, -32768}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(ToInt16(row.value), row.stored);
  }
  // One past the top of the range throws; 65535 is not wrapped to -1.
  EXPECT_THROW(ToInt16(32768), Failure);
  EXPECT_THROW(ToInt16(65535), Failure);
  EXPECT_THROW(ToInt16(-32769), Failure);
}

TEST(NumberTextTest, BlankOrMinusInFront) {
  EXPECT_EQ(NumberText(int64_t{5}), " 5");
  EXPECT_EQ(NumberText(int64_t{-7}), "-7");
  EXPECT_EQ(NumberText(int64_t{0}), " 0");
  EXPECT_EQ(NumberText(3.0), " 3");
  EXPECT_EQ(NumberText(1.5), " 1.5");
}

TEST(TextTest, TrimOnlyBlanks) {
  EXPECT_EQ(TrimRight("ab  "), "ab");
  // The length 4 is given because a plain literal would end at its first NUL.
  EXPECT_EQ(TrimRight(std::string("ab\0\0", 4)), std::string("ab\0\0", 4));
  EXPECT_EQ(TrimLeft("  a b "), "a b ");
  EXPECT_EQ(TrimRight("a\t"), "a\t");
  EXPECT_EQ(Upper("my bbs-1\xE4"), "MY BBS-1\xE4");
}

TEST(TextTest, Substring) {
  // Position 4 is just past the three bytes: empty, not a failure.
  EXPECT_EQ(Substring("abc", 4, 2), "");
  EXPECT_EQ(Substring("abc", 2, 5), "bc");
  EXPECT_EQ(Substring("abc", 2), "bc");
  EXPECT_THROW(Substring("abc", 0, 1), Failure);
  EXPECT_THROW(Substring("abc", 1, -1), Failure);
}

}  // namespace
}  // namespace core
