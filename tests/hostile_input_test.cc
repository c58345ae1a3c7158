// Input that another BBS, a damaged file or a full disk can hand the
// programs, one table: each case with what it must get, either a clear
// error with its stage marker or correct handling, and nothing lost.
//
// Cases with strong tests of their own, not repeated here:
//   inbound names with "..", "\", "/", ":" or control bytes:
//     DirScanTest.NamesThatAreNotBareAreSkippedAndLogged;
//   co-ordinator packets of 0, 1 and 887 bytes, 11 and 13 records:
//     CoordinatorInboundTest.EmptyPacketsAreDeletedAndOddSizedOnesRefused;
//   node packets of 1 byte, 9 and 13 records:
//     NodeInboundTest.EmptyPacketsGoAndOddSizedOnesStay;
//   escape bytes of a status record on the connected games list:
//     ConnectedGamesTest.ControlBytesFromAnotherBbsStayCellsOnTheirRow and
//     ConnectedGamesTest.TerminalGetsGlyphsNotControls;
//   a node list with an odd number of lines, an address outside 16 bits:
//     NodelistCompilerTest.BadListEndsWithStage37KeepingEarlierRecords;
//   an address outside 16 bits in the editor:
//     ConfigEditorTest.MalformedAddressRefusedWhenTypedAndOldValueKept;
//   a configuration that reads as NUL bytes for the nodelist compiler:
//     NodelistCompilerTest.NoUsableListSaysFileNotFound.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cfgupg.h"
#include "core/address.h"
#include "core/fields.h"
#include "core/text.h"
#include "exchange/dir_scan.h"
#include "exchange/packet_name.h"
#include "gameupg.h"
#include "ibbs.h"
#include "test_support/coordinator_fixture.h"
#include "test_support/dirlist_program.h"

namespace {

using test_support::CoordinatorSite;

const char kHub[] = "1:234/5";
const char kMember[] = "1:234/6";
const char kRival[] = "1:567/8";
const char kInvalid[] = " - Invalid Configuration Data, Run TLM-IBBS -SETUP";

std::string IdOf(const std::string& address) {
  return core::Fixed(core::DeriveNodeId(address), 6);
}

std::string StatusFrom(const std::string& address, const std::string& bbs) {
  std::string record(74, ' ');
  core::SetField(record, 0, 6, IdOf(address));
  core::SetField(record, 6, 35, bbs);
  return record;
}

// A packet as a member following the rules sends it: `scores` records under
// its BBS name, the rest of the ten places empty, a blank record and its
// status record.
std::string MemberPacket(int scores = 10, const std::string& address = kMember,
                         const std::string& bbs = "Member BBS") {
  std::string packet;
  for (int i = 0; i < 10; ++i) {
    packet += i < scores
                  ? test_support::Score("P" + std::to_string(i), 100 + i, bbs)
                  : std::string(70, ' ') + std::string(4, '\0');
  }
  return packet + std::string(74, ' ') + StatusFrom(address, bbs);
}

// One installation on the fakes: the co-ordinator 1:234/5 with the members
// 1:234/6 and 1:567/8 in its node list, or the member 1:234/6.
struct Site : test_support::CoordinatorSite {
  explicit Site(bool coordinator)
      : test_support::CoordinatorSite(
            coordinator ? test_support::Installation::Coordinator()
                        : test_support::Installation::Member()) {
    PutNodes({kHub, kMember, kRival}, {{kMember, "Member BBS"}});
    host.files.Put("TLM-IBBS.CFG", config.ToBytes());
  }
  int Run(const std::string& command, const std::string& keys = "") {
    host.keys.Type(keys);
    err.str("");
    return IbbsMain(host.platform, {command}, err);
  }
  std::string Row1() const { return core::TrimRight(host.Row(1)); }
  bool Logged(const std::string& text) const {
    return Log().find(text) != std::string::npos;
  }

  std::ostringstream err;
};

// Every file with its bytes, but the log and DIRLIST's answer files.
std::map<std::string, std::string> Snapshot(const Site& site) {
  std::map<std::string, std::string> files;
  for (const auto& [path, bytes] : site.host.files.all()) {
    if (path != "LOGS\\TLM-IBBS.LOG" && path != "SCANIN.DAT" &&
        path != "SCANOUT.DAT")
      files[path] = *bytes;
  }
  return files;
}

// What a co-ordinator must do with a packet it does not file: keep it as it
// came, log the refusal, and change nothing else.
void RefusedAndKept(Site& site, const std::string& path,
                    const std::string& packet) {
  EXPECT_EQ(site.Run("-IBBSIN"), 0) << site.Row1();
  EXPECT_EQ(site.Get(path), packet);
  EXPECT_TRUE(site.Logged("Refused File: " + path)) << site.Log();
  for (const char* untouched :
       {"GAME\\TOLM.PLK", "TLM-IBBS.DAT", "TLM-IBBS.IDX", "TLM-IBBS.PKS"}) {
    EXPECT_FALSE(site.Has(untouched)) << untouched;
  }
}

// A node must keep an odd-sized packet named for it and keep its top-ten.
void NodeKeeps(Site& site, const std::string& path, const std::string& packet) {
  site.host.files.Put("GAME\\TOP-IBBS.DAT", "old top-ten");
  // Long arrived: an empty packet is not still being written.
  site.host.files.PassSeconds(exchange::kStillArrivingSeconds);
  EXPECT_EQ(site.Run("-IBBSIN"), 0) << site.Row1();
  EXPECT_EQ(site.Get("GAME\\TOP-IBBS.DAT"), "old top-ten");
  if (packet.size() < 2) {
    EXPECT_FALSE(site.Has(path));  // nothing to keep: removed as empty
  } else {
    EXPECT_EQ(site.Get(path), packet);
    EXPECT_TRUE(site.Logged("Refused File: " + path)) << site.Log();
  }
}

struct Case {
  std::string what;
  std::function<void()> check;
};

TEST(HostileInputTest, EachCaseGetsItsBehaviour) {
  const std::string from_member =
      "IN\\" + exchange::PacketName(IdOf(kMember), "001");
  std::vector<Case> cases;

  // Sizes around one record and around a whole packet; only 888 bytes
  // (twelve records) is a packet.
  for (size_t size : {73u, 75u, 889u, 1000000u}) {
    cases.push_back(
        {"co-ordinator, packet of " + std::to_string(size) + " bytes", [=] {
           Site site(true);
           std::string packet = MemberPacket();
           packet.resize(size, 'x');
           site.host.files.Put(from_member, packet);
           RefusedAndKept(site, from_member, packet);
         }});
  }
  for (size_t size : {0u, 73u, 75u, 887u, 889u, 1000000u}) {
    cases.push_back({"node, packet of " + std::to_string(size) + " bytes", [=] {
                       Site site(false);
                       std::string packet = MemberPacket();
                       packet.resize(size, 'x');
                       site.host.files.Put(from_member, packet);
                       NodeKeeps(site, from_member, packet);
                     }});
  }

  // Records that disagree about who sent the packet. A member following
  // the rules names itself in every score record it fills and in its
  // status record; such a packet is filed even with empty places.
  cases.push_back(
      {"co-ordinator, three scores and seven empty places", [=] {
         Site site(true);
         site.host.files.Put(from_member, MemberPacket(3));
         EXPECT_EQ(site.Run("-IBBSIN"), 0) << site.Row1();
         EXPECT_FALSE(site.Has(from_member));
         EXPECT_EQ(site.Get("TLM-IBBS.PKS"), StatusFrom(kMember, "Member BBS"));
         EXPECT_EQ(core::TrimRight(site.Get("TLM-IBBS.IDX")), "MEMBER BBS");
       }});
  cases.push_back({"co-ordinator, status record of another member", [=] {
                     Site site(true);
                     std::string packet = MemberPacket();
                     packet.replace(11 * 74, 74,
                                    StatusFrom(kRival, "Member BBS"));
                     site.host.files.Put(from_member, packet);
                     RefusedAndKept(site, from_member, packet);
                   }});
  cases.push_back({"co-ordinator, score records naming two BBSes", [=] {
                     Site site(true);
                     std::string packet = MemberPacket();
                     packet.replace(5 * 74, 74,
                                    test_support::Score("Rival Player", 99999,
                                                        "Rival BBS"));
                     site.host.files.Put(from_member, packet);
                     RefusedAndKept(site, from_member, packet);
                   }});

  // An empty packet that may still be arriving: a mail program that makes
  // the file under its final name and writes into it afterwards. Kept
  // while it is younger than five minutes, deleted once older.
  for (bool coordinator : {false, true}) {
    for (size_t size : {0u, 1u}) {
      for (uint64_t age : {0u, 299u, 300u}) {
        cases.push_back(
            {std::string(coordinator ? "co-ordinator" : "node") +
                 ", empty packet of " + std::to_string(size) + " bytes, " +
                 std::to_string(age) + " s old",
             [=] {
               Site site(coordinator);
               site.host.files.Put(from_member, std::string(size, 'x'));
               site.host.files.SetSecondsSinceWritten(from_member, age);
               EXPECT_EQ(site.Run("-IBBSIN"), 0) << site.Row1();
               const bool arriving = age < 300;
               EXPECT_EQ(site.Has(from_member), arriving);
               EXPECT_EQ(site.Logged("Keeping File: " + from_member +
                                     ", still arriving"),
                         arriving)
                   << site.Log();
               EXPECT_FALSE(site.Has("GAME\\TOLM.PLK"));
               EXPECT_FALSE(site.Has("GAME\\TOP-IBBS.DAT"));
             }});
      }
    }
  }

  // DIRLIST failing: an inbound or netmail folder that is missing or is a
  // file, no room for its answer, an answer file that is a FIFO. Whatever
  // it left behind, the run ends at the step's marker and changes nothing
  // but the log: no packet, no message, the send flag and received
  // packets stay.
  for (bool coordinator : {false, true}) {
    for (const std::string command : {"-IBBSOUT", "-IBBSIN"}) {
      for (bool answered : {false, true}) {
        cases.push_back(
            {std::string(coordinator ? "co-ordinator, " : "node, ") + command +
                 ", DIRLIST fails" + (answered ? " after answering" : ""),
             [=] {
               Site site(coordinator);
               site.host.files.Put("GAME\\TOLM.PLK", "TOLM.PLK  ");
               site.host.files.Put("GAME\\TOLM.IBT",
                                   test_support::Score("Player", 100));
               site.host.files.Put(from_member, MemberPacket());
               site.host.files.Put("MAIL\\5.MSG", std::string(190, '\0'));
               site.host.runner.SetProgram(
                   [&site, answered](const std::string&,
                                     const std::vector<std::string>& args) {
                     if (answered)
                       test_support::RunDirlist(site.host.files, args);
                     return 1;
                   });
               const auto before = Snapshot(site);
               EXPECT_EQ(site.Run(command), 1);
               const char* marker =
                   command == "-IBBSOUT" ? "ERROR:032" : "ERROR:002";
               EXPECT_EQ(site.Row1(), marker + std::string(kInvalid));
               EXPECT_NE(site.err.str().find("run DIRLIST: exit status 1"),
                         std::string::npos)
                   << site.err.str();
               EXPECT_EQ(Snapshot(site), before);
             }});
      }
    }
  }

  // Node IDs that cannot name a packet file: the NULs of a 510-byte
  // configuration used without CFGUPG, a path separator, control bytes.
  // The run ends before a packet or message is written under any name.
  const std::string bad_ids[] = {std::string(6, '\0'), "12\\456",
                                 "\x01\x1b[2J\x7f"};
  for (const std::string& id : bad_ids) {
    cases.push_back(
        {"node, own Node ID " + exchange::ShownNodeId(id), [=] {
           Site site(false);
           site.config.node_id = id;
           site.host.files.Put("TLM-IBBS.CFG", site.config.ToBytes());
           site.host.files.Put("GAME\\TOLM.PLK", "TOLM.PLK  ");
           site.host.files.Put("GAME\\TOLM.IBT",
                               test_support::Score("Player", 100));
           const auto before = Snapshot(site);
           EXPECT_EQ(site.Run("-IBBSOUT"), 1);
           EXPECT_EQ(site.Row1(), "ERROR:004" + std::string(kInvalid));
           EXPECT_EQ(Snapshot(site), before);
           for (const char* advice : {"CFGUPG", "TLM-IBBS -SETUP"}) {
             EXPECT_NE(site.err.str().find(advice), std::string::npos)
                 << site.err.str();
           }
         }});
    cases.push_back(
        {"co-ordinator, a member's Node ID " + exchange::ShownNodeId(id), [=] {
           Site site(true);
           core::NodeRecord bad = test_support::CoordinatorSite::Node(kRival);
           bad.node_id = id;
           site.host.files.Put(
               "TLM-NODE.DAT",
               test_support::CoordinatorSite::Node(kHub).ToBytes() +
                   test_support::CoordinatorSite::Node(kMember, "Member BBS")
                       .ToBytes() +
                   bad.ToBytes());
           site.host.files.Put("GAME\\TOLM.PLK", "TOLM.PLK  ");
           site.host.files.Put("GAME\\TOLM.IBT",
                               test_support::Score("Player", 100));
           EXPECT_EQ(site.Run("-IBBSOUT"), 1);
           EXPECT_EQ(site.Row1(), "ERROR:022" + std::string(kInvalid));
           EXPECT_TRUE(site.Names("DATA").empty());
           EXPECT_TRUE(site.Names("MAIL").empty());
           EXPECT_TRUE(site.Has("GAME\\TOLM.PLK"));
           EXPECT_NE(site.err.str().find("TLM-NODE.DAT record 3 (1:567/8)"),
                     std::string::npos)
               << site.err.str();
         }});
  }

  // A configuration of NUL bytes names no usable directory.
  for (const char* command : {"-IBBSOUT", "-IBBSIN", "-RESET"}) {
    cases.push_back(
        {std::string("configuration of NULs, ") + command, [=] {
           Site site(true);
           site.host.files.Put("TLM-IBBS.CFG", std::string(516, '\0'));
           const auto before = site.host.files.all().size();
           EXPECT_EQ(site.Run(command, " "), 1);
           EXPECT_EQ(site.Row1(), std::string("ERROR:002") + kInvalid);
           EXPECT_EQ(site.host.files.all().size(), before);
           EXPECT_EQ(site.Get("TLM-IBBS.CFG"), std::string(516, '\0'));
         }});
  }
  cases.push_back(
      {"configuration of NULs, editor", [=] {
         Site site(true);
         site.host.files.Put("TLM-IBBS.CFG", std::string(516, '\0'));
         // Shown, left without saving, then saved: an address of
         // NULs cannot be split, so the save is refused with a hint and
         // the editor waits on until the keys run out; nothing is written.
         EXPECT_EQ(site.Run("-SETUP", "cxcq"), 1);
         EXPECT_EQ(site.Row1(), "TLM-IBBS Configuration Menu.");
         EXPECT_EQ(core::TrimRight(site.host.Row(20)).substr(0, 16),
                   "Address refused:");
         EXPECT_EQ(site.Get("TLM-IBBS.CFG"), std::string(516, '\0'));
       }});

  // Node list lines of 10,000 characters.
  const std::string list = "C:\\TOLM\\IBBS\\TLM-NODE.LST";
  const std::string nodes = "C:\\TOLM\\IBBS\\TLM-NODE.DAT";
  cases.push_back(
      {"node list, BBS name of 10,000 characters", [=] {
         Site site(true);
         site.config.ibbs_path = "C:\\TOLM\\IBBS";
         site.host.files.Put("TLM-IBBS.CFG", site.config.ToBytes());
         site.host.files.Put(list,
                             "1:234/6\r\n" + std::string(10000, 'N') + "\r\n");
         EXPECT_EQ(site.Run("-SETUP", "n q"), 0);
         EXPECT_EQ(site.Get(nodes).substr(6, 35), std::string(35, 'N'));
         // The name runs to the screen's edge and no further.
         EXPECT_EQ(site.host.console.screen().scrolls(), 0);
       }});
  cases.push_back(
      {"node list, address of 10,000 digits", [=] {
         Site site(true);
         site.config.ibbs_path = "C:\\TOLM\\IBBS";
         site.host.files.Put("TLM-IBBS.CFG", site.config.ToBytes());
         site.host.files.Put(list,
                             "1:2/" + std::string(10000, '9') + "\r\nBig\r\n");
         EXPECT_EQ(site.Run("-SETUP", "n q"), 1);
         EXPECT_EQ(site.Row1(), std::string("ERROR:037") + kInvalid);
         EXPECT_EQ(site.Get(nodes), "");
       }});

  // A full disk: a write fails midway. Nothing received or exported is
  // lost, and once there is room again a rerun does the work.
  cases.push_back(
      {"full disk, co-ordinator filing a packet", [=] {
         Site site(true);
         const std::string packet = MemberPacket();
         site.host.files.Put(from_member, packet);
         site.host.files.Put("LOGS\\TLM-IBBS.LOG", std::string(2000, 'l'));
         site.host.files.SetCapacity(0);  // nothing more fits
         EXPECT_EQ(site.Run("-IBBSIN"), 1);
         EXPECT_EQ(site.Row1().substr(0, 9), "ERROR:002");
         EXPECT_EQ(site.Get(from_member), packet);
         site.host.files.SetCapacity(static_cast<size_t>(-1));
         EXPECT_EQ(site.Run("-IBBSIN"), 0);
         EXPECT_FALSE(site.Has(from_member));
         EXPECT_EQ(site.Get("TLM-IBBS.PKS"), StatusFrom(kMember, "Member BBS"));
       }});
  cases.push_back(
      {"full disk, GAMEUPG", [=] {
         test_support::TestPlatform host;
         host.files.Put("TOLM.GBL", std::string(88, 'g'));
         host.files.Put("TOLM.DAT", std::string(59 * 40, 'u'));
         host.files.SetCapacity(88 + 59 * 40 + 92 + 1000);
         std::ostringstream err;
         EXPECT_EQ(GameUpgradeMain(host.platform, err), 1);
         EXPECT_NE(err.str().find("disk full"), std::string::npos) << err.str();
         EXPECT_EQ(host.files.Get("TOLMDAT.OLD") + host.files.Get("TOLM.DAT"),
                   std::string(59 * 40, 'u'));
         host.files.SetCapacity(static_cast<size_t>(-1));
         EXPECT_EQ(GameUpgradeMain(host.platform, err), 0) << err.str();
         EXPECT_EQ(host.files.Get("TOLM.DAT").size(), 88u * 40);
         EXPECT_EQ(host.files.Get("TOLMDAT.OLD"), std::string(59 * 40, 'u'));
       }});
  cases.push_back(
      {"full disk, CFGUPG", [=] {
         test_support::TestPlatform host;
         std::string old(510, ' ');
         core::SetField(old, 0, 35, "1:234/56");
         host.files.Put("TLM-IBBS.CFG", old);
         host.files.SetCapacity(510);
         std::ostringstream err;
         EXPECT_EQ(ConfigUpgradeMain(host.platform, err), 1);
         EXPECT_NE(err.str().find("disk full"), std::string::npos) << err.str();
         host.files.SetCapacity(static_cast<size_t>(-1));
         EXPECT_EQ(ConfigUpgradeMain(host.platform, err), 0) << err.str();
         const std::string converted = host.files.Get("TLM-IBBS.CFG");
         ASSERT_EQ(converted.size(), 516u);
         EXPECT_EQ(converted.substr(510), "821151");
       }});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

}  // namespace
