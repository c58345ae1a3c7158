/*
 * Checks fixed text fields, little-endian integers and short records against literal bytes.
 */
#include "core/fields.h"

#include <gtest/gtest.h>

namespace core {
namespace {

TEST(FixedFieldTest, PadsAndCuts) {
  std::string record(10, '\0');
  SetField(record, 2, 6, "abc");
  // The explicit length keeps the NULs in the literal; the two bytes on either side of the field
  // must stay untouched.
  EXPECT_EQ(record, std::string("\0\0abc   \0\0", 10));
  SetField(record, 2, 6, "abcdefgh");
  EXPECT_EQ(GetField(record, 2, 6), "abcdef");
  EXPECT_EQ(record.size(), 10u);
}

TEST(FixedFieldTest, LittleEndianIntegers) {
  std::string record(6, '\0');
  PutInt16(record, 0, -2);
  PutInt32(record, 2, 0x01020304);
  EXPECT_EQ(record, std::string("\xFE\xFF\x04\x03\x02\x01", 6));
  EXPECT_EQ(GetInt16(record, 0), -2);
  EXPECT_EQ(GetInt32(record, 2), 0x01020304);
}

TEST(FixedFieldTest, ShortRecordsReadAsNuls) {
  EXPECT_EQ(Padded("ab", 4), std::string("ab\0\0", 4));
  EXPECT_EQ(Padded("abcdef", 4), "abcd");
  // Record 3 starts at byte 4 of 5, so one byte is left; record 4 would start at 6, past the end.
  EXPECT_EQ(RecordIn("aabbc", 3, 2), "c");
  EXPECT_EQ(RecordIn("aabbc", 4, 2), "");
}

}  // namespace
}  // namespace core
