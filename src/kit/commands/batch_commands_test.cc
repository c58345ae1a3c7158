#include <gtest/gtest.h>

#include <tuple>

#include "core/address.h"
#include "core/fields.h"
#include "exchange/mail_program.h"
#include "kit/bbs/context.h"
#include "kit/mail/delivery.h"
#include "kit/testing/kit_league.h"

namespace kit {
namespace {

using test_support::KitLeague;
using test_support::Link;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct BatchTest : ::testing::Test {
  KitLeague league;
  KitLeague::Site& hub = league.hub;
  KitLeague::Site& al = league.al;
  const std::string al_flow = "/al/outbound/00ea0005";
  const std::string hub_flow = "/hub/outbound/00ea0006";

  // A round: the member sends, the hub cycles, the member receives.
  void Round() {
    league.Play(al);
    league.Play(hub);
    ASSERT_EQ(league.Run("send", al), kExitOk) << league.err();
    ASSERT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
    ASSERT_EQ(league.Run("receive", al), kExitOk) << league.err();
  }
};

TEST_F(BatchTest, ARoundDeliversAndEachCommandSaysSoInOneLine) {
  league.Play(al);
  league.Play(hub);
  EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_EQ(league.out(), "send: sent 1 packet, all delivered\n");
  EXPECT_EQ(league.err(), "");
  EXPECT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_EQ(league.out(), "cycle: filed 1 packet, sent 1, all delivered\n");
  EXPECT_EQ(league.Run("receive", al), kExitOk) << league.err();
  EXPECT_EQ(league.out(),
            "receive: fetched 0 files, filed 1 packet, all well\n");
  EXPECT_EQ(league.filed, std::vector<std::string>{"TM863541.001:Al BBS #1"});
  EXPECT_TRUE(league.disk.Has("/al/game/TOP-IBBS.DAT"));
  EXPECT_TRUE(league.Names("/al/data").empty());
  EXPECT_TRUE(league.Names("/al/fido/attach").empty());
}

TEST_F(BatchTest, ARunThatSendsNoPacketSaysWhy) {
  league.Play(al);
  ASSERT_EQ(league.Run("send", al), kExitOk) << league.err();
  const std::string idle =
      "send: sent 0 packets (no new scores: the game writes its send flag "
      "TOLM.PLK when it has some), all delivered\n";
  EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_EQ(league.out(), idle);
  // The module takes an empty flag for none.
  league.disk.Put("/al/game/TOLM.PLK", "");
  EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_EQ(league.out(), idle);
}

TEST_F(BatchTest, AConfigurationAtOddsWithTheSetUpStopsTheRunUpFront) {
  const struct {
    size_t offset;  // of the field changed in al's TLM-IBBS.CFG
    std::string value;
    const char* said;
  } cases[] = {
      {core::Configuration::kCoordinatorFlag.offset, std::string(1, '\5'),
       "TLM-IBBS.CFG says co-ordinator, but this BBS was set up as a member: "
       "tlm-kit config /al coordinator-flag=NO (or key K in TLM-IBBS -SETUP, "
       "C)"},
      {core::Configuration::kRouteToAddress.offset, "1:234/9",
       "TLM-IBBS.CFG routes to 1:234/9, but the hub fido/binkd.cfg knows is "
       "1:234/5: tlm-kit config /al route-to-address=1:234/5 (or key B in "
       "TLM-IBBS -SETUP, C)"},
      {core::Configuration::kNetworkAddress.offset, "1:234/8",
       "TLM-IBBS.CFG has the address 1:234/8, the mail programs 1:234/6: "
       "tlm-kit config /al network-address=1:234/6 (or key A in TLM-IBBS "
       "-SETUP, C)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    KitLeague fresh;
    std::string config = fresh.disk.Get("/al/module/TLM-IBBS.CFG");
    std::string field = c.value;
    if (field.size() > 1) field.resize(35, '\0');
    config.replace(c.offset, field.size(), field);
    fresh.disk.Put("/al/module/TLM-IBBS.CFG", config);
    fresh.Play(fresh.al);
    EXPECT_EQ(fresh.Run("send", fresh.al), kExitFail);
    EXPECT_EQ(fresh.err(),
              "tlm-kit: " + std::string(c.said) + "; nothing was done\n");
    EXPECT_TRUE(fresh.disk.Has("/al/game/TOLM.PLK")) << "the scores wait";
    EXPECT_EQ(fresh.Run("check", fresh.al), kExitFail);
    EXPECT_EQ(fresh.out(), std::string(c.said) + "\n");
  }
}

TEST_F(BatchTest, EachSessionEndIsItsOwnExitAndCheckNamesItsCause) {
  const struct {
    Link link;
    int send;
    const char* said;   // by send
    const char* check;  // by check of the member afterwards
  } cases[] = {
      {Link::kPasswordRefused, kExitFail,
       "mail for 1:234/5 was not delivered: the session password was refused",
       "showed: the session password was refused"},
      {Link::kUnreachable, kExitWait,
       "mail for 1:234/5 waits in the outbound: its server could not be "
       "reached (Connection refused); the next run retries",
       "showed: its server could not be reached (Connection refused)"},
      {Link::kBusy, kExitWait, "the link was busy",
       "showed: the link was busy"},
      {Link::kBrokeOff, kExitWait,
       "mail for 1:234/5 waits in the outbound: the session broke off",
       "showed: the session broke off"},
      {Link::kNotKnown, kExitFail,
       "the co-ordinator 1:234/5 took this BBS's mail without a session "
       "password: it does not know this BBS, which is no longer a member of "
       "the league",
       "showed: it took the session without a password: it does not know "
       "this BBS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    KitLeague fresh;
    fresh.links[fresh.al.address] = c.link;
    fresh.Play(fresh.al);
    EXPECT_EQ(fresh.Run("send", fresh.al), c.send);
    EXPECT_TRUE(Has(fresh.err(), c.said)) << fresh.err();
    EXPECT_EQ(fresh.out(), "");
    fresh.Play(fresh.al);  // the game's export, so check has nothing else
    EXPECT_EQ(fresh.Run("check", fresh.al), kExitFail) << fresh.out();
    EXPECT_TRUE(Has(fresh.out(), c.check)) << fresh.out();
    EXPECT_FALSE(Has(fresh.out(), "is its server up")) << fresh.out();
  }
}

TEST_F(BatchTest, AChildThatTimesOutIsOneProblemLine) {
  for (const char* command : {"send", "receive", "cycle", "check"}) {
    SCOPED_TRACE(command);
    KitLeague fresh;
    fresh.Play(fresh.al);
    fresh.Play(fresh.hub);
    fresh.kit.programs.SetProgram("crashmail", [](const platform::ProgramRun&) {
      platform::ProgramResult result;
      result.end = platform::ProgramResult::End::kTimedOut;
      return result;
    });
    const auto& site = std::string(command) == "cycle" ? fresh.hub : fresh.al;
    EXPECT_EQ(fresh.Run(command, site), kExitFail);
    const std::string said = fresh.err() + fresh.out();
    EXPECT_TRUE(Has(said, "did not finish in")) << said;
    EXPECT_FALSE(Has(said, "Traceback"));
  }
}

TEST_F(BatchTest, MailFromAnAddressNoLongerAMemberIsNamedAndCleared) {
  // 1:234/9 was removed; its session came without a password.
  league.disk.Put("/hub/fido/insecure/TM863544.004", std::string(888, 'x'));
  league.disk.Put("/hub/log/binkd.log",
                  "+ 25 Dec 11:55:39 [9] rcvd: TM863544.004 (888, 888.00 CPS, "
                  "1:234/9@fidonet)\n");
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitFail);
  EXPECT_TRUE(Has(league.err(),
                  "fido/insecure/TM863544.004 came from 1:234/9, which is no "
                  "longer a member of the league: tlm-kit check /hub "
                  "--remove-orphans removes it"))
      << league.err();
  // Its packet sent while it was a member, refused by the cycle after.
  league.disk.AddDirectory("/hub/fido/refused");
  league.disk.Put("/hub/fido/refused/TM863544.003", std::string(888, 'x'));
  league.disk.Put("/hub/fido/refused/TM863544.003.why",
                  "from 1:234/9: its Node ID 863544 is no member's\n");
  EXPECT_EQ(league.Run("check", hub), kExitFail);
  EXPECT_TRUE(Has(league.out(), "no longer a member of the league"));
  EXPECT_EQ(league.Run("check", hub, {"--remove-orphans"}), kExitOk)
      << league.out();
  EXPECT_FALSE(league.disk.Has("/hub/fido/insecure/TM863544.004"));
  EXPECT_FALSE(league.disk.Has("/hub/fido/refused/TM863544.003"));
  EXPECT_EQ(league.Run("check", hub), kExitOk) << league.out();
}

TEST_F(BatchTest, ADeadProcesssBusyFlagIsRemovedAndSaidOnce) {
  league.disk.Put(al_flow + ".bsy", "999999\n");
  league.disk.PassSeconds(7200);
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_EQ(league.err(),
            "tlm-kit: removed outbound/00ea0005.bsy, the busy flag of 1:234/5 "
            "that process 999999 left 2 h ago: it has ended\n");
  EXPECT_EQ(league.filed.size(), 0u);
  EXPECT_EQ(league.Names("/hub/inbound"),
            std::vector<std::string>{"TM863541.001"});
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitOk);
  EXPECT_EQ(league.err(), "");
  // A crashmail's flag names no process; with no crashmail on these
  // settings running it was left by a killed one.
  league.disk.Put(al_flow + ".bsy", "");
  league.disk.PassSeconds(2);
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_TRUE(Has(league.err(),
                  "removed outbound/00ea0005.bsy, the busy "
                  "flag of 1:234/5 that a crashmail left"))
      << league.err();
  // Its pid given since to a process started after the flag was made: the
  // flag's binkd has ended all the same. One as old as its flag holds it.
  league.kit.folders.SetAlive(4713, true);
  for (const uint64_t started : {7300, 60}) {
    SCOPED_TRACE(started);
    league.kit.folders.SetProcessAge(4713, started);
    league.disk.Put(al_flow + ".bsy", "4713\n");
    league.disk.PassSeconds(7200);
    league.Play(al);
    if (started > 7200) {
      EXPECT_EQ(league.Run("send", al), kExitFail) << league.err();
      EXPECT_TRUE(Has(league.err(), "process 4713 still runs")) << league.err();
      continue;
    }
    EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
    EXPECT_EQ(
        league.err(),
        "tlm-kit: removed outbound/00ea0005.bsy, the busy flag of 1:234/5 "
        "that process 4713 left 2 h ago: that pid now belongs to a "
        "process started after the flag was made\n");
  }
}

TEST_F(BatchTest, ADeadFlagAnotherProcessRemovedFirstIsNothingToSay) {
  // The server's upkeep removes the flag while this run asks whether its
  // process still lives.
  league.disk.Put(al_flow + ".bsy", "999999\n");
  league.disk.PassSeconds(7200);
  league.kit.folders.WhenAsked(999999,
                               [&] { league.disk.Remove(al_flow + ".bsy"); });
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_EQ(league.err(), "");
  EXPECT_EQ(league.Names("/hub/inbound"),
            std::vector<std::string>{"TM863541.001"});
}

TEST_F(BatchTest, ALiveBusyFlagWaitsAndAfterAnHourNeedsTheSysop) {
  league.kit.folders.SetAlive(4711, true);
  league.disk.Put(al_flow + ".bsy", "4711\n");
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitWait);
  EXPECT_TRUE(Has(league.err(),
                  "mail for 1:234/5 is kept aside by crashmail "
                  "(fido/attach/TM863541.001: the link was busy, "
                  "outbound/00ea0005.bsy, process 4711, 0 s)"))
      << league.err();
  EXPECT_EQ(league.Run("receive", al), kExitWait) << "it fetched nothing";
  EXPECT_TRUE(Has(league.err(), "binkd made no session with the hub 1:234/5"))
      << league.err();

  league.disk.PassSeconds(3601);
  league.disk.Put(hub_flow + ".bsy", "4711\n");
  league.disk.SetSecondsSinceWritten(hub_flow + ".bsy", 3601);
  const std::string busy =
      "has been busy for 60 min (outbound/00ea0005.bsy, process 4711 still "
      "runs)";
  EXPECT_EQ(league.Run("send", al), kExitFail);
  EXPECT_TRUE(Has(league.err(), busy)) << league.err();
  EXPECT_EQ(league.Run("check", al), kExitFail);
  EXPECT_TRUE(Has(league.out(), busy)) << league.out();
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitFail);
  EXPECT_TRUE(
      Has(league.err(), "the link with 1:234/6 has been busy for 60 min"))
      << league.err();
}

// A copy no message of this run made, without its flow file while another
// crashmail of the BBS runs: that crashmail may be between the two writes,
// so the run waits (75) for the next to judge it; with none running it is
// the full disk's copy.
TEST_F(BatchTest, ACopyAnotherCrashmailMayBeWritingIsJudgedByTheNextRun) {
  league.disk.Put("/al/fido/attach/TM863541.009", "packet");
  league.kit.folders.AddProcess(
      75, {"crashmail", "TOSS", "SETTINGS", "/al/fido/crashmail.prefs"});
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitWait) << league.err();
  EXPECT_TRUE(Has(league.err(),
                  "fido/attach/TM863541.009 is a packet copy that no flow "
                  "file names yet while a crashmail of this BBS runs (pid "
                  "75)"))
      << league.err();
  KitLeague alone;
  alone.disk.Put("/al/fido/attach/TM863541.009", "packet");
  alone.Play(alone.al);
  EXPECT_EQ(alone.Run("send", alone.al), kExitFail);
  EXPECT_TRUE(Has(alone.err(),
                  "fido/attach/TM863541.009 is a packet copy "
                  "that no flow file names, so binkd never"))
      << alone.err();
}

TEST_F(BatchTest, AFullDiskNeverEndsInExitZero) {
  // crashmail on a nearly full disk: the copy made and no flow file, or
  // not even the copy; either way the message is gone.
  const struct {
    test_support::Full full;
    const char* said;  // by send
  } cases[] = {
      {test_support::Full::kNoFlowFile,
       "fido/attach/TM863541.001 is a packet copy that no flow file names, so "
       "binkd never sends it"},
      {test_support::Full::kNothing,
       "crashmail took the message for data/TM863541.001 but queued no copy "
       "of it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    KitLeague fresh;
    fresh.full = c.full;
    fresh.Play(fresh.al);
    EXPECT_EQ(fresh.Run("send", fresh.al), kExitFail);
    EXPECT_TRUE(Has(fresh.err(), c.said)) << fresh.err();
    EXPECT_TRUE(fresh.disk.Has("/al/data/TM863541.001")) << "the packet stays";
    fresh.full = test_support::Full::kNo;
    EXPECT_EQ(fresh.Run("check", fresh.al), kExitFail);
    EXPECT_TRUE(
        Has(fresh.out(), c.full == test_support::Full::kNoFlowFile
                             ? "fido/attach/TM863541.001 is a packet copy"
                             : "data/TM863541.001 is a packet that no "
                               "message names"))
        << fresh.out();
  }
}

TEST_F(BatchTest, AStatsFileCrashmailWouldRefuseIsSetAsideAndTheRunGoesOn) {
  league.disk.Put("/al/fido/crashmail.stats", "CS");
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_TRUE(Has(league.err(),
                  "fido/crashmail.stats is not in crashmail's "
                  "format"));
  EXPECT_EQ(league.disk.Get("/al/fido/crashmail.stats.bad"), "CS");
  EXPECT_FALSE(league.disk.Has("/al/fido/crashmail.stats"));
}

TEST_F(BatchTest, MessagesCrashmailKeepsMarkedSentAreDoneWith) {
  // Attach Flag HOLD and Direct Flag NO on both sides: crashmail exports
  // the messages and keeps them, marked Sent, in netmail/.
  league.direct = false;
  for (const KitLeague::Site* site : {&hub, &al}) {
    std::string config = league.disk.Get(site->root + "/module/TLM-IBBS.CFG");
    config[core::Configuration::kAttachFlag.offset] = 0;
    config[core::Configuration::kDirectFlag.offset] = 0;
    league.disk.Put(site->root + "/module/TLM-IBBS.CFG", config);
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Round();
    EXPECT_EQ(league.filed.size(), static_cast<size_t>(round + 1));
    for (const KitLeague::Site* site : {&hub, &al}) {
      EXPECT_TRUE(league.Names(site->root + "/netmail").empty());
      EXPECT_TRUE(league.Names(site->root + "/data").empty());
    }
  }
  EXPECT_EQ(league.Run("check", al), kExitOk) << league.out();
  // One that an earlier run left goes at the next send.
  std::string stuck = league.Message(hub, "/al/data/TM863541.001");
  const auto sent = static_cast<int16_t>(
      core::GetInt16(stuck, exchange::StoredMessage::kAttribute.offset) |
      exchange::StoredMessage::kSent);
  core::PutInt16(stuck, exchange::StoredMessage::kAttribute.offset, sent);
  league.disk.Put("/al/netmail/2.msg", stuck);
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_TRUE(league.Names("/al/netmail").empty());
}

// A stored netmail message as another mail program writes it.
std::string Netmail(const std::string& from_name, const std::string& from,
                    const std::string& to, int16_t attribute,
                    const std::string& text) {
  using exchange::StoredMessage;
  std::string bytes(StoredMessage::kHeaderLength, '\0');
  bytes.replace(StoredMessage::kFromName.offset, from_name.size(), from_name);
  bytes.replace(StoredMessage::kToName.offset, 5, "Sysop");
  bytes.replace(StoredMessage::kSubject.offset, 5, "Hello");
  const core::Address a = core::ParseAddress(from);
  const core::Address b = core::ParseAddress(to);
  const std::pair<core::Field, int64_t> words[] = {
      {StoredMessage::kOriginZone, a.zone},
      {StoredMessage::kOriginNet, a.net},
      {StoredMessage::kOriginNode, a.node},
      {StoredMessage::kDestinationZone, b.zone},
      {StoredMessage::kDestinationNet, b.net},
      {StoredMessage::kDestinationNode, b.node},
      {StoredMessage::kAttribute, attribute}};
  for (const auto& [field, value] : words)
    core::PutInt16(bytes, field.offset, static_cast<int16_t>(value));
  return bytes + text + std::string(1, '\0');
}

// Netmail the module did not write, to or from any BBS, is set aside and
// named once; the runs' exits are what the league's own mail earns.
TEST_F(BatchTest, NetmailThatIsNotTheLeaguesIsSetAsideAndNamedOnce) {
  using exchange::StoredMessage;
  Round();
  constexpr int16_t kImported =
      StoredMessage::kPrivate | StoredMessage::kFileAttached;
  const std::string imitation = league.Message(al, "/hub/data/TM863541.009");
  const struct {
    std::string path;
    std::string bytes;
  } foreign[] = {
      // Imported by the toss: from a member, to this BBS.
      {"/al/netmail/7.msg",
       Netmail("Mallory", "1:234/9", "1:234/6", 0, "Hi Al\r")},
      // The sysop's own, to another member.
      {"/al/netmail/8.msg", Netmail("Al Sysop", "1:234/6", "1:234/7",
                                    StoredMessage::kLocal, "Hi\r")},
      // One that looks like the module's but came in.
      {"/al/netmail/9.MSG",
       imitation.substr(0, StoredMessage::kAttribute.offset) +
           std::string("\x11\x00", 2) +
           imitation.substr(StoredMessage::kAttribute.end())},
      {"/al/fido/held/2.msg",
       Netmail("Al Sysop", "1:234/6", "1:234/9", StoredMessage::kLocal, "")},
      // To the co-ordinator itself, and one crashmail could not route.
      {"/hub/netmail/4.msg",
       Netmail("Al Sysop", "1:234/6", "1:234/5", kImported, "Dear hub\r")},
      {"/hub/fido/bad/3.msg",
       Netmail("Al Sysop", "1:234/6", "1:234/99", kImported, "Lost\r")},
  };
  for (const auto& f : foreign) league.disk.Put(f.path, f.bytes);
  league.Play(al);
  league.Play(hub);
  ASSERT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_NE(league.out().find("send: sent 1 packet, all delivered"),
            std::string::npos);
  const std::string said = league.err();
  EXPECT_TRUE(Has(said,
                  "tlm-kit: netmail/7.msg, a netmail from 1:234/9 (Mallory) to "
                  "1:234/6 (Sysop), subject \"Hello\", is not the league's: "
                  "set aside as fido/foreign/2.msg"))
      << said;
  for (const char* name : {"netmail/8.msg", "netmail/9.MSG", "fido/held/2.msg"})
    EXPECT_TRUE(Has(said, std::string(name) + ", a netmail from ")) << name;
  EXPECT_EQ(league.Names("/al/fido/foreign"),
            (std::vector<std::string>{"2.msg", "3.msg", "4.msg", "5.msg"}));
  EXPECT_TRUE(league.Names("/al/netmail").empty());
  ASSERT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_TRUE(Has(league.err(), "netmail/4.msg, a netmail from 1:234/6"));
  EXPECT_TRUE(Has(league.err(), "fido/bad/3.msg, a netmail from 1:234/6"));
  EXPECT_EQ(league.Names("/hub/fido/foreign").size(), 2u);
  // Named once: set aside, it is no one's problem.
  for (KitLeague::Site* site : {&al, &hub}) {
    EXPECT_EQ(league.Run("check", *site), kExitOk) << league.out();
    EXPECT_FALSE(Has(league.out() + league.err(), "foreign"));
  }
  ASSERT_EQ(league.Run("receive", al), kExitOk) << league.err();
  EXPECT_FALSE(Has(league.err(), "foreign"));
  // Found by check first, it is set aside there.
  league.disk.Put("/al/netmail/3.msg", foreign[0].bytes);
  EXPECT_EQ(league.Run("check", al), kExitOk) << league.out();
  EXPECT_TRUE(Has(league.err(), "netmail/3.msg, a netmail from 1:234/9"));
}

// What binkd's server refused from a peer between two runs is named once
// by the next, and fails nothing.
TEST_F(BatchTest, FilesBinkdRefusedAreNamedOnceByTheNextRun) {
  Round();
  const std::string session =
      "+ 03 Jan 14:36:14 [299] incoming session with 127.0.0.1\n"
      "+ 03 Jan 14:36:14 [299] addr: 1:234/6@fidonet\n"
      "? 03 Jan 14:36:14 [299] skipping TM863541.999 (destructive, 1048576 "
      "byte(s), mask TM*)\n"
      "+ 03 Jan 14:36:14 [299] done (from 1:234/6@fidonet, OK, S/R: 0/1 "
      "(0/0 bytes))\n";
  league.disk.Put("/hub/log/binkd.log",
                  league.disk.Get("/hub/log/binkd.log") + session);
  const std::string named =
      "tlm-kit: binkd refused TM863541.999 (1048576 bytes, from 1:234/6, 03 "
      "Jan 14:36:14): it is no file of the league (its packets TM*, its "
      "netmail packets *.pkt) or larger than any it sends (64 KiB); nothing "
      "of it was written and the sender was told to drop it; nothing is "
      "needed here, but if it goes on, ask the sysop of 1:234/6 what it "
      "sends\n";
  league.Play(al);
  league.Play(hub);
  ASSERT_EQ(league.Run("send", al), kExitOk) << league.err();
  ASSERT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_TRUE(Has(league.err(), named)) << league.err();
  ASSERT_EQ(league.Run("check", hub), kExitOk) << league.out();
  EXPECT_FALSE(Has(league.err(), "binkd refused"));
  // A log rotated since is read from its start; the free space refusal
  // names no size.
  league.disk.Put("/hub/log/binkd.log",
                  "+ 03 Jan 14:51:48 [53] skipping dcb5e45b.pkt "
                  "(non-destructive)\n");
  ASSERT_EQ(league.Run("check", hub), kExitOk) << league.out();
  EXPECT_TRUE(Has(league.err(),
                  "binkd refused dcb5e45b.pkt (03 Jan 14:51:48) for want of "
                  "space: the disk would keep less than the 4 MiB binkd's "
                  "settings ask for (minfree); free space, and the sender "
                  "offers it again at its next call"))
      << league.err();
}

TEST_F(BatchTest, CheckNamesAnEarlierConfigurationAndABadStatsFileOnce) {
  league.Play(hub);
  league.Play(al);
  // The earlier layout ends before the Node ID; the module refuses it.
  const std::string config = league.disk.Get("/hub/module/TLM-IBBS.CFG");
  league.disk.Put("/hub/module/TLM-IBBS.CFG", config.substr(0, 510));
  EXPECT_EQ(league.Run("check", hub), kExitFail);
  EXPECT_EQ(league.out(),
            "TLM-IBBS.CFG is in the 510-byte layout of the versions before "
            "3.0.0, which TLM-IBBS does not run on: convert it with CFGUPG in "
            "/hub/module (cd there, then run CFGUPG)\n");

  // crashmail does not start with it, SETTINGS neither: one line.
  league.disk.Put("/al/fido/crashmail.stats", "CS");
  EXPECT_EQ(league.Run("check", al), kExitFail);
  EXPECT_EQ(league.out(),
            "fido/crashmail.stats is not in crashmail's format (a crashmail "
            "ended while writing it), and crashmail refuses to start with it: "
            "the next send, receive or cycle sets it aside, or mv "
            "/al/fido/crashmail.stats /al/fido/crashmail.stats.bad\n");
}

TEST_F(BatchTest, ACycleOverAMemberListedTwiceSendsNothingAndSaysWhy) {
  const std::string list = league.disk.Get("/hub/module/TLM-NODE.LST");
  league.disk.Put("/hub/module/TLM-NODE.LST", list + list);
  league.Play(al);
  ASSERT_EQ(league.Run("send", al), kExitOk) << league.err();
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitFail);
  EXPECT_EQ(league.err(),
            "tlm-kit: entries 1 and 2 of the node list are both 1:234/6, so "
            "each cycle would send it two packets: tlm-kit remove-member /hub "
            "--address 1:234/6 removes both, then add-member adds it again; "
            "nothing was done\n");
  EXPECT_TRUE(league.filed.empty());
  EXPECT_TRUE(league.Names("/hub/outbound").empty());
  EXPECT_TRUE(league.Names("/hub/netmail").empty());
}

TEST_F(BatchTest, APacketBinkdLogsOnlyAMomentAfterItArrivedIsFiled) {
  // binkd's server put the packet in the inbound, and is slow to log it.
  const std::string log = league.Log(hub, "binkd.log");
  league.Arrive(hub, "TM863541.002", "Al BBS #2" + std::string(879, ' '),
                al.address);
  const std::string logged = league.Log(hub, "binkd.log");
  league.disk.Put("/hub/log/binkd.log", log);
  league.kit.folders.DuringNextPause(
      [&] { league.disk.Put("/hub/log/binkd.log", logged); });
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_EQ(league.filed, (std::vector<std::string>{"TM863541.002:Al BBS #2"}));
  EXPECT_FALSE(league.disk.Has("/hub/fido/refused/TM863541.002"));
}

TEST_F(BatchTest, OneSendersPacketsAreFiledInTheOrderTheyWereNumbered) {
  // The member's clock stepped back between 999 and 001: binkd kept its
  // times, so the newer packet is dated earlier.
  league.Arrive(hub, "TM863541.999", "Al BBS #999" + std::string(877, ' '),
                al.address);
  league.Arrive(hub, "TM863541.001", "Al BBS #1" + std::string(879, ' '),
                al.address);
  league.disk.SetSecondsSinceWritten("/hub/inbound/TM863541.999", 10);
  league.disk.SetSecondsSinceWritten("/hub/inbound/TM863541.001", 500);
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_EQ(league.filed, (std::vector<std::string>{"TM863541.999:Al BBS #999",
                                                    "TM863541.001:Al BBS #1"}));
}

TEST_F(BatchTest, AMemberFilesTheNewestResultAlsoAcrossANewSeason) {
  // Fifteen results of the old season waited when the co-ordinator began
  // a new one, whose numbers start again; then its first result came.
  const std::string prefix = "/al/inbound/TM" + al.node_id + ".";
  // All in the hub's sessions.
  std::string log =
      "+ 25 Dec 11:54:01 [8] incoming session with 127.0.0.1\n"
      "+ 25 Dec 11:54:01 [8] addr: 1:234/5@fidonet\n"
      "+ 25 Dec 11:54:01 [8] pwd protected session (MD5)\n";
  auto result = [&](const std::string& number, const std::string& content,
                    uint64_t age) {
    league.disk.Put(prefix + number,
                    content + std::string(888 - content.size(), ' '));
    league.disk.SetSecondsSinceWritten(prefix + number, age);
    log += "+ 25 Dec 11:54:01 [8] rcvd: TM" + al.node_id + "." + number +
           " (888, 8.00 CPS, 1:234/5@fidonet)\n";
  };
  for (int n = 20; n <= 76; n += 4)
    result("0" + std::to_string(n), "old #" + std::to_string(n), 1000 - n);
  result("002", "new season", 10);
  // A damaged copy is the module's to refuse, not a result to file.
  league.disk.Put(prefix + "003", "short");
  league.disk.Put("/al/log/binkd.log", log);
  EXPECT_EQ(league.Run("receive", al), kExitFail);
  EXPECT_TRUE(Has(league.err(), "TM" + al.node_id + ".003")) << league.err();
  EXPECT_EQ(core::TrimRight(league.disk.Get("/al/game/TOP-IBBS.DAT")),
            "new season");
  EXPECT_EQ(league.Names("/al/fido/superseded").size(), 15u);
  EXPECT_TRUE(Has(league.Log(al, "tlm-kit.log"),
                  "inbound/TM" + al.node_id +
                      ".076 set aside in "
                      "fido/superseded: inbound/TM" +
                      al.node_id + ".002 came after it"));
  // The next receive has nothing to set aside and says all is well.
  EXPECT_EQ(league.Run("receive", al), kExitOk) << league.err();
  EXPECT_EQ(league.out(),
            "receive: fetched 0 files, filed 0 packets, all well\n");
}

TEST_F(BatchTest, ReceiveSaysHowManyOlderResultsItSetAside) {
  league.Play(al);
  ASSERT_EQ(league.Run("send", al), kExitOk) << league.err();
  for (int night = 0; night < 3; ++night) {
    league.Play(hub);
    ASSERT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  }
  EXPECT_EQ(league.Run("receive", al), kExitOk) << league.err();
  EXPECT_EQ(league.out(),
            "receive: fetched 0 files, filed 1 packet, set aside 2 older "
            "results, all well\n");
  EXPECT_EQ(core::TrimRight(league.disk.Get("/al/game/TOP-IBBS.DAT")),
            "Hub BBS #3");
}

TEST_F(BatchTest, RefusedPacketsGoToFidoRefusedAndCheckNamesThem) {
  league.disk.Put("/hub/inbound/TM863541.002", "short");
  league.disk.Put("/hub/log/binkd.log",
                  "+ 25 Dec 11:54:02 [8] rcvd: TM863541.002 (5, 5.00 CPS, "
                  "1:234/6@fidonet)\n");
  league.disk.Put("/hub/inbound/0badf00d.pkt.bad", "garbage");
  league.kit.folders.AddSpecial("/hub/inbound/TM863541.003",
                                platform::EntryKind::kFifo);
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitFail);
  const std::string err = league.err();
  EXPECT_TRUE(Has(err,
                  "inbound/TM863541.002 (from 1:234/6) was refused by "
                  "TLM-IBBS -IBBSIN: its 5 bytes are not the 888 of a "
                  "packet; moved to fido/refused/TM863541.002"))
      << err;
  EXPECT_TRUE(Has(err,
                  "inbound/TM863541.003 was refused by TLM-IBBS -IBBSIN: "
                  "it is a FIFO"))
      << err;
  EXPECT_TRUE(Has(err,
                  "inbound/0badf00d.pkt.bad was refused: crashmail could "
                  "not toss it"))
      << err;
  EXPECT_EQ(league.disk.Get("/hub/fido/refused/TM863541.002"), "short");
  EXPECT_TRUE(
      Has(league.Log(hub, "tlm-kit.log"), "inbound/TM863541.002 refused"));
  // The next cycle has nothing to say; check names each until removed.
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_EQ(league.Run("check", hub), kExitFail);
  EXPECT_TRUE(Has(league.out(),
                  "fido/refused/TM863541.002: from 1:234/6: its 5 bytes are "
                  "not the 888 of a packet; look at it, then remove it"))
      << league.out();
  EXPECT_TRUE(Has(league.out(), "fido/refused/0badf00d.pkt.bad: crashmail"));
}

// binkd's server finishes receiving a netmail packet while crashmail
// tosses: it was not there when crashmail looked, so it waits for the next
// toss instead of being refused as one crashmail cannot read.
TEST_F(BatchTest, APacketArrivingDuringTheTossWaitsForTheNext) {
  bool delivered = false;
  league.after_toss = [&] {
    if (delivered) return;
    league.disk.Put("/hub/inbound/8c9ed322.pkt", "netmail");
    delivered = true;
  };
  league.Play(al);
  ASSERT_EQ(league.Run("send", al), kExitOk) << league.err();
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_TRUE(delivered);
  EXPECT_FALSE(league.kit.folders.Status("/hub/fido/refused"));
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_FALSE(league.disk.Has("/hub/inbound/8c9ed322.pkt"));
  EXPECT_FALSE(league.kit.folders.Status("/hub/fido/refused"));
}

// A packet that came without a session password is never filed, so moving
// it into the inbound is no remedy; netmail may be moved there.
TEST_F(BatchTest, AFileWithoutASessionPasswordGetsTheRemedyOfItsKind) {
  league.disk.Put("/hub/fido/insecure/TM863541.004", std::string(888, 'x'));
  league.disk.Put("/hub/fido/insecure/0badf00d.pkt", "netmail");
  auto names_both = [](const std::string& text) {
    EXPECT_TRUE(Has(text,
                    "fido/insecure/TM863541.004 came in without a session "
                    "password"))
        << text;
    EXPECT_TRUE(Has(text, "so this one is never filed: remove it")) << text;
    EXPECT_TRUE(Has(text, "0badf00d.pkt came in without a session password"));
    EXPECT_TRUE(
        Has(text, "fido/binkd.cfg does not know): move it to inbound/") ||
        Has(text, "fido/binkd.cfg does not know: move it to inbound/"))
        << text;
  };
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitFail);
  names_both(league.err());
  EXPECT_EQ(league.Run("check", hub), kExitFail);
  names_both(league.out());
}

// A packet counts only for the BBS whose own session brought it: a member's
// packet on the co-ordinator, a result on a member. Anything else goes to
// fido/refused with a note of the session and of whom it claims to be
// from, and check names it with the remedy.
TEST_F(BatchTest, APacketNoSessionOfItsSenderBroughtIsRefused) {
  const std::string al_packet = "TM" + al.node_id + ".007";
  const std::string result = "TM" + al.node_id + ".044";
  struct Case {
    const char* what;
    bool at_hub;
    std::string from;  // "" when the log names no session
    bool password;
    std::string said;
  } cases[] = {
      {"another member's session", true, "1:234/9", true,
       "inbound/" + al_packet +
           " (from 1:234/9) was refused: it is named as a packet of member "
           "1:234/6 (Al BBS), but came in the session of 1:234/9; nothing of "
           "it is filed"},
      {"no password", true, "1:234/6", false,
       "inbound/" + al_packet +
           " (from 1:234/6) was refused: it came from 1:234/6 in a session "
           "its password did not protect"},
      {"no session at all", true, "", true,
       "inbound/" + al_packet +
           " was refused: binkd's log (log/binkd.log) names no session that "
           "brought it, so nothing shows that member 1:234/6 (Al BBS) sent "
           "it"},
      {"a result from a stranger", false, "1:234/9", true,
       "inbound/" + result +
           " (from 1:234/9) was refused: it is named as a packet of the hub "
           "1:234/5, but came in the session of 1:234/9; nothing of it is "
           "filed: the next receive fetches the hub's own result"},
      {"a result without a password", false, "1:234/5", false,
       "inbound/" + result +
           " (from 1:234/5) was refused: it came from "
           "1:234/5 in a session its password did not"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KitLeague fresh;
    KitLeague::Site& site = c.at_hub ? fresh.hub : fresh.al;
    const std::string name = c.at_hub ? al_packet : result;
    const std::string bytes = "forged" + std::string(882, ' ');
    if (c.from.empty())
      fresh.disk.Put(site.root + "/inbound/" + name, bytes);
    else
      fresh.Arrive(site, name, bytes, c.from, c.password);
    fresh.Play(site);
    EXPECT_EQ(fresh.Run(c.at_hub ? "cycle" : "receive", site), kExitFail);
    EXPECT_TRUE(Has(fresh.err(), c.said)) << fresh.err();
    EXPECT_TRUE(fresh.filed.empty());
    EXPECT_FALSE(fresh.disk.Has("/al/game/TOP-IBBS.DAT"));
    EXPECT_EQ(fresh.disk.Get(site.root + "/fido/refused/" + name), bytes);
    const std::string why =
        fresh.disk.Get(site.root + "/fido/refused/" + name + ".why");
    EXPECT_EQ(why.rfind(c.from.empty() ? "binkd's log" : "from " + c.from, 0),
              0u)
        << why;
    // Named by check until removed, with what to do.
    EXPECT_EQ(fresh.Run("check", site), kExitFail);
    EXPECT_TRUE(Has(fresh.out(), "fido/refused/" + name + ": " +
                                     why.substr(0, why.size() - 1)))
        << fresh.out();
    EXPECT_TRUE(Has(fresh.out(), "look at it, then remove it"));
  }
}

TEST_F(BatchTest, OtherBbsesTextIsShownAsGlyphs) {
  league.disk.Put("/hub/module/TLM-NODE.LST",
                  "1:234/6\r\nAl \x1b]0;owned\x07\x1b[2J\r\n");
  league.disk.Put("/hub/fido/binkd.cfg", "address 1:234/5@fidonet\n");
  league.disk.Put("/hub/inbound/TM\x1b[2J.001", "x");
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitFail);
  EXPECT_EQ(league.err().find('\x1b'), std::string::npos) << league.err();
  EXPECT_EQ(league.Run("check", hub), kExitFail);
  EXPECT_EQ(league.out().find('\x1b'), std::string::npos) << league.out();
  EXPECT_TRUE(Has(league.out(), "1:234/6 (Al \xe2\x86\x90]0;owned"))
      << league.out();
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST_F(BatchTest, AStaleCrashmailLockIsNamedAndRemovedWhenItsOwnerIsGone) {
  const std::string lock = "/al/fido/crashmail.prefs.busy";
  // Its crashmail was killed three hours ago: removed, and crashmail runs.
  league.disk.Put(lock, "");
  league.disk.SetSecondsSinceWritten(lock, 3 * 3600);
  league.kit.folders.AddProcess(70, {"/usr/bin/crashmail", "SCAN", "SETTINGS",
                                     "/other/fido/crashmail.prefs"});
  league.kit.folders.AddProcess(72, {"crashmail", "SCAN"});
  league.kit.folders.AddSpecial("/proc/72/cwd", platform::EntryKind::kSymlink,
                                "/other/fido");
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_TRUE(Has(league.err(),
                  "removed fido/crashmail.prefs.busy, "
                  "crashmail's lock left 3 h ago"))
      << league.err();
  EXPECT_FALSE(league.disk.Has(lock));

  // A crashmail of these settings runs (started by hand in fido/, its
  // settings path relative): named with its pid and age, and this run
  // leaves crashmail's work to it; past an hour it is a problem.
  league.kit.folders.AddProcess(
      71, {"crashmail", "TOSS", "SETTINGS", "crashmail.prefs"});
  league.kit.folders.AddSpecial("/proc/71/cwd", platform::EntryKind::kSymlink,
                                "/al/fido");
  league.disk.Put(lock, "");
  league.disk.SetSecondsSinceWritten(lock, 30);
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitWait);
  EXPECT_TRUE(Has(league.err(),
                  "crashmail (pid 71) holds its lock "
                  "fido/crashmail.prefs.busy for 30 s"))
      << league.err();
  league.disk.SetSecondsSinceWritten(lock, 2 * 3600);
  EXPECT_EQ(league.Run("send", al), kExitFail);
  EXPECT_EQ(league.Run("check", al), kExitFail);
  EXPECT_TRUE(Has(league.out(),
                  "crashmail (pid 71) has held its lock "
                  "fido/crashmail.prefs.busy for 2 h"))
      << league.out();
  EXPECT_TRUE(league.disk.Has("/al/data/TM863541.002")) << "nothing lost";
  EXPECT_EQ(league.Names("/al/netmail").size(), 1u);
}

TEST_F(BatchTest, CheckReportsEveryProblemEvenWhenAFileCannotBeRead) {
  league.disk.Put("/hub/fido/partial/TM863541.007", "half");
  league.disk.SetSecondsSinceWritten("/hub/fido/partial/TM863541.007", 90000);
  league.disk.Put("/hub/fido/partial/TM863541.008", "arriving");
  league.disk.Put("/hub/netmail/5.msg", std::string(200, '\0'));
  league.Play(hub);
  league.kit.host.seam.KeepTrace();
  ASSERT_EQ(league.Run("check", hub), kExitFail);
  const std::string all = league.out();
  EXPECT_TRUE(Has(all,
                  "fido/partial/TM863541.007 is a file binkd began to "
                  "receive 25 h ago and never finished"))
      << all;
  EXPECT_FALSE(Has(all, "TM863541.008"));
  // The message cannot be read: a line of its own, and every later
  // problem still comes.
  long read = 0;
  const auto& trace = league.kit.host.seam.trace();
  for (size_t i = 0; i < trace.size(); ++i) {
    if (read == 0 && trace[i] == "read /hub/netmail/5.msg")
      read = static_cast<long>(i) + 1;
  }
  ASSERT_GT(read, 0);
  const long before = league.kit.host.seam.operations();
  league.kit.host.seam.FailAt(before + read);
  EXPECT_EQ(league.Run("check", hub), kExitFail);
  EXPECT_TRUE(Has(league.out(), "could not check the messages"))
      << league.out();
  EXPECT_TRUE(Has(league.out(), "fido/partial/TM863541.007")) << league.out();
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST_F(BatchTest, ANodeBusyForAServerSessionIsScannedAndCalledAgain) {
  // The hub's server is in session with the member when the cycle scans;
  // the session ends while the cycle calls.
  league.kit.folders.SetAlive(4711, true);
  league.disk.Put(hub_flow + ".bsy", "4711\n");
  league.after_call = [&] {
    if (league.disk.Has(hub_flow + ".bsy"))
      league.disk.Remove(hub_flow + ".bsy");
    league.kit.folders.SetAlive(4711, false);
  };
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_EQ(league.Names("/al/inbound").size(), 1u);
  EXPECT_TRUE(league.Names("/hub/fido/attach").empty());
}

TEST_F(BatchTest, ReceiveSendsWhatTheTossQueuedForTheHub) {
  // An earlier send met the hub busy: crashmail kept the packet aside, and
  // the toss of this receive queues it.
  league.disk.Put("/al/fido/attach/TM863541.004", std::string(888, 'x'));
  league.disk.Put("/al/fido/attach/TM863541.004.orphan",
                  "Crash 1:234/5.0 Delete\n");
  EXPECT_EQ(league.Run("receive", al), kExitOk) << league.err();
  EXPECT_EQ(league.Names("/hub/inbound"),
            std::vector<std::string>{"TM863541.004"});
  EXPECT_TRUE(league.Names("/al/outbound").empty());
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST_F(BatchTest, APacketWhoseCopyTheServerSentLeavesData) {
  // A cycle stopped after crashmail queued the copy; a member's call then
  // fetched it from the hub's server.
  league.disk.Put("/hub/data/TM863541.002", std::string(888, 'x'));
  league.disk.Put("/hub/log/binkd.log",
                  "+ 25 Dec 11:54:02 [9] sent: /hub/fido/attach/TM863541.002 "
                  "(888, 888.00 CPS, 1:234/6@fidonet)\n");
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_FALSE(league.disk.Has("/hub/data/TM863541.002"));
}

TEST_F(BatchTest, AnEmptyPacketAStoppedModuleLeftGoesWhenNoModuleRuns) {
  // TLM-IBBS was stopped just after it made the packet: no byte of it, no
  // message names it.
  league.disk.Put("/hub/data/TM863541.003", "");
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_FALSE(league.disk.Has("/hub/data/TM863541.003"));
  EXPECT_TRUE(Has(league.Log(hub, "tlm-kit.log"),
                  "data/TM863541.003 removed: an empty packet"));
}

TEST_F(BatchTest, APacketNoMessageNamesGoesOnlyWhenNothingCanStillSendIt) {
  // TLM-IBBS was stopped between writing a packet and its message. A
  // message elsewhere that names the packet, a copy the tosser keeps aside,
  // or a module running keeps it.
  const std::string packet = "/hub/data/TM863541.003";
  struct Case {
    const char* what;
    std::string bytes;
    const char* message_at;  // a message naming the packet, or null
    bool kept_aside, module_runs, removed;
  };
  const Case cases[] = {
      {"empty", "", nullptr, false, false, true},
      {"partial", std::string(100, 'x'), nullptr, false, false, true},
      {"whole", std::string(888, 'x'), nullptr, false, false, true},
      {"held", std::string(888, 'x'), "/hub/fido/held/1.msg", false, false,
       false},
      {"bad", std::string(888, 'x'), "/hub/fido/bad/1.msg", false, false,
       false},
      {"kept aside", std::string(888, 'x'), nullptr, true, false, false},
      {"module runs", std::string(888, 'x'), nullptr, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    league.disk.Put(packet, c.bytes);
    if (c.message_at) league.disk.Put(c.message_at, league.Message(al, packet));
    if (c.kept_aside) {
      // crashmail met the member busy (a server session that still runs)
      // and keeps its copy under a name of its own.
      league.disk.Put("/hub/fido/attach/TM863541.003.orphan",
                      "Crash 1:234/6.0 Delete\n");
      league.disk.Put(hub_flow + ".bsy", "4711\n");
    }
    league.kit.folders.SetLockBusy(c.module_runs);
    league.kit.folders.SetAlive(4711, c.kept_aside);
    Bbs bbs(league.kit.context, "/hub");
    Report report(bbs, "cycle");
    EXPECT_TRUE(Scan(bbs, report).ran);
    league.kit.folders.SetLockBusy(false);
    EXPECT_EQ(league.disk.Has(packet), !c.removed);
    EXPECT_EQ(Has(league.Log(hub, "tlm-kit.log"),
                  "data/TM863541.003 removed: " +
                      std::string(c.bytes.empty() ? "an empty packet"
                                                  : "a packet no message "
                                                    "names (a TLM-IBBS run "
                                                    "stopped before it wrote "
                                                    "its message)")),
              c.removed);
    const std::string left_behind[] = {
        packet, "/hub/log/tlm-kit.log", c.message_at ? c.message_at : "",
        "/hub/fido/attach/TM863541.003.orphan", hub_flow + ".bsy"};
    for (const std::string& left : left_behind)
      if (league.disk.Has(left)) league.disk.Remove(left);
  }
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST_F(BatchTest, APeerThatAnsweredBusyIsCalledOnceMore) {
  // The hub's server was still ending its last session with the member.
  league.links[al.address] = Link::kBusy;
  league.after_call = [&] { league.links[al.address] = Link::kOk; };
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_EQ(league.Names("/hub/inbound"),
            std::vector<std::string>{"TM863541.001"});
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST_F(BatchTest, PacketsTheCyclesCallsBringAreFiledInTheSameCycle) {
  // The member's send met the hub busy; its packet waits at the member,
  // and the hub's call fetches it after -IBBSIN ran.
  league.Play(al);
  league.links[al.address] = Link::kUnreachable;
  EXPECT_EQ(league.Run("send", al), kExitWait);
  league.Play(hub);
  EXPECT_EQ(league.Run("cycle", hub), kExitOk) << league.err();
  EXPECT_EQ(league.filed, std::vector<std::string>{"TM863541.001:Al BBS #1"});
  EXPECT_EQ(league.out(), "cycle: filed 1 packet, sent 2, all delivered\n");
}

TEST_F(BatchTest, ASecondResultOfTheCycleGoesOnlyToTheMembersWhosePacketsCame) {
  // After the late packets' -IBBSOUT: its message for al, whose packet
  // came, stays; its message for bo goes with its packet; a message that
  // was there before stays.
  const KitLeague::Site bo{"/bo", "1:234/7", "Bo BBS", "", false};
  using Made = std::tuple<const char*, const KitLeague::Site*, const char*>;
  for (const auto& [message, to, packet] :
       {Made{"3.msg", &bo, "TM000001.001"}, Made{"4.msg", &al, "TM000002.001"},
        Made{"5.msg", &bo, "TM000003.001"}}) {
    league.disk.Put(std::string("/hub/data/") + packet, "p");
    league.disk.Put(std::string("/hub/netmail/") + message,
                    league.Message(*to, std::string("/hub/data/") + packet));
  }
  Bbs bbs(league.kit.context, "/hub");
  DropNewMessagesExcept(bbs, "cycle", {"3.msg"}, {al.address});
  EXPECT_EQ(league.Names("/hub/netmail"),
            (std::vector<std::string>{"3.msg", "4.msg"}));
  EXPECT_EQ(league.Names("/hub/data"),
            (std::vector<std::string>{"TM000001.001", "TM000002.001"}));
  EXPECT_NE(league.Log(hub, "tlm-kit.log")
                .find("netmail/5.msg for 1:234/7 not sent: it has this "
                      "cycle's result already"),
            std::string::npos);
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST_F(BatchTest, WhatAStoppedBinkdOrCrashmailLeftIsTidiedBySend) {
  // binkd sent the copy and was stopped before it removed it; crashmail
  // was stopped while it appended to the netmail packet.
  league.disk.Put("/al/fido/attach/TM863541.007", std::string(888, 'x'));
  league.disk.Put("/al/log/binkd.log",
                  "+ 25 Dec 11:54:02 [9] call to 1:234/5@fidonet\n"
                  "+ 25 Dec 11:54:02 [9] sent: /al/fido/attach/TM863541.007 "
                  "(888, 888.00 CPS, 1:234/5@fidonet)\n");
  league.disk.Put(al_flow + ".cut", std::string(70, 'h'));
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitOk) << league.err();
  EXPECT_TRUE(Has(league.err(),
                  "removed fido/attach/TM863541.007: binkd sent "
                  "it before it was stopped"))
      << league.err();
  EXPECT_TRUE(Has(league.err(),
                  "removed outbound/00ea0005.cut, a netmail "
                  "packet a stopped crashmail left half written"))
      << league.err();
  EXPECT_EQ(league.Names("/hub/inbound"),
            std::vector<std::string>{"TM863541.001"});
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST_F(BatchTest, MailCrashmailHoldsForABusyNodeIsAWaitNotAFullDisk) {
  // crashmail took the message, met the node busy and kept the mail under
  // names of its own.
  league.kit.programs.SetProgram(
      "crashmail", [&](const platform::ProgramRun& run) {
        if (run.args.at(0) == "SCAN") {
          for (const std::string& name : league.Names("/al/netmail"))
            league.disk.Remove("/al/netmail/" + name);
          league.disk.Put("/al/log/crashmail.log",
                          "= 25-Dec-26 11:54:09 Cannot add to 00ea0005, node "
                          "is busy...\n");
        }
        return platform::ProgramResult{};
      });
  league.Play(al);
  EXPECT_EQ(league.Run("send", al), kExitWait) << league.err();
  EXPECT_TRUE(Has(league.err(),
                  "crashmail holds the message for "
                  "data/TM863541.001 until the link is free"))
      << league.err();
  EXPECT_FALSE(Has(league.err(), "disk is full"));
  EXPECT_TRUE(league.disk.Has("/al/data/TM863541.001"));
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST_F(BatchTest, AFlowFileThatNamesNothingLeftToSendIsRemoved) {
  // A binkd stopped after sending marked its line sent and left the list.
  league.disk.Put("/al/outbound/00ea0009.clo", "~/al/fido/attach/TM1.003\n");
  league.disk.Put("/al/outbound/00ea0008.clo", "^/al/fido/attach/TM1.004\n");
  league.kit.folders.SetAlive(4711, true);
  league.disk.Put("/al/outbound/00ea0008.bsy", "4711\n");
  league.Play(al);
  league.Run("send", al);
  EXPECT_FALSE(league.disk.Has("/al/outbound/00ea0009.clo"));
  EXPECT_TRUE(league.disk.Has("/al/outbound/00ea0008.clo")) << "a session";
}

TEST_F(BatchTest, ASpentFlowFileOfASessionStoppedDuringTheCallsIsRemoved) {
  // The run's own call: its session process sent the copy and was stopped
  // before it removed its flow file and its busy flag.
  league.kit.programs.SetProgram("binkd", [&](const platform::ProgramRun&) {
    league.disk.Put("/al/outbound/00ea0008.clo", "^/al/fido/attach/TM1.004\n");
    league.disk.Put("/al/outbound/00ea0008.bsy", "4712\n");
    return platform::ProgramResult{};
  });
  league.Play(al);
  league.Run("send", al);
  EXPECT_FALSE(league.disk.Has("/al/outbound/00ea0008.clo")) << league.err();
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST_F(BatchTest, ARunThatCannotReadThePasswordsStopsBeforeItShowsAnything) {
  Round();
  struct Case {
    const char* command;
    bool on_hub;
  };
  for (const Case& c : {Case{"check", true}, Case{"cycle", true},
                        Case{"status", true}, Case{"send", false}}) {
    SCOPED_TRACE(c.command);
    KitLeague::Site& site = c.on_hub ? hub : al;
    const std::string read = "read " + site.root + "/fido/binkd.cfg";
    // The same run twice: the second fails where the first read the file.
    league.kit.host.seam.KeepTrace();
    const auto& trace = league.kit.host.seam.trace();
    const size_t start = trace.size();
    league.Run(c.command, site);
    const auto first = std::find(trace.begin() + start, trace.end(), read);
    ASSERT_NE(first, trace.end());
    league.kit.host.seam.FailAt(league.kit.host.seam.operations() +
                                (first - (trace.begin() + start)) + 1);
    EXPECT_EQ(league.Run(c.command, site), kExitFail);
    EXPECT_EQ(league.out(), "");
    EXPECT_TRUE(Has(league.err(), "fido/binkd.cfg cannot be read"))
        << league.err();
    EXPECT_NE(league.Run(c.command, site), kExitFail) << league.err();
  }
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST_F(BatchTest, TheStandingsAreWrittenWholeByTheKitItself) {
  Round();
  league.Play(al);
  ASSERT_EQ(league.Run("send", al), kExitOk) << league.err();
  ASSERT_EQ(league.Run("cycle", hub, {"--html-out", "/hub/league.html"}),
            kExitOk)
      << league.err();
  EXPECT_TRUE(Has(league.disk.Get("/hub/league.html"), "<html"))
      << league.err();
  ASSERT_EQ(league.Run("receive", al, {"--ansi-out", "/al/bulletin.ans"}),
            kExitOk)
      << league.err();
  EXPECT_TRUE(Has(league.disk.Get("/al/bulletin.ans"), "InterBBS top-ten"));
  EXPECT_EQ(league.Run("cycle", hub, {"--html-out", "/nowhere/league.html"}),
            kExitFail);
  EXPECT_TRUE(Has(league.err(), "not written")) << league.err();
}

}  // namespace
}  // namespace kit
