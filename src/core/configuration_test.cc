/*
 * Pins the byte layout of the configuration record and the node record, and checks how
 * configuration files shorter or longer than 516 bytes are treated. The layout tests set members,
 * build the bytes and compare them at literal offsets, so a changed offset constant shows up even
 * though reading and writing share it. The file tests first put their bytes into a test platform.
 */
#include "core/configuration.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "test_support/test_platform.h"

namespace core {
namespace {

TEST(ConfigurationTest, RoundTripKeepsEveryByte) {
  std::string bytes(kConfigurationLength, '\0');
  // Steps of 7 modulo 256 repeat only after 256 bytes, so neighbouring bytes differ and a shifted
  // or dropped field breaks the comparison.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7 + 1);
  EXPECT_EQ(Configuration::FromBytes(bytes).ToBytes(), bytes);
}

TEST(ConfigurationTest, FieldOffsets) {
  Configuration config;
  config.network_address = "1:234/56";
  config.bbs_name = "My BBS";
  config.node_id = "821151";
  config.coordinator_flag = 5;
  config.reserved = 9;
  config.multi_coord_flag = 5;
  config.own_net = 234;
  std::string bytes = config.ToBytes();
  ASSERT_EQ(bytes.size(), 516u);
  EXPECT_EQ(bytes.substr(0, 35), Fixed("1:234/56", 35));
  // The route was not set: an empty text is stored as 35 blanks, not as NULs.
  EXPECT_EQ(bytes.substr(35, 35), std::string(35, ' '));
  EXPECT_EQ(bytes[431], 9);
  EXPECT_EQ(bytes[433], 5);
  // 234 is 0x00EA, stored low byte first; the explicit length 2 keeps the NUL in the expected
  // string.
  EXPECT_EQ(bytes.substr(436, 2), std::string("\xEA\x00", 2));
  EXPECT_EQ(bytes.substr(475, 34), Fixed("My BBS", 34));
  EXPECT_EQ(bytes[509], 5);
  EXPECT_EQ(bytes.substr(510, 6), "821151");
}

TEST(ConfigurationTest, OldShortFileReadsNulTail) {
  test_support::TestPlatform host;
  // 510 bytes end right before node_id at offset 510, while multi_coord_flag at 509 is the last
  // byte present.
  host.files.Put("TLM-IBBS.CFG", std::string(510, 'A'));
  Configuration config = ReadConfiguration(host.files);
  EXPECT_EQ(config.node_id, std::string(6, '\0'));
  EXPECT_EQ(config.multi_coord_flag, 'A');
}

TEST(ConfigurationTest, WorkingValues) {
  Configuration config;
  // 1 is nonzero but not kFlagOn, so the mode must stay off.
  config.coordinator_flag = 1;
  config.route_to_address = "1:1/1   ";
  config.logs_path = "C:\\LOGS  ";
  EXPECT_FALSE(DeriveWorkingValues(config).coordinator_mode);
  config.coordinator_flag = 5;
  WorkingValues values = DeriveWorkingValues(config);
  EXPECT_TRUE(values.coordinator_mode);
  EXPECT_EQ(values.route_to_address, "1:1/1");
  EXPECT_EQ(values.logs_directory, "C:\\LOGS");
}

TEST(ConfigurationTest, WriteKeepsBytesBeyondTheRecord) {
  test_support::TestPlatform host;
  // Four bytes longer than the record; those four must survive the write.
  host.files.Put("TLM-IBBS.CFG", std::string(520, 'x'));
  WriteConfiguration(host.files, Configuration{});
  std::string bytes = host.files.Get("TLM-IBBS.CFG");
  ASSERT_EQ(bytes.size(), 520u);
  EXPECT_EQ(bytes.substr(516), "xxxx");
  EXPECT_EQ(bytes.substr(0, 35), std::string(35, ' '));
}

}  // namespace
}  // namespace core

#include "core/node_record.h"

namespace core {
namespace {

TEST(NodeRecordTest, Layout) {
  NodeRecord node;
  node.zone = 1;
  node.net = -2;
  node.node = 300;
  node.bbs_name = "Far Away BBS";
  node.node_id = "821151";
  std::string bytes = node.ToBytes();
  // 300 is 0x012C, stored as 2C 01, and -2 is stored as FE FF. With 35 name bytes and 6 ID bytes
  // the record has 47.
  EXPECT_EQ(bytes, std::string("\x01\x00\xFE\xFF\x2C\x01", 6) +
                       Fixed("Far Away BBS", 35) + "821151");
  NodeRecord back = NodeRecord::FromBytes(bytes);
  EXPECT_EQ(back.net, -2);
  EXPECT_EQ(back.bbs_name, Fixed("Far Away BBS", 35));
}

}  // namespace
}  // namespace core
