/*
 * Checks the status record against 74 bytes put together by hand, first written and then read. The
 * hand-made bytes catch a mistake that ToBytes and FromBytes share, which a round trip alone would
 * miss.
 */
#include "exchange/status_table.h"

#include <gtest/gtest.h>

#include "test_support/test_records.h"

namespace exchange {
namespace {

TEST(StatusRecordTest, LayoutByteForByte) {
  // The filler is left empty here, and ToBytes must still give three blanks.
  StatusRecord status;
  status.node_id = "767844";
  status.bbs_name = "Tolm BBS";
  status.door_version = {1, 5, 0};
  status.ibbs_version = {3, 0, 0};
  status.last_date = "03-05-2004";
  status.last_time = "14:05:09";
  const std::string expected =
      std::string("767844")                // node_id, 6
      + "Tolm BBS" + std::string(27, ' ')  // bbs_name, 35
      + test_support::Int16Bytes(1) + test_support::Int16Bytes(5) +
      test_support::Int16Bytes(0)  // door_version
      + test_support::Int16Bytes(3) + test_support::Int16Bytes(0) +
      test_support::Int16Bytes(0)  // ibbs_version
      + "03-05-2004"               // last_date
      + "14:05:09"                 // last_time
      + "   ";                     // filler
  // Guards the hand-made bytes themselves: 6 + 35 + 6 + 6 + 10 + 8 + 3 = 74.
  ASSERT_EQ(expected.size(), kStatusRecordLength);
  EXPECT_EQ(status.ToBytes(), expected);
  StatusRecord back = StatusRecord::FromBytes(expected);
  EXPECT_EQ(back.door_version[1], 5);
  EXPECT_EQ(back.last_time, "14:05:09");
  // Covers the fields not compared one by one above.
  EXPECT_EQ(back.ToBytes(), expected);
}

}  // namespace
}  // namespace exchange
