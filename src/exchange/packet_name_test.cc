/*
 * Checks packet names in both directions, made from a Node ID and sequence and read back from a
 * listing. The cases also settle which IDs are refused and how letter case is treated by each flow
 * that receives names.
 */
#include "exchange/packet_name.h"

#include <gtest/gtest.h>

#include <string>

#include "core/failure.h"

namespace exchange {
namespace {

TEST(PacketNameTest, MadeWithAZeroFilledNodeIdAndReadBack) {
  EXPECT_EQ(PacketName("767844", "007"), "TM767844.007");
  // The blank is trimmed before filling, so five digits gain one zero.
  EXPECT_EQ(PacketName("12345 ", SequenceText(12)), "TM012345.012");
  EXPECT_EQ(PacketName(" 42   ", SequenceText(999)), "TM000042.999");
  EXPECT_EQ(SequenceText(1000), "1000");

  const PacketNameParts parts = ParsePacketName("TM012345.012");
  EXPECT_EQ(parts.prefix, "TM");
  EXPECT_EQ(parts.node_id, "012345");
  EXPECT_EQ(parts.sequence, "012");
  EXPECT_EQ(parts.owner(), PacketPrefix("12345"));
  // A short name yields what is there, without failing.
  EXPECT_EQ(ParsePacketName("TM01").owner(), "TM01");
  EXPECT_EQ(ParsePacketName("TM012345").sequence, "");
}

TEST(PacketNameTest, OnlyADerivableNodeIdNamesAPacket) {
  for (const char* id : {"821151", "-47133", "99999 ", " 42   ", "0"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(NamesAPacket(id));
  }
  // The minus sign takes one of the six places, so no zero is added.
  EXPECT_EQ(PacketName("-47133", "001"), "TM-47133.001");
  // Blanks are accepted only around the digits and a minus sign only once, in front; path
  // characters and dots are refused because they would change which file is named.
  const std::string refused[] = {std::string(6, '\0'),
                                 "      ",
                                 "",
                                 "12\\456",
                                 "12/456",
                                 "1 2345",
                                 "--1234",
                                 "1-2345",
                                 "-",
                                 "\x01\x7f\xff"
                                 "12",
                                 "1234.5",
                                 "TM..\\X"};
  for (const std::string& id : refused) {
    SCOPED_TRACE(ShownNodeId(id));
    EXPECT_FALSE(NamesAPacket(id));
    EXPECT_THROW(PacketName(id, "001"), core::Failure);
  }
  // The length 5 is given because the NUL would otherwise end the string after "1".
  EXPECT_EQ(ShownNodeId(std::string("1\0\\\"\x1b", 5)),
            "\"1\\x00\\x5C\\x22\\x1B\"");
}

// The three letter-case rules side by side, for node 012345.
TEST(PacketNameTest, EachInboundFlowKeepsItsLetterCaseRule) {
  // The lower-case row separates the rules: it is listed as a packet, not taken by the node, and
  // upper-cased for the co-ordinator. The "Tm" row also shows trailing blanks being dropped.
  struct Case {
    const char* listed;
    bool listed_as_packet;
    bool for_node;
    const char* coordinator_name;
  } cases[] = {
      {"TM012345.001", true, true, "TM012345.001"},
      {"tm012345.001", true, false, "TM012345.001"},
      {"Tm012345.001  ", true, false, "TM012345.001"},
      {"TX012345.001", false, false, "TX012345.001"},
      {"T", false, false, "T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    EXPECT_EQ(ListsPacket(c.listed), c.listed_as_packet);
    EXPECT_EQ(IsPacketFor(c.listed, "12345"), c.for_node);
    EXPECT_EQ(CoordinatorName(c.listed), c.coordinator_name);
  }
}

}  // namespace
}  // namespace exchange
