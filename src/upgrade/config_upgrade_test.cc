#include "upgrade/config_upgrade.h"

#include <gtest/gtest.h>

#include "core/fields.h"
#include "core/text.h"
#include "test_support/test_platform.h"

namespace upgrade {
namespace {

constexpr char kName[] = "TLM-IBBS.CFG";

// An old 510-byte configuration with every field set. The address numbers
// deliberately disagree with the address: they are copied, not derived.
std::string OldConfiguration() {
  std::string record(kOldConfigurationLength, '\0');
  core::SetField(record, 0, 35, "1:234/56");
  core::SetField(record, 35, 35, "1:234/1");
  core::SetField(record, 70, 60, "C:\\TOLM");
  core::SetField(record, 130, 60, "C:\\TOLM\\IBBS");
  core::SetField(record, 190, 60, "C:\\TOLM\\DATA");
  core::SetField(record, 250, 60, "C:\\MAIL\\NET");
  core::SetField(record, 310, 60, "C:\\MAIL\\IN");
  core::SetField(record, 370, 60, "C:\\LOGS");
  record[430] = 5;  // attach_flag
  record[431] = 9;  // reserved
  record[432] = 0;  // direct_flag
  record[433] = 5;  // coordinator_flag
  core::PutInt16(record, 434, 7);
  core::PutInt16(record, 436, -1);
  core::PutInt16(record, 438, 300);
  core::SetField(record, 440, 35, "Sysop Name");
  core::SetField(record, 475, 35, "A BBS name of exactly 35 bytes, ok!");
  return record;
}

void Convert(test_support::TestPlatform& host, Progress& progress) {
  UpgradeConfiguration(host.files, host.console, progress);
}

TEST(ConfigUpgradeTest, RecordBytes) {
  const std::string old = OldConfiguration();
  std::string expected;
  expected += core::Fixed("1:234/56", 35);        // 0: network_address
  expected += core::Fixed("1:234/1", 35);         // 35: route_to_address
  expected += core::Fixed("C:\\TOLM", 60);        // 70: game_path
  expected += core::Fixed("C:\\TOLM\\IBBS", 60);  // 130: ibbs_path
  expected += core::Fixed("C:\\TOLM\\DATA", 60);  // 190: data_path
  expected += core::Fixed("C:\\MAIL\\NET", 60);   // 250: msg_path
  expected += core::Fixed("C:\\MAIL\\IN", 60);    // 310: inbound_path
  expected += core::Fixed("C:\\LOGS", 60);        // 370: logs_path
  expected += std::string("\x05\x09\x00\x05",
                          4);  // 430: attach, reserved, direct, coordinator
  expected += std::string("\x07\x00", 2);     // 434: own_zone 7, as stored
  expected += std::string("\xFF\xFF", 2);     // 436: own_net -1
  expected += std::string("\x2C\x01", 2);     // 438: own_node 300
  expected += core::Fixed("Sysop Name", 35);  // 440: sysop_name
  expected +=
      "A BBS name of exactly 35 bytes, ok";  // 475: bbs_name, 35th byte dropped
  expected += std::string(1, '\0');          // 509: multi_coord_flag off
  expected += "821151";                      // 510: node_id of 1:234/56
  ASSERT_EQ(expected.size(), 516u);
  EXPECT_EQ(ConvertConfiguration(old).ToBytes(), expected);
}

TEST(ConfigUpgradeTest, RewritesTheFileInPlace) {
  const std::string converted =
      ConvertConfiguration(OldConfiguration()).ToBytes();
  const std::string tail(90, 't');
  const struct {
    const char* name;
    std::string file;
    std::string after;
  } rows[] = {
      {"510 bytes", OldConfiguration(), converted},
      // Bytes beyond the record are the old file's, from offset 516 on.
      {"longer than 516", OldConfiguration() + "xxxxxx" + tail,
       converted + tail},
      // A short file reads as far as it goes; the rest is NUL.
      {"address only", core::Fixed("1:234/56", 35),
       core::Fixed("1:234/56", 35) + std::string(475, '\0') + "821151"},
      {"two NULs", std::string(2, '\0'), std::string(510, '\0') + "999999"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::TestPlatform host;
    host.files.Put(kName, row.file);
    Progress progress;
    Convert(host, progress);
    EXPECT_EQ(host.files.Get(kName), row.after);
  }
}

TEST(ConfigUpgradeTest, RefusesWithNothingChanged) {
  const struct {
    const char* name;
    bool missing;
    std::string file;
  } rows[] = {
      {"missing", true, ""},
      {"0 bytes", false, ""},
      {"1 byte", false, "1"},
      {"already 516 bytes", false,
       ConvertConfiguration(OldConfiguration()).ToBytes()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::TestPlatform host;
    if (!row.missing) host.files.Put(kName, row.file);
    Progress progress;
    EXPECT_THROW(Convert(host, progress), core::Failure);
    EXPECT_EQ(progress.step(), "check TLM-IBBS.CFG");
    EXPECT_EQ(host.files.Has(kName), !row.missing);
    EXPECT_EQ(host.files.Get(kName), row.file);
  }
}

// Every failing step, and a run stopped after each, is swept in
// tools/step_sweep_test.cc.

}  // namespace
}  // namespace upgrade
