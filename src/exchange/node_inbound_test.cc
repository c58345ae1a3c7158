/*
 * Runs the whole inbound command against a test site and checks what becomes of received packets.
 * A test puts packets into the IN directory and names them in the listing, since the flow works
 * from the listed names. It then runs the flow once per site and looks at the game's top-ten file,
 * the packets that are left, and the log, screen or error marker. Tests that need several
 * independent runs build further sites of their own, so no run sees files of another.
 */
#include "exchange/node_inbound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text.h"
#include "exchange/dir_scan.h"
#include "exchange/inbound.h"
#include "exchange/packet_name.h"
#include "exchange/score_record.h"
#include "exchange/top_ten.h"
#include "test_support/node_site.h"

namespace exchange {
namespace {

// A co-ordinator packet of `records` records, each filled with one letter.
std::string Packet(int records, char fill = 'p') {
  std::string bytes;
  // The letter changes with i % 3, giving p, q, r, p and so on, so neighbouring records differ and
  // a copy starting one record off would not compare equal. It also makes Packet(11) equal to the
  // first eleven records of Packet(12).
  for (int i = 0; i < records; ++i)
    bytes += std::string(kScoreRecordLength, static_cast<char>(fill + i % 3));
  return bytes;
}

// Kept apart from the fixture so that a test can create fresh instances inside a loop, which a
// gtest fixture does not allow.
struct Member {
  std::string Own(const std::string& sequence = "001") const {
    return PacketName(site.config.node_id, sequence);
  }
  // -IBBSIN as the command runs it: the listing, then the node flow.
  std::string Receive() { return site.RunFlow(Inbound); }
  std::string TopTen() const { return site.Get("GAME\\TOP-IBBS.DAT"); }

  test_support::NodeSite site;
};

class NodeInboundTest : public ::testing::Test, public Member {};

TEST_F(NodeInboundTest, TakesRecordsOneToElevenOfItsOwnPacket) {
  site.host.files.Put("IN\\" + Own(), Packet(12));
  site.List({Own()});
  ASSERT_EQ(Receive(), "");
  EXPECT_EQ(TopTen(), Packet(12).substr(0, 11 * kScoreRecordLength));
  EXPECT_FALSE(site.Has("IN\\" + Own()));
  EXPECT_EQ(site.StatusLines(),
            (std::vector<std::string>{"Starting IBBS in INBOUND Mode",
                                      "Scanning File: IN\\" + Own()}));
  EXPECT_EQ(site.host.Row(17).substr(13, 9), "Completed");
  EXPECT_EQ(site.host.Row(15).substr(13, 9), "Completed");
  // Screen columns count from 1 and substr from 0: the caption painted at column 34 starts at
  // index 33.
  EXPECT_EQ(site.host.Row(9).substr(33, 9), " INBOUND ");
}

TEST_F(NodeInboundTest, AnOldTopTenFileNeverLeavesARecordBehind) {
  // A new top-ten is 11 * 74 = 814 bytes, so 888 covers an old file one record longer and 5 one
  // that is shorter.
  for (size_t old_length : {888u, 5u}) {
    SCOPED_TRACE(old_length);
    Member fresh;
    fresh.site.host.files.Put("GAME\\TOP-IBBS.DAT",
                              std::string(old_length, 'o'));
    // A longer scratch top-ten left by a broken run is written over too.
    fresh.site.host.files.Put("GAME\\TOP-IBBS.TMP",
                              std::string(old_length + 74, 's'));
    fresh.site.host.files.Put("IN\\" + fresh.Own(), Packet(12));
    fresh.site.List({fresh.Own()});
    ASSERT_EQ(fresh.Receive(), "");
    EXPECT_EQ(fresh.TopTen(), Packet(11));
    EXPECT_FALSE(fresh.site.Has("GAME\\TOP-IBBS.TMP"));
  }
}

TEST_F(NodeInboundTest, OnlyPacketsNamedForThisNodeAreTaken) {
  const std::string other = "TM999999.001";
  // Only the two prefix letters change case; the Node ID still matches, so it is the letter case
  // alone that makes the flow pass this packet over.
  const std::string lower = "tm" + Own().substr(2);
  site.host.files.Put("IN\\" + other, Packet(12));
  site.host.files.Put("IN\\" + lower, Packet(12));
  site.List({other, lower});
  ASSERT_EQ(Receive(), "");
  EXPECT_FALSE(site.Has("GAME\\TOP-IBBS.DAT"));
  EXPECT_TRUE(site.Has("IN\\" + other));
  EXPECT_TRUE(site.Has("IN\\" + lower));
  EXPECT_EQ(site.StatusLines()[1], "Scanning File: IN\\" + other);
  // The log shows the name in capitals although the comparison used the letters as listed.
  EXPECT_EQ(site.StatusLines()[2], "Scanning File: IN\\" + core::Upper(lower));
}

TEST_F(NodeInboundTest, AShortNodeIdIsZeroFilledInTheOwnPrefix) {
  // Five digits and a blank become 012345 in the file name. The extension XYZ shows that the part
  // after the dot need not be a number for the packet to be taken.
  site.config.node_id = "12345 ";
  site.host.files.Put("IN\\TM012345.XYZ", Packet(12));
  site.List({"TM012345.XYZ"});
  ASSERT_EQ(Receive(), "");
  EXPECT_EQ(TopTen().size(), 814u);
  EXPECT_FALSE(site.Has("IN\\TM012345.XYZ"));
}

TEST_F(NodeInboundTest, EmptyPacketsGoAndOddSizedOnesStay) {
  site.host.files.Put("GAME\\TOP-IBBS.DAT", "old");
  // A single byte still counts as an empty packet, which is removed instead of refused.
  site.host.files.Put("IN\\" + Own("001"), "x");
  site.host.files.Put("IN\\" + Own("002"), Packet(9));
  site.host.files.Put("IN\\" + Own("003"), Packet(13));
  site.List({Own("001"), Own("002"), Own("003")});
  // Long arrived: the empty packet is not still being written.
  site.host.files.PassSeconds(kStillArrivingSeconds);
  ASSERT_EQ(Receive(), "");
  EXPECT_EQ(TopTen(), "old");
  EXPECT_FALSE(site.Has("IN\\" + Own("001")));
  EXPECT_EQ(site.Get("IN\\" + Own("002")), Packet(9));
  EXPECT_EQ(site.Get("IN\\" + Own("003")), Packet(13));
  const std::vector<std::string> lines = site.StatusLines();
  EXPECT_EQ(lines[3], "Refused File: IN\\" + Own("002"));
  EXPECT_EQ(lines[5], "Refused File: IN\\" + Own("003"));
}

TEST_F(NodeInboundTest, TwoPacketsAreTakenInListingOrder) {
  site.host.files.Put("IN\\" + Own("002"), Packet(12, 'a'));
  site.host.files.Put("IN\\" + Own("001"), Packet(12, 'x'));
  site.List({Own("002"), Own("001")});
  ASSERT_EQ(Receive(), "");
  // Both packets are taken and the later one replaces the earlier, so 001 wins here by its place
  // in the listing, not by its sequence.
  EXPECT_EQ(TopTen(), Packet(11, 'x'));
}

TEST_F(NodeInboundTest, FailuresShowTheMarkerAndKeepThePacket) {
  Member probe;
  probe.site.host.files.Put("IN\\" + probe.Own(), Packet(12));
  probe.site.List({probe.Own()});
  probe.site.host.seam.KeepTrace();
  ASSERT_EQ(probe.Receive(), "");
  const std::vector<std::string>& trace = probe.site.host.seam.trace();
  struct Row {
    std::string op;
    const char* marker;
  };
  // The read already fails with the second marker because the stage changes before the records are
  // read. When the delete fails, the new top-ten is in place but the packet remains.
  const Row rows[] = {{"open IN\\" + probe.Own(), "ERROR:005"},
                      {"read IN\\" + probe.Own(), "ERROR:006"},
                      {"write GAME\\TOP-IBBS.TMP", "ERROR:006"},
                      {"rename GAME\\TOP-IBBS.TMP", "ERROR:006"},
                      {"delete IN\\" + probe.Own(), "ERROR:006"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.op);
    const auto at = std::find(trace.begin(), trace.end(), row.op);
    ASSERT_NE(at, trace.end());
    Member fresh;
    fresh.site.host.files.Put("IN\\" + fresh.Own(), Packet(12));
    fresh.site.List({fresh.Own()});
    // FailAt counts operations from 1 while the trace index starts at 0. The position found in the
    // probe run fits only because this site is set up in the same way.
    fresh.site.host.seam.FailAt(at - trace.begin() + 1);
    EXPECT_EQ(fresh.Receive(), row.marker);
    EXPECT_TRUE(fresh.site.Has("IN\\" + fresh.Own()));
  }
}

}  // namespace
}  // namespace exchange
