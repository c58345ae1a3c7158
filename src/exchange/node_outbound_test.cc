/*
 * Runs node outbound on simulated sites and judges it by the files, programs, screen and error
 * marker it leaves behind. A case starts from a Member holding a send flag and a ten-score export,
 * changes an input and calls Send. The last test records the operations of a good run, then
 * repeats the run on new sites with a chosen operation failing.
 */
#include "exchange/node_outbound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exchange/file_names.h"
#include "exchange/packet_name.h"
#include "exchange/score_record.h"
#include "exchange/status_table.h"
#include "test_support/node_site.h"
#include "test_support/test_records.h"

namespace exchange {
namespace {

// A score record of the game export: its version text where the BBS name
// goes in a packet.
std::string ExportRecord(const std::string& player, int32_t points,
                         const std::string& version = "Tolm  1.5.0") {
  return test_support::Score(player, points, version);
}

// Player i scores 100 * i, so records differ and one copied to the wrong place shows up.
std::string Export(int records) {
  std::string bytes;
  for (int i = 1; i <= records; ++i)
    bytes += ExportRecord("Player " + std::to_string(i), 100 * i);
  return bytes;
}

// n counts from 1, as the packet layout does: record 12 starts at byte 11 * 74 = 814.
std::string RecordAt(const std::string& bytes, int n) {
  return bytes.substr((n - 1) * kScoreRecordLength, kScoreRecordLength);
}

// Kept apart from the fixture so that a loop can build a fresh site for each row; files left by
// one row would otherwise change the next.
struct Member {
  Member() {
    site.host.files.Put("GAME\\TOLM.PLK", kSendFlagRecord);
    site.host.files.Put("GAME\\TOLM.IBT", Export(10));
  }
  // Gives the error marker of a failed run, or an empty string when the run ended normally.
  std::string Send() { return site.RunFlow(NodeOutbound); }
  // Looks for sequence 001 only, the number a counter gives when it starts from 0.
  std::string Packet() const {
    return site.Get("DATA\\" + PacketName(site.config.node_id, "001"));
  }
  bool Sent() const {
    return site.Has("DATA\\" + PacketName(site.config.node_id, "001"));
  }

  test_support::NodeSite site;
};

class NodeOutboundTest : public ::testing::Test, public Member {};

TEST_F(NodeOutboundTest, WithoutTheSendFlagNothingIsSent) {
  // A flag file that exists but lacks the right content counts as not set: it is deleted and the
  // run ends normally before any program is started.
  for (const char* flag : {"", "x"}) {
    SCOPED_TRACE(std::string("flag of ") +
                 std::to_string(std::string(flag).size()) + " bytes");
    Member fresh;
    fresh.site.host.files.Put("GAME\\TOLM.PLK", flag);
    ASSERT_EQ(fresh.Send(), "");
    EXPECT_FALSE(fresh.site.Has("GAME\\TOLM.PLK"));
    EXPECT_FALSE(fresh.Sent());
    EXPECT_TRUE(fresh.site.host.runner.runs().empty());
    EXPECT_EQ(fresh.site.StatusLines(),
              std::vector<std::string>{"Starting IBBS in OUTBOUND Mode"});
  }
}

TEST_F(NodeOutboundTest, AnEmptyExportIsRemovedAndTheFlagStays) {
  // One byte counts as an empty export and stops the run. The 73 bytes used further down also hold
  // no whole record, yet they still lead to a packet.
  site.host.files.Put("GAME\\TOLM.IBT", "x");
  ASSERT_EQ(Send(), "");
  EXPECT_FALSE(site.Has("GAME\\TOLM.IBT"));
  EXPECT_TRUE(site.Has("GAME\\TOLM.PLK"));
  EXPECT_FALSE(Sent());
}

TEST_F(NodeOutboundTest, TenScoresMakeATwelveRecordPacket) {
  // 29 characters, so the 25-byte field cuts the name after "Ch".
  site.config.bbs_name = "A Board Name Of Thirty Chars!";
  // Only the tenth record says 1.6.2 while the nine before it say 1.5.0, so the status record
  // shows which one the version was taken from.
  std::string game_export =
      Export(9) + ExportRecord("Player 10", 1000, "Tolm  1.6.2") +
      std::string(37, 'z');  // stray bytes: no whole record
  site.host.files.Put("GAME\\TOLM.IBT", game_export);
  ASSERT_EQ(Send(), "");
  const std::string packet = Packet();
  ASSERT_EQ(packet.size(), 888u);
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    std::string expected = RecordAt(game_export, n);
    // Bytes 10 to 34 are the name field; the game data, player and score around it must come
    // through unchanged.
    expected.replace(10, 25, "A Board Name Of Thirty Ch");
    EXPECT_EQ(RecordAt(packet, n), expected);
  }
  EXPECT_EQ(RecordAt(packet, 11), BlankRecord());
  const StatusRecord status = StatusRecord::FromBytes(RecordAt(packet, 12));
  EXPECT_EQ(status.node_id, site.config.node_id);
  EXPECT_EQ(status.door_version, (std::array<int16_t, 3>{1, 6, 2}));
  // The scratch packet and the send flag go; the export stays for the game.
  EXPECT_FALSE(site.Has("TLM-IBBS.TMP"));
  EXPECT_FALSE(site.Has("GAME\\TOLM.PLK"));
  EXPECT_EQ(site.Get("GAME\\TOLM.IBT"), game_export);
  // 2 is the lowest number a message gets, because 1.MSG keeps the high-water mark.
  EXPECT_TRUE(site.Has("MAIL\\2.MSG"));
  EXPECT_EQ(site.host.runner.runs()[0][1], "OUT");
  // The counter is stored low byte first, so these two bytes are 1, the sequence in the packet's
  // name.
  EXPECT_EQ(site.Get("PACKET.CTL"), std::string("\x01\x00", 2));
  EXPECT_EQ(site.host.Row(13).substr(13, 8), "Complete");
  EXPECT_EQ(site.host.console.screen().ColourAt(14, 13), 14);
}

TEST_F(NodeOutboundTest, OtherExportSizesStillSendTenScores) {
  // An unused place has blank text and a score of 0. Record 11 differs: it is blank in all 74
  // bytes, the score field included.
  const std::string empty_place = std::string(70, ' ') + std::string(4, '\0');
  struct Row {
    const char* name;
    std::string game_export;
    int copied;  // records taken from the export
    int16_t minor_version;
  };
  // Records 11 and 12 do not fit the ten places, but the version still comes from record 12: the
  // expected minor version is 8, not the 9 of record 11 or the 5 of the first ten.
  const std::string twelve = Export(10) +
                             ExportRecord("Eleven", 1, "Tolm  1.9.0") +
                             ExportRecord("Twelve", 2, "Tolm  1.8.0");
  const Row rows[] = {
      {"no whole record", std::string(73, 'z'), 0, 0},
      {"three records", Export(3), 3, 5},
      {"twelve records", twelve, 10, 8},  // the last record's version
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Member fresh;
    fresh.site.host.files.Put("GAME\\TOLM.IBT", row.game_export);
    // A longer scratch packet left by a broken run must not leak into it.
    fresh.site.host.files.Put("TLM-IBBS.TMP", std::string(20 * 74, 'q'));
    ASSERT_EQ(fresh.Send(), "");
    const std::string packet = fresh.Packet();
    // The leftover scratch file holds 20 * 74 = 1480 bytes, so a run that wrote over it without
    // emptying it would fail this size check.
    ASSERT_EQ(packet.size(), 888u);
    for (int n = 1; n <= 10; ++n) {
      if (n > row.copied)
        EXPECT_EQ(RecordAt(packet, n), empty_place) << n;
      else
        EXPECT_EQ(test_support::PlayerAt(packet, n),
                  "Player " + std::to_string(n));
    }
    EXPECT_EQ(RecordAt(packet, 11), BlankRecord());
    EXPECT_EQ(StatusRecord::FromBytes(RecordAt(packet, 12)).door_version[1],
              row.minor_version);
  }
}

TEST_F(NodeOutboundTest, AMalformedRouteToAddressFailsBeforeAnythingIsSent) {
  site.config.route_to_address = "234/5";
  EXPECT_EQ(Send(), "ERROR:004");
  EXPECT_FALSE(Sent());
  // The flag outlives the failure, so the scores still count as unsent on the next run.
  EXPECT_TRUE(site.Has("GAME\\TOLM.PLK"));
}

TEST_F(NodeOutboundTest, EachFailingStepShowsItsMarkerAndKeepsTheFlag) {
  Member probe;
  probe.site.host.seam.KeepTrace();
  ASSERT_EQ(probe.Send(), "");
  const std::vector<std::string>& trace = probe.site.host.seam.trace();
  // The trace index of the first step under test. FailAt counts operations from 1, hence start + 1
  // in the first row.
  const long start =
      std::find(trace.begin(), trace.end(), "open GAME\\TOLM.PLK") -
      trace.begin();
  // Gives the position, counted from 1, of the given occurrence of an operation. The count drops
  // only on a match and reaches 0 once, so later matches leave the result alone; 0 means the
  // operation was not found.
  auto step = [&](const std::string& op, int occurrence = 1) {
    long at = 0;
    for (long i = 0; i < static_cast<long>(trace.size()); ++i) {
      if (trace[i] == op && --occurrence == 0) at = i + 1;
    }
    EXPECT_NE(at, 0) << op;
    return at;
  };
  struct Row {
    long k;
    const char* marker;
  };
  // Several steps share a marker: ERROR:004 covers the export copy, the scratch write and the
  // counter write. The marker tells the stage, not the exact operation.
  const Row rows[] = {
      {start + 1, "ERROR:013"},                       // the send flag
      {step("open GAME\\TOLM.IBT", 1), "ERROR:013"},  // the export test
      {step("run DIRLIST"), "ERROR:032"},
      {step("delete SCANOUT.DAT"), "ERROR:033"},
      {step("open TLM-IBBS.TMP", 1), "ERROR:003"},
      {step("open GAME\\TOLM.IBT", 2), "ERROR:004"},  // the export copy
      {step("write TLM-IBBS.TMP"), "ERROR:004"},
      {step("write PACKET.CTL"), "ERROR:004"},
      {step("open TLM-IBBS.TMP", 2), "ERROR:027"},  // the netmail writer
      // The writer's last marker stays in force for the clean-up.
      {step("delete TLM-IBBS.TMP"), "ERROR:030"},
      {step("delete GAME\\TOLM.PLK"), "ERROR:030"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(trace[row.k - 1]);
    Member fresh;
    fresh.site.host.seam.FailAt(row.k);
    EXPECT_EQ(fresh.Send(), row.marker);
    // Holds even when deleting the scratch packet fails, so the flag must be deleted after it.
    EXPECT_TRUE(fresh.site.Has("GAME\\TOLM.PLK"));
  }
}

}  // namespace
}  // namespace exchange
