#include "exchange/coordinator_inbound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/address.h"
#include "core/text.h"
#include "exchange/dir_scan.h"
#include "exchange/inbound.h"
#include "exchange/packet_name.h"
#include "exchange/score_record.h"
#include "test_support/coordinator_fixture.h"

namespace exchange {
namespace {

const char kMember[] = "1:234/6";
const char kOther[] = "1:567/8";

// Padded to 6 bytes, the width the Node ID has in a status record, so names and status records are
// built from the same bytes.
std::string IdOf(const std::string& address) {
  return core::Fixed(core::DeriveNodeId(address), 6);
}

// A member's status record, recognisable by its date.
std::string MemberStatus(const std::string& address, const std::string& date) {
  return test_support::Status(IdOf(address), "Board " + address, date);
}

class InboundSite : public test_support::CoordinatorSite {
 public:
  InboundSite() {
    PutNodes({"1:234/5", kMember, kOther},
             {{kMember, "Far Away BBS"}, {kOther, "Other BBS"}});
  }

  // A node's packet: ten scores of `points`, `points` + 1, ... under the
  // BBS name, the blank record and the status record.
  static std::string Packet(const std::string& bbs, int32_t points,
                            const std::string& address,
                            const std::string& date = "01-02-2004") {
    // Twelve records of 74 bytes, 888 in all. The flow refuses a packet whose status record or BBS
    // names disagree with its file name, so a test must pass the same address here and to NameFor.
    std::string packet;
    for (int i = 0; i < 10; ++i)
      packet += test_support::Score("P" + std::to_string(i), points + i, bbs);
    return packet + BlankRecord() + MemberStatus(address, date);
  }
  // Puts the packet in the inbound under the name; gives its path.
  std::string Receive(const std::string& name, const std::string& bytes) {
    host.files.Put("IN\\" + name, bytes);
    return "IN\\" + name;
  }
  static std::string NameFor(const std::string& address,
                             const char* extension = "001") {
    return PacketName(IdOf(address), extension);
  }
  std::string RunInbound() {
    // Goes in through Inbound, so the directory listing is part of what is tested.
    return RunFlow([](core::Run& run) { Inbound(run); });
  }
  std::string Slot(int k) const {
    // A slot is ten records of 74 bytes, so slot 2 starts at byte 740. k counts from 1; a start
    // beyond the end of the file makes substr throw.
    return Get("TLM-IBBS.DAT").substr((k - 1) * 740, 740);
  }
  // The slot the index gives the upper-case name, or 0.
  int SlotOf(const std::string& name) const {
    std::string index = Get("TLM-IBBS.IDX");
    // Counts whole 25-byte records only, and the first match wins, as in the index itself.
    for (size_t k = 1; k * 25 <= index.size(); ++k) {
      if (index.substr((k - 1) * 25, 25) == core::Fixed(name, 25))
        return static_cast<int>(k);
    }
    return 0;
  }
  bool FlagSet() const {
    return Has("GAME\\TOLM.PLK") && Get("GAME\\TOLM.PLK") == "TOLM.PLK  ";
  }
};

class CoordinatorInboundTest : public ::testing::Test, public InboundSite {};

TEST_F(CoordinatorInboundTest, FilesANewSendersPacket) {
  // Slot 1 is taken beforehand, so the new sender has to be appended as slot 2.
  host.files.Put("TLM-IBBS.IDX", core::Fixed("FIRST BOARD", 25));
  // The member's old status is record 3 of 5.
  std::string table;
  // The records around the member's own belong to other addresses, so a status stored in the wrong
  // place would show.
  for (int r = 1; r <= 5; ++r) {
    table += r == 3 ? MemberStatus(kMember, "old-date!!")
                    : MemberStatus("9:9/" + std::to_string(r), "x");
  }
  host.files.Put("TLM-IBBS.PKS", table);
  std::string packet = Packet("Far Away BBS", 100, kMember, "07-08-2004");
  std::string path = Receive(NameFor(kMember), packet);
  ASSERT_EQ(RunInbound(), "");

  EXPECT_EQ(Get("TLM-IBBS.IDX"),
            core::Fixed("FIRST BOARD", 25) + core::Fixed("FAR AWAY BBS", 25));
  // Filed exactly as received, names included, into slot 2.
  EXPECT_EQ(Slot(2), packet.substr(0, 740));
  std::string pks = Get("TLM-IBBS.PKS");
  ASSERT_EQ(pks.size(), 5u * 74);
  // The status is the packet's record 12, at byte 11 * 74 = 814; it replaces record 3 of the
  // table, at byte 148.
  EXPECT_EQ(pks.substr(2 * 74, 74), packet.substr(11 * 74));
  EXPECT_EQ(pks.substr(0, 2 * 74), table.substr(0, 2 * 74));
  EXPECT_EQ(Get("GAME\\TOLM.PLK"), "TOLM.PLK  ");
  EXPECT_FALSE(Has(path));
  EXPECT_NE(Log().find("TS300 Starting IBBS in CO-ORDINATOR INBOUND Mode\r\n"),
            std::string::npos);
  EXPECT_NE(Log().find("TS300 Scanning File: IN\\" + NameFor(kMember) + "\r\n"),
            std::string::npos);
  EXPECT_FALSE(Has("SCANIN.DAT"));
}

TEST_F(CoordinatorInboundTest, SenderInOtherLetterCaseKeepsItsSlot) {
  host.files.Put("TLM-IBBS.IDX", core::Fixed("FIRST BOARD", 25) +
                                     core::Fixed("FAR AWAY BBS", 25));
  // The index compares names in upper case, so this spelling finds slot 2 and adds no record.
  Receive(NameFor(kMember), Packet("far away Bbs", 100, kMember));
  ASSERT_EQ(RunInbound(), "");
  EXPECT_EQ(Get("TLM-IBBS.IDX").size(), 50u);
  EXPECT_EQ(test_support::ScoreAt(Slot(2), 1), 100);
  EXPECT_EQ(Get("TLM-IBBS.PKS").size(), 74u);
}

// Only the name the node list gives the member whose Node ID names the
// packet chooses a slot, compared as the BBS index compares names: any
// other name leaves the packet where it is, with a line that says what it
// carried, and changes nothing, the co-ordinator's own slot included.
TEST_F(CoordinatorInboundTest, APacketUnderAnotherNameThanTheListedOneStays) {
  const std::string long_name = "The Very Long Name Of A Board";  // 29
  struct Case {
    const char* carried;
    std::string listed;
    bool filed;
  } cases[] = {
      {"Far Away BBS", "Far Away BBS", true},
      {"FAR away bbs  ", "Far Away BBS", true},
      {"The Very Long Name Of A B", long_name, true},
      {"Other BBS", "Far Away BBS", false},  // another member's
      {"Hub Board", "Far Away BBS", false},  // the co-ordinator's
      {" Far Away BBS", "Far Away BBS", false},
      {"Far Away", "Far Away BBS", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carried);
    InboundSite site;
    site.PutNodes({"1:234/5", kMember, kOther},
                  {{kMember, c.listed}, {kOther, "Other BBS"}});
    const std::string index =
        core::Fixed("HUB BOARD", 25) + core::Fixed("OTHER BBS", 25);
    const std::string database =
        Packet("Hub Board", 7, "1:234/5").substr(0, 740) +
        Packet("Other BBS", 9, kOther).substr(0, 740);
    site.host.files.Put("TLM-IBBS.IDX", index);
    site.host.files.Put("TLM-IBBS.DAT", database);
    const std::string packet = Packet(c.carried, 100, kMember);
    const std::string path = site.Receive(NameFor(kMember), packet);
    ASSERT_EQ(site.RunInbound(), "");
    const std::string refusal =
        "TS300 Refused File: " + path + " names " +
        core::TrimRight(core::Upper(c.carried)) + ", listed as " +
        core::TrimRight(core::Upper(core::Fixed(c.listed, 25))) + "\r\n";
    EXPECT_EQ(site.Log().find(refusal) != std::string::npos, !c.filed)
        << site.Log();
    if (c.filed) {
      EXPECT_FALSE(site.Has(path));
      EXPECT_EQ(site.Slot(3), packet.substr(0, 740));
      EXPECT_TRUE(site.FlagSet());
    } else {
      EXPECT_EQ(site.Get(path), packet);
      EXPECT_EQ(site.Get("TLM-IBBS.IDX"), index);
      EXPECT_FALSE(site.Has("TLM-IBBS.PKS"));
      EXPECT_FALSE(site.Has("GAME\\TOLM.PLK"));
    }
    EXPECT_EQ(site.Get("TLM-IBBS.DAT").substr(0, 1480), database);
  }
}

// Oldest first, as the directory-listing program lists them: the packet
// received later wins, also after the sequence number wrapped to 001.
TEST_F(CoordinatorInboundTest, TwoPacketsOfOneNodeAreFiledOldestFirst) {
  // The extension 999 is put first and is therefore the older packet, although 001 sorts before it
  // by name.
  Receive(NameFor(kMember, "999"),
          Packet("Far Away BBS", 100, kMember, "first-date"));
  Receive(NameFor(kMember, "001"),
          Packet("Far Away BBS", 200, kMember, "later-date"));
  Receive(NameFor(kOther, "XYZ"),
          Packet("Other BBS", 300, kOther));  // any extension
  ASSERT_EQ(RunInbound(), "");
  // 200 is the first score of the later packet, whose ten records replaced the whole slot.
  EXPECT_EQ(test_support::ScoreAt(Slot(SlotOf("FAR AWAY BBS")), 1), 200);
  EXPECT_EQ(test_support::ScoreAt(Slot(SlotOf("OTHER BBS")), 1), 300);
  std::string pks = Get("TLM-IBBS.PKS");
  // Three packets but two status lines: a node's later status replaces its earlier one.
  ASSERT_EQ(pks.size(), 2u * 74);
  EXPECT_NE(pks.find("later-date"), std::string::npos);
  EXPECT_EQ(pks.find("first-date"), std::string::npos);
  EXPECT_TRUE(Names("IN").empty());
}

TEST_F(CoordinatorInboundTest, NodeListedTwiceFilesOnceAndLeavesNoEmptyFile) {
  PutNodes({kMember, kMember}, {{kMember, "Far Away BBS"}});
  std::string name = NameFor(kMember);
  Receive(name, Packet("Far Away BBS", 100, kMember));
  host.seam.KeepTrace();
  ASSERT_EQ(RunInbound(), "");
  EXPECT_TRUE(Names("IN").empty());
  EXPECT_EQ(Get("TLM-IBBS.IDX").size(), 25u);
  // Opened again for the second node record, the filed packet would be
  // made anew as an empty file.
  int opens = 0;
  for (const std::string& step : host.seam.trace())
    opens += step == "open IN\\" + name;
  EXPECT_EQ(opens, 1);
}

TEST_F(CoordinatorInboundTest, FilesNothingWithoutANodeList) {
  host.files.Remove("TLM-NODE.DAT");
  std::string path =
      Receive(NameFor(kMember), Packet("Far Away BBS", 100, kMember));
  ASSERT_EQ(RunInbound(), "");
  // Opening the missing node list creates it without records, so the packet's sender is no member
  // and the packet stays unopened.
  EXPECT_EQ(Get("TLM-NODE.DAT"), "");
  EXPECT_TRUE(Has(path));
  EXPECT_FALSE(Has("GAME\\TOLM.PLK"));
  EXPECT_FALSE(Has("TLM-IBBS.DAT"));
}

TEST_F(CoordinatorInboundTest, EmptyPacketsAreDeletedAndOddSizedOnesRefused) {
  struct Case {
    const char* name;
    size_t length;
    bool stays;
  } cases[] = {
      {"empty", 0, false},
      {"one byte", 1, false},
      {"eleven records", 11 * 74, true},
      {"one byte short", 887, true},
      {"thirteen records", 13 * 74, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InboundSite site;
    std::string packet = Packet("Far Away BBS", 100, kMember);
    // Cuts the 888-byte packet or pads it with blanks; 887 and 13 * 74 = 962 both miss the one
    // size that is filed.
    packet.resize(c.length, ' ');
    std::string path = site.Receive(NameFor(kMember), packet);
    // Long arrived: an empty packet is not still being written.
    site.host.files.PassSeconds(kStillArrivingSeconds);
    ASSERT_EQ(site.RunInbound(), "");
    EXPECT_EQ(site.Has(path), c.stays);
    if (c.stays) {
      EXPECT_EQ(site.Get(path), packet);
    }
    // Size is checked before the flag, the index and the database are touched, so neither a
    // deleted nor a refused packet leaves any of them behind.
    EXPECT_FALSE(site.Has("GAME\\TOLM.PLK"));
    EXPECT_FALSE(site.Has("TLM-IBBS.DAT"));
    EXPECT_FALSE(site.Has("TLM-IBBS.IDX"));
    bool refused = site.Log().find("TS300 Refused File: " + path + "\r\n") !=
                   std::string::npos;
    EXPECT_EQ(refused, c.stays);
  }
}

TEST_F(CoordinatorInboundTest, OwnPacketsOnlyWithMultiCoordinator) {
  // 5 stands beside 1 because any flag other than 0 counts as set.
  for (uint8_t flag : {0, 1, 5}) {
    SCOPED_TRACE(flag);
    InboundSite site;
    site.config.multi_coord_flag = flag;
    std::string path =
        site.Receive(NameFor("1:234/5"), Packet("Hub Board", 100, "1:234/5"));
    site.Receive("README.TXT", "not a packet");
    site.Receive(NameFor("3:3/3"), Packet("Stranger", 100, "3:3/3"));
    ASSERT_EQ(site.RunInbound(), "");
    // With flag 0 the own entry is left out of the members, so the packet is not filed and stays.
    EXPECT_EQ(site.Has(path), flag == 0);
    EXPECT_EQ(site.Has("TLM-IBBS.DAT"), flag != 0);
    EXPECT_TRUE(site.Has("IN\\README.TXT"));
    EXPECT_TRUE(site.Has("IN\\" + NameFor("3:3/3")));  // no node record
  }
}

// A failing operation shows the marker of its step; once the send flag is
// set it stays, and the packet stays for the next run to file again.
TEST_F(CoordinatorInboundTest, StageMarkerOfTheFailingStep) {
  const std::string path = "IN\\" + NameFor(kMember);
  // The member's packet, and one of it under another member's name, which
  // the run reads and refuses.
  const std::string forged = NameFor(kMember, "002");
  auto prepare = [&](InboundSite& site) {
    site.Receive(NameFor(kMember), Packet("Far Away BBS", 100, kMember));
    site.Receive(forged, Packet("Other BBS", 200, kMember));
  };
  prepare(*this);
  host.seam.KeepTrace();
  ASSERT_EQ(RunInbound(), "");
  const std::vector<std::string> trace = host.seam.trace();

  struct Case {
    std::string operation;
    const char* marker;
    bool flag_set;
    bool first_filed = false;  // the member's packet, listed first
    std::string after = "";    // the operation is the first after this one
  } cases[] = {
      {"open TLM-NODE.DAT", "ERROR:007", false},
      {"open " + path, "ERROR:008", false},
      {"read " + path, "ERROR:010", false},
      {"write GAME\\TOLM.PLK", "ERROR:010", false},
      {"open TLM-IBBS.IDX", "ERROR:009", true},
      {"write TLM-IBBS.IDX", "ERROR:009", true},
      {"write TLM-IBBS.DAT", "ERROR:012", true},
      {"write TLM-IBBS.PKS", "ERROR:012", true},
      {"delete " + path, "ERROR:012", true},
      {"open IN\\" + forged, "ERROR:008", true, true},
      // The line that names the refused packet.
      {"write LOGS\\TLM-IBBS.LOG", "ERROR:010", true, true,
       "read IN\\" + forged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    long k = 0;
    for (const std::string& operation : {c.after, c.operation}) {
      while (k < static_cast<long>(trace.size()) &&
             trace[k].rfind(operation, 0) != 0)
        ++k;
      ASSERT_LT(k, static_cast<long>(trace.size()));
    }
    InboundSite site;
    prepare(site);
    site.host.seam.FailAt(k + 1);
    EXPECT_EQ(site.RunInbound(), c.marker);
    EXPECT_EQ(site.FlagSet(), c.flag_set);
    EXPECT_NE(site.Has(path), c.first_filed);
    EXPECT_TRUE(site.Has("IN\\" + forged));
  }
}

}  // namespace
}  // namespace exchange
