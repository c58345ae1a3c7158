#include <gtest/gtest.h>

#include <csignal>
#include <tuple>
#include <utility>

#include "core/address.h"
#include "core/configuration.h"
#include "core/text.h"
#include "exchange/status_table.h"
#include "exchange/top_ten.h"
#include "kit/bbs/bbs.h"
#include "kit/mail/binkd/binkd_settings.h"
#include "kit/testing/kit_bbs.h"
#include "test_support/test_records.h"

namespace kit {
namespace {

using test_support::KitBbs;

struct AdminTest : ::testing::Test, KitBbs {
  std::string Get(const std::string& path) { return host.files.Get(path); }
  bool Has(const std::string& path) { return host.files.Has(path); }
};

TEST_F(AdminTest, InitWritesTheConfigurationThroughItsOwnerAndTheSettings) {
  ASSERT_EQ(Kit(HubInit()), kExitOk) << err.str();
  EXPECT_NE(out.str().find("Co-ordinator 1:234/5 (Hub BBS) set up in /srv/hub, "
                           "Node ID 866439."),
            std::string::npos);
  const core::Configuration config =
      core::Configuration::FromBytes(Get("/srv/hub/module/TLM-IBBS.CFG"));
  EXPECT_EQ(FieldText(config.network_address), "1:234/5");
  EXPECT_EQ(FieldText(config.route_to_address), "1:234/5");
  EXPECT_EQ(FieldText(config.data_path), "/SRV/HUB/DATA");
  EXPECT_EQ(config.attach_flag, core::kFlagOn);
  EXPECT_EQ(config.direct_flag, core::kFlagOn);
  EXPECT_EQ(config.coordinator_flag, core::kFlagOn);
  EXPECT_EQ(config.own_net, 234);
  EXPECT_EQ(FieldText(config.node_id), "866439");
  EXPECT_EQ(Get("/srv/hub/module/TLM-IBBS"), "program TLM-IBBS");
  EXPECT_EQ(folders.ModeOf("/srv/hub/module/DIRLIST"), 0755u);
  EXPECT_EQ(folders.ModeOf("/srv/hub/fido/binkd.cfg"), 0600u);
  // binkd's log can hold a failed session's digest: private from the start.
  for (const char* log : {"binkd.log", "crashmail.log", "tlm-kit.log"})
    EXPECT_EQ(folders.ModeOf(std::string("/srv/hub/log/") + log), 0600u) << log;
  EXPECT_TRUE(Has("/srv/hub/module/TLM-NODE.LST"));
  EXPECT_EQ(Get("/srv/hub/fido/tlm-kit.conf"),
            "# Written by tlm-kit init; read by the other tlm-kit commands.\n"
            "role=coordinator\naddress=1:234/5\nlisten=127.0.0.1:24601\n");
  const std::string binkd = Get("/srv/hub/fido/binkd.cfg");
  EXPECT_NE(binkd.find("\nsysname \"Hub BBS\"\n"), std::string::npos);
  EXPECT_NE(binkd.find("\nbindaddr 127.0.0.1\n"), std::string::npos);
  EXPECT_EQ(binkd.find("@"), binkd.find("@BBS@"))
      << "only the comments keep markers";
  EXPECT_EQ(Get("/srv/hub/fido/crashmail.prefs").find("\nROUTE"),
            std::string::npos);
  for (const char* folder : kBbsFolders)
    EXPECT_TRUE(folders.Status(std::string("/srv/hub/") + folder)) << folder;

  // Set up already: refused, nothing changed.
  const auto before = Snapshot("/srv/hub");
  EXPECT_EQ(Kit(HubInit()), kExitFail);
  EXPECT_NE(err.str().find("not overwritten"), std::string::npos);
  EXPECT_EQ(Snapshot("/srv/hub"), before);
}

TEST_F(AdminTest, AMemberGetsItsHubsRouteAndNodeLine) {
  ASSERT_EQ(Kit(MemberInit()), kExitOk) << err.str();
  EXPECT_NE(Get("/srv/member/fido/crashmail.prefs")
                .find("\nROUTE \"1:234/5\" \"1:234/5\" 1:234/7\nNETMAIL "),
            std::string::npos);
  const std::string binkd = Get("/srv/member/fido/binkd.cfg");
  EXPECT_NE(binkd.find("\nnode 1:234/5@fidonet 127.0.0.1:24601 link-secret\n"),
            std::string::npos);
  EXPECT_EQ(Get("/srv/member/fido/crashmail.prefs").find("link-secret"),
            std::string::npos);
  EXPECT_EQ(out.str().find("link-secret"), std::string::npos);
  EXPECT_EQ(Get("/srv/member/log/tlm-kit.log").find("link-secret"),
            std::string::npos);
  EXPECT_FALSE(Has("/srv/member/module/TLM-NODE.LST"));
}

// init fills each mail program's own template: a server on every interface
// has no bindaddr line; without a template nothing is written.
TEST_F(AdminTest, InitFillsTheMailProgramsTemplatesOrNamesTheMissingOne) {
  std::vector<std::string> any = HubInit();
  any.back() = "0.0.0.0:24601";
  ASSERT_EQ(Kit(any), kExitOk) << err.str();
  EXPECT_EQ(Get("/srv/hub/fido/binkd.cfg").find("\nbindaddr"),
            std::string::npos);
  EXPECT_NE(Get("/srv/hub/fido/binkd.cfg").find("\nsysname \"Hub BBS\"\n"),
            std::string::npos);

  host.files.Remove("/opt/tlm/share/tlm-ibbs/binkd.cfg.in");
  EXPECT_EQ(Kit(MemberInit()), kExitFail);
  EXPECT_NE(err.str().find("the templates crashmail.prefs.in and binkd.cfg.in "
                           "are neither beside /opt/tlm/bin nor in "
                           "/opt/tlm/share/tlm-ibbs"),
            std::string::npos)
      << err.str();
  EXPECT_FALSE(Has("/srv/member"));
}

// binkd takes from a peer only the league's files, none larger than the
// league ever sends; check names what came in anyway, and a binkd.cfg of
// an earlier kit without those limits.
TEST_F(AdminTest, BinkdTakesOnlyTheLeaguesFilesAndCheckNamesTheRest) {
  ASSERT_EQ(Kit(MemberInit()), kExitOk);
  const std::string binkd = Get("/srv/member/fido/binkd.cfg");
  const std::string limits =
      "\nskip all !64 TM* *.pkt\nskip all - TM* *.pkt\nskip all !0 *\n"
      "minfree 4096\nminfree-nonsecure 4096\n";
  ASSERT_NE(binkd.find(limits), std::string::npos) << binkd;
  EXPECT_EQ(Kit({"check", kMember}), kExitFail);
  EXPECT_EQ(out.str().find("lacks the lines"), std::string::npos) << out.str();

  host.files.Put("/srv/member/fido/binkd.cfg",
                 binkd.substr(0, binkd.find(limits) + 1) +
                     binkd.substr(binkd.find(limits) + limits.size()));
  host.files.Put("/srv/member/inbound/notes.txt", "hello");
  host.files.Put("/srv/member/inbound/TM860629.001", std::string(888, 'x'));
  host.files.Put("/srv/member/inbound/0badcafe.pkt", "netmail");
  host.files.Put("/srv/member/log/binkd.log",
                 "  03 Jan 14:36:14 [299] rcvd: notes.txt (5, 5.00 CPS, "
                 "1:234/5@fidonet)\n");
  EXPECT_EQ(Kit({"check", kMember}), kExitFail);
  const std::string said = out.str();
  EXPECT_NE(said.find("fido/binkd.cfg lacks the lines that keep binkd from "
                      "taking files the league has no use for, so any member "
                      "can fill this disk: tlm-kit upgrade /srv/member adds "
                      "them (skip all !64 TM* *.pkt; skip all - TM* *.pkt; "
                      "skip all !0 *; minfree 4096; minfree-nonsecure 4096)"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("inbound/notes.txt (from 1:234/5) is no file of the "
                      "league (its packets are TM*, its netmail packets "
                      "*.pkt), and nothing takes it: look at it, then remove "
                      "it"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("inbound/TM860629.001"), std::string::npos);
  EXPECT_EQ(said.find("inbound/0badcafe.pkt"), std::string::npos);
  // The remedy: the lines go back in before the node lines.
  ASSERT_EQ(Kit({"upgrade", kMember}), kExitOk) << err.str();
  const std::string upgraded = Get("/srv/member/fido/binkd.cfg");
  EXPECT_NE(upgraded.find(limits.substr(1)), std::string::npos) << upgraded;
  EXPECT_LT(upgraded.find(limits.substr(1)), upgraded.find("\nnode "));
  EXPECT_EQ(folders.ModeOf("/srv/member/fido/binkd.cfg"), 0600u);
  EXPECT_EQ(Kit({"check", kMember}), kExitFail);
  EXPECT_EQ(out.str().find("lacks the lines"), std::string::npos);
}

// Values that would add lines to a settings file, or be read as a marker,
// or mean "no password", are refused before anything is written.
TEST_F(AdminTest, HostileValuesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::string option, value;
    int code;
  };
  const Case cases[] = {
      {"--hub-host", "127.0.0.1:29998\n", kExitFail},
      {"--hub-host", "127.0.0.1:1 extra", kExitFail},
      {"--name", "@NODES@", kExitFail},
      {"--sysop", "@NODES@", kExitFail},
      {"--location", "x\nnode 9:9/9@fidonet h:1 pw", kExitFail},
      {"--location", "Here \"and\" there", kExitFail},
      {"--password", "-", kExitFail},
      {"--name", "", kExitUsage},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = MemberInit();
    bool replaced = false;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == c.option) {
        args[i + 1] = c.value;
        replaced = true;
      }
    }
    if (c.option == "--password") {
      args.erase(args.end() - 2, args.end());  // the password file
      replaced = false;
    }
    if (!replaced) {
      args.push_back(c.option);
      args.push_back(c.value);
    }
    EXPECT_EQ(Kit(args), c.code) << c.option << " " << c.value;
    EXPECT_TRUE(Snapshot("/srv").empty()) << c.option << " " << c.value;
  }
  host.files.Put("/home/sysop/zero", std::string(1 << 20, '\0'));
  std::vector<std::string> args = MemberInit();
  args.back() = "/home/sysop/zero";
  EXPECT_EQ(Kit(args), kExitFail);
  args = MemberInit();
  args[1] = "";
  EXPECT_EQ(Kit(args), kExitUsage);
  EXPECT_TRUE(Snapshot("/srv").empty());
}

TEST_F(AdminTest, AMemberSharingTheCoordinatorsOrAMembersNodeIdIsRefused) {
  ASSERT_EQ(Kit(HubInit()), kExitOk);
  // A transposed address keeps the sum the Node ID is made of.
  ASSERT_EQ(core::DeriveNodeId("1:243/5"), core::DeriveNodeId("1:234/5"));
  const auto before = Snapshot("/srv/hub");
  EXPECT_EQ(Kit(AddMember("1:243/5")), kExitFail);
  EXPECT_NE(err.str().find("the co-ordinator 1:234/5 and the member 1:243/5 "
                           "share the Node ID 866439"),
            std::string::npos)
      << err.str();
  // The refusal names a free address near it.
  EXPECT_NE(err.str().find("another address (1:243/6 has a Node ID of its "
                           "own)"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(Snapshot("/srv/hub"), before);

  ASSERT_EQ(Kit(AddMember("1:234/7")), kExitOk) << err.str();
  EXPECT_NE(out.str().find("Node ID 860629, 1 member(s)"), std::string::npos);
  const auto one = Snapshot("/srv/hub");
  EXPECT_EQ(Kit(AddMember("1:243/7", "Other BBS")), kExitFail);
  EXPECT_NE(
      err.str().find("the member 1:234/7 and the member 1:243/7 share the "
                     "Node ID 860629"),
      std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("(1:243/8 has a Node ID of its own)"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(Snapshot("/srv/hub"), one);
  EXPECT_EQ(Kit(AddMember("1:234/7")), kExitFail);
  EXPECT_NE(err.str().find("is a member already"), std::string::npos);
}

TEST_F(AdminTest, AddMemberRaisesBinkdsSessionLimitsForTheLeagueOnly) {
  ASSERT_EQ(Kit(HubInit()), kExitOk);
  // A sysop's lower maxservers is raised to the league's least, a higher
  // maxclients stays.
  const std::string cfg = "/srv/hub/fido/binkd.cfg";
  std::string text = Get(cfg);
  for (const auto& [from, to] :
       {std::pair{"maxservers 64", "maxservers 8"},
        std::pair{"maxclients 64", "maxclients 200"}}) {
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), std::string(from).size(), to);
  }
  host.files.Put(cfg, text);
  ASSERT_EQ(Kit(AddMember("1:234/7")), kExitOk) << err.str();
  EXPECT_NE(out.str().find("fido/binkd.cfg: maxservers 8 -> 64, sized for 1 "
                           "member(s)."),
            std::string::npos)
      << out.str();
  EXPECT_NE(Get(cfg).find("\nmaxservers 64\n"), std::string::npos);
  EXPECT_NE(Get(cfg).find("\nmaxclients 200\n"), std::string::npos);
  // The league's size decides: every member's session at once, a call
  // for every 4 members, 64 to 256 calls.
  for (const auto& [members, clients, servers] :
       {std::tuple{size_t{1}, 64, 64}, std::tuple{size_t{250}, 64, 250},
        std::tuple{size_t{1000}, 250, 1000},
        std::tuple{size_t{5000}, 256, 5000}}) {
    EXPECT_EQ(LimitsFor(members).clients, clients) << members;
    EXPECT_EQ(LimitsFor(members).servers, servers) << members;
  }
}

TEST_F(AdminTest, ABadNodeListEntryLeavesAllThreeFilesAsTheyWere) {
  ASSERT_EQ(Kit(HubInit()), kExitOk);
  host.files.Put("/srv/hub/module/TLM-NODE.LST",
                 "1:234/6\r\nSix\r\nnot an address\r\nBad\r\n");
  const auto before = Snapshot("/srv/hub");
  EXPECT_EQ(Kit(AddMember("1:234/7")), kExitFail);
  EXPECT_NE(err.str().find("entry 2 of the node list, \"not an address\""),
            std::string::npos)
      << err.str();
  EXPECT_EQ(Snapshot("/srv/hub"), before);
  EXPECT_EQ(Kit({"remove-member", kHub, "--address", "1:234/6"}), kExitFail);
  EXPECT_EQ(Snapshot("/srv/hub"), before);
}

TEST_F(AdminTest, HandEditedEntriesAreJudgedByOneRuleWhoseRemedyWorks) {
  const struct {
    const char* line;    // the address line written by hand
    const char* reason;  // what check and add-member say of it
  } cases[] = {
      {"1:234/x", "not ZONE:NET/NODE in digits"},
      {" 1:234/8", "a blank before the address"},
      {"1:234/15.5", "a point address"},
      {"01:234/8", "leading zeros"},
      {"4096:1/1", "zone 4096 is past 4095"},
      {"not an address", "not ZONE:NET/NODE in digits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    test_support::KitBbs fresh;
    auto Kit = [&](const std::vector<std::string>& args) {
      return fresh.Kit(args);
    };
    auto Get = [&](const char* path) { return fresh.host.files.Get(path); };
    std::ostringstream& out = fresh.out;
    std::ostringstream& err = fresh.err;
    auto& host = fresh.host;
    auto Snapshot = [&](const char* root) { return fresh.Snapshot(root); };
    ASSERT_EQ(Kit(HubInit()), kExitOk) << err.str();
    ASSERT_EQ(Kit(AddMember("1:234/6", "Six BBS")), kExitOk) << err.str();
    const std::string good = Get("/srv/hub/module/TLM-NODE.LST");
    // A lone CR ends a line for the compiler as CR LF does.
    host.files.Put("/srv/hub/module/TLM-NODE.LST",
                   good + c.line + "\rHand BBS\r");
    const std::string entry =
        "entry 2 of the node list, \"" + std::string(c.line) + "\"";

    EXPECT_EQ(Kit({"check", kHub}), kExitFail);
    const std::string said = out.str();
    const size_t at = said.find(entry);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_NE(said.find(c.reason, at), std::string::npos) << said;

    const auto before = Snapshot(kHub);
    EXPECT_EQ(Kit(AddMember("1:234/7")), kExitFail);
    EXPECT_NE(err.str().find(entry), std::string::npos) << err.str();
    EXPECT_EQ(Snapshot(kHub), before);

    // The remedy check named, word for word, is carried out.
    const std::string command = "tlm-kit remove-member /srv/hub --address ";
    const size_t from = said.find(command, at);
    ASSERT_NE(from, std::string::npos) << said;
    std::string word = said.substr(from + command.size());
    word = word.substr(0, word.find(" removes it"));
    if (word.front() == '\'') word = word.substr(1, word.size() - 2);
    EXPECT_EQ(Kit({"remove-member", kHub, "--address", word}), kExitOk)
        << err.str();
    EXPECT_EQ(Get("/srv/hub/module/TLM-NODE.LST"), good);
    EXPECT_EQ(Kit(AddMember("1:234/7")), kExitOk) << err.str();
  }
}

TEST_F(AdminTest, AnAddressListedTwiceIsNamedAndRemovedWhole) {
  ASSERT_EQ(Kit(HubInit()), kExitOk);
  ASSERT_EQ(Kit(AddMember("1:234/6")), kExitOk);
  const std::string one = Get("/srv/hub/module/TLM-NODE.LST");
  host.files.Put("/srv/hub/module/TLM-NODE.LST", one + one);
  EXPECT_EQ(Kit(AddMember("1:234/7")), kExitFail);
  EXPECT_EQ(Kit({"check", kHub}), kExitFail);
  EXPECT_NE(
      out.str().find("entries 1 and 2 of the node list are both "
                     "1:234/6, so each cycle would send it two "
                     "packets: tlm-kit remove-member /srv/hub "
                     "--address 1:234/6 removes both, then add-member adds it "
                     "again"),
      std::string::npos)
      << out.str();
  EXPECT_EQ(Kit({"remove-member", kHub, "--address", "1:234/6"}), kExitOk)
      << err.str();
  EXPECT_EQ(Get("/srv/hub/module/TLM-NODE.LST"), "");
  EXPECT_EQ(Kit(AddMember("1:234/6")), kExitOk) << err.str();
}

TEST_F(AdminTest, AMarkerOfTheTemplatesInANameIsShownAsWritten) {
  ASSERT_EQ(Kit(HubInit()), kExitOk);
  EXPECT_EQ(Kit(AddMember("1:234/7", "At @BBS@ today")), kExitFail);
  EXPECT_NE(err.str().find("--name \"At @BBS@ today\" holds @BBS@, a word "
                           "between two \"@\""),
            std::string::npos)
      << err.str();
}

TEST_F(AdminTest, ZonesPastTheOutboundFoldersNamesAreRefused) {
  ASSERT_EQ(Kit(HubInit()), kExitOk);
  EXPECT_EQ(Kit(AddMember("4095:1/1")), kExitOk) << err.str();
  EXPECT_EQ(Kit(AddMember("4096:1/1")), kExitFail);
  EXPECT_NE(err.str().find("--address \"4096:1/1\": zone 4096 is past 4095, "
                           "the highest zone whose outbound folder crashmail "
                           "and binkd can name (outbound.fff): give a zone "
                           "of 1 to 4095"),
            std::string::npos)
      << err.str();
  std::vector<std::string> init = MemberInit();
  init[5] = "9203:1/1";
  EXPECT_EQ(Kit(init), kExitFail);
  EXPECT_NE(err.str().find("zone 9203 is past 4095"), std::string::npos);
  EXPECT_EQ(Kit(AddMember("1:234/7.1")), kExitFail);
  EXPECT_NE(err.str().find("--address \"1:234/7.1\" is a point address"),
            std::string::npos)
      << err.str();
}

TEST_F(AdminTest, RemoveUndoesAddAndDropsTheMailThatWaits) {
  ASSERT_EQ(Kit(HubInit()), kExitOk);
  const std::string prefs = Get("/srv/hub/fido/crashmail.prefs");
  const std::string binkd = Get("/srv/hub/fido/binkd.cfg");
  ASSERT_EQ(Kit(AddMember("1:234/7")), kExitOk);
  EXPECT_EQ(Get("/srv/hub/module/TLM-NODE.LST"), "1:234/7\r\nMember BBS\r\n");
  EXPECT_EQ(Get("/srv/hub/module/TLM-NODE.DAT").size(), 47u);
  EXPECT_EQ(Get("/srv/hub/log/tlm-kit.log").find("link-secret"),
            std::string::npos);
  host.files.Put("/srv/hub/fido/attach/TM860629.001", "packet");
  host.files.Put("/srv/hub/outbound/00ea0007.clo",
                 "^/srv/hub/fido/attach/TM860629.001\n");
  host.files.Put("/srv/hub/outbound/00ea0008.clo",
                 "^/srv/hub/fido/attach/TM999999.001\n");
  ASSERT_EQ(Kit({"remove-member", kHub, "--address", "1:234/7"}), kExitOk)
      << err.str();
  EXPECT_EQ(Get("/srv/hub/fido/crashmail.prefs"), prefs);
  EXPECT_EQ(Get("/srv/hub/fido/binkd.cfg"), binkd);
  EXPECT_EQ(Get("/srv/hub/module/TLM-NODE.LST"), "");
  EXPECT_FALSE(Has("/srv/hub/outbound/00ea0007.clo"));
  EXPECT_FALSE(Has("/srv/hub/fido/attach/TM860629.001"));
  EXPECT_TRUE(Has("/srv/hub/outbound/00ea0008.clo"));
  EXPECT_NE(out.str().find("outbound/00ea0007.clo"), std::string::npos);
  EXPECT_EQ(Kit({"remove-member", kHub, "--address", "1:234/7"}), kExitFail);
  EXPECT_NE(err.str().find("is not a member of this league"),
            std::string::npos);
}

// Names are compared as the BBS index's slot lookup compares them: upper
// case, the first 25 characters, blanks at the end left out.
TEST_F(AdminTest, ANameTheCoordinatorOrAMemberGoesByIsRefused) {
  ASSERT_EQ(Kit(HubInit()), kExitOk);
  ASSERT_EQ(Kit(AddMember("1:234/7", "Twenty-five characters ok")), kExitOk);
  const auto before = Snapshot("/srv/hub");
  const struct {
    const char* name;
    const char* named;  // the two the refusal names
  } refused[] = {
      {"HUB bbs",
       "the co-ordinator 1:234/5 (\"Hub BBS\") and the member "
       "1:234/8 (\"HUB bbs\")"},
      {"twenty-five characters OK and more",
       "the member 1:234/7 (\"Twenty-five characters ok\") and the member "
       "1:234/8"},
      {"  Twenty-Five Characters Ok  ", "the member 1:234/7"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(Kit(AddMember("1:234/8", c.name)), kExitFail) << c.name;
    EXPECT_NE(err.str().find("not added: " + std::string(c.named)),
              std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("give the new member another name"),
              std::string::npos);
    EXPECT_EQ(Snapshot("/srv/hub"), before) << c.name;
  }
  EXPECT_EQ(Kit(AddMember("1:234/8", "Twenty-five characters o")), kExitOk)
      << err.str();

  // A node list edited by hand: check names the pair.
  host.files.Put("/srv/hub/module/TLM-NODE.LST",
                 "1:234/7\r\nSame BBS\r\n1:234/8\r\nSAME BBS \r\n");
  EXPECT_EQ(Kit({"check", kHub}), kExitFail);
  EXPECT_NE(out.str().find("the member 1:234/7 (\"Same BBS\") and the member "
                           "1:234/8 (\"SAME BBS\") share the name \"SAME "
                           "BBS\""),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("rename-member /srv/hub --address 1:234/8"),
            std::string::npos);
}

TEST_F(AdminTest, RenameMovesTheMembersSlotWithItsScores) {
  ASSERT_EQ(Kit(HubInit()), kExitOk);
  ASSERT_EQ(Kit(AddMember("1:234/7")), kExitOk);
  ASSERT_EQ(Kit(AddMember("1:234/8", "Other BBS")), kExitOk);
  PutLeagueDatabase();
  const auto before = Snapshot("/srv/hub");
  auto rename = [&](const std::string& name) {
    return Kit({"rename-member", kHub, "--address", "1:234/7", "--name", name});
  };
  // Names another BBS goes by, in the node list or only in the database.
  for (const char* taken : {"other bbs", "Hub BBS", "Gone BBS"}) {
    EXPECT_EQ(rename(taken), kExitFail) << taken;
    EXPECT_NE(err.str().find("not renamed: "), std::string::npos) << taken;
    EXPECT_EQ(Snapshot("/srv/hub"), before) << taken;
  }
  EXPECT_NE(err.str().find("already holds scores under \"GONE BBS\" in slot 4 "
                           "(a BBS that is no longer a member, or this one"),
            std::string::npos)
      << err.str();

  ASSERT_EQ(rename("New Name BBS"), kExitOk) << err.str();
  EXPECT_NE(out.str().find("Member 1:234/7 renamed from Member BBS to New Name "
                           "BBS: its slot 2 with 10 score(s)"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("'bbs-name=New Name BBS' 'registered-name=New Name "
                           "BBS'"),
            std::string::npos);
  const std::string index = Get("/srv/hub/module/TLM-IBBS.IDX");
  EXPECT_EQ(index,
            core::Fixed("HUB BBS", 25) + core::Fixed("NEW NAME BBS", 25) +
                core::Fixed("OTHER BBS", 25) + core::Fixed("GONE BBS", 25));
  const std::string database = Get("/srv/hub/module/TLM-IBBS.DAT");
  for (int n = 1; n <= 40; ++n) {
    const int slot = (n - 1) / 10 + 1;
    EXPECT_EQ(test_support::BbsAt(database, n), slot == 2   ? "New Name BBS"
                                                : slot == 1 ? "Hub BBS"
                                                : slot == 3 ? "Other BBS"
                                                            : "Gone BBS")
        << n;
    EXPECT_EQ(test_support::ScoreAt(database, n),
              100 * (slot - 1) + (n - 1) % 10 + 1);
  }
  const std::string status = Get("/srv/hub/module/TLM-IBBS.PKS");
  EXPECT_EQ(exchange::StatusRecord::FromBytes(status.substr(74, 74)).bbs_name,
            core::Fixed("New Name BBS", 35));
  EXPECT_EQ(exchange::StatusRecord::FromBytes(status.substr(148, 74)).bbs_name,
            core::Fixed("Other BBS", 35));
  EXPECT_EQ(core::TrimRight(exchange::AllTimeHigh::FromBytes(
                                Get("/srv/hub/module/TLM-IBBS.GHS"))
                                .bbs_name),
            "New Name BBS");
  EXPECT_EQ(Get("/srv/hub/module/TLM-NODE.LST"),
            "1:234/7\r\nNew Name BBS\r\n1:234/8\r\nOther BBS\r\n");
  EXPECT_EQ(Get("/srv/hub/module/TLM-NODE.DAT").substr(6, 12), "New Name BBS");
  EXPECT_EQ(Kit({"check", kHub}), kExitFail);  // no server runs here
  EXPECT_EQ(out.str().find("share the name"), std::string::npos);
  // Only the letters' case: the slot keeps its key.
  ASSERT_EQ(rename("NEW name bbs"), kExitOk) << err.str();
  EXPECT_EQ(Get("/srv/hub/module/TLM-IBBS.IDX"), index);
  EXPECT_EQ(test_support::BbsAt(Get("/srv/hub/module/TLM-IBBS.DAT"), 11),
            "NEW name bbs");
  EXPECT_EQ(Kit({"rename-member", kHub, "--address", "1:234/6", "--name", "X"}),
            kExitFail);
  EXPECT_NE(err.str().find("is not a member of this league"),
            std::string::npos);
}

// The co-ordinator renamed with config: its own slot goes with its name,
// and it may not take a name another BBS goes by.
TEST_F(AdminTest, TheCoordinatorRenamedByConfigKeepsItsSlot) {
  ASSERT_EQ(Kit(HubInit()), kExitOk);
  ASSERT_EQ(Kit(AddMember("1:234/7")), kExitOk);
  ASSERT_EQ(Kit(AddMember("1:234/8", "Other BBS")), kExitOk);
  PutLeagueDatabase();
  const auto before = Snapshot("/srv/hub");
  for (const char* taken : {"bbs-name=OTHER bbs", "bbs-name=Gone BBS"}) {
    EXPECT_EQ(Kit({"config", kHub, taken}), kExitFail) << taken;
    EXPECT_EQ(Snapshot("/srv/hub"), before) << taken;
  }
  EXPECT_NE(err.str().find("already holds scores under \"GONE BBS\""),
            std::string::npos)
      << err.str();
  ASSERT_EQ(Kit({"config", kHub, "bbs-name=Central BBS"}), kExitOk)
      << err.str();
  EXPECT_NE(out.str().find("The co-ordinator's slot 1 with 10 score(s) goes "
                           "by its new name"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(Get("/srv/hub/module/TLM-IBBS.IDX").substr(0, 50),
            core::Fixed("CENTRAL BBS", 25) + core::Fixed("MEMBER BBS", 25));
  EXPECT_EQ(test_support::BbsAt(Get("/srv/hub/module/TLM-IBBS.DAT"), 1),
            "Central BBS");
  EXPECT_EQ(core::TrimRight(exchange::AllTimeHigh::FromBytes(
                                Get("/srv/hub/module/TLM-IBBS.GHS"))
                                .bbs_name),
            "Member BBS");
  EXPECT_TRUE(Has("/srv/hub/game/TOLM.PLK"));
  EXPECT_EQ(Get("/srv/hub/fido/tlm-kit.conf").find("renaming"),
            std::string::npos);

  // A rename a stopped run left is named by check.
  host.files.Put(
      "/srv/hub/fido/tlm-kit.conf",
      Get("/srv/hub/fido/tlm-kit.conf") + "renaming=1:234/7 Member BBS\n");
  EXPECT_EQ(Kit({"check", kHub}), kExitFail);
  EXPECT_NE(out.str().find("the rename of 1:234/7 from \"Member BBS\" "
                           "stopped midway"),
            std::string::npos)
      << out.str();
}

// A member renamed with config waits for its co-ordinator's rename: its
// packets are refused until then, which config and check say.
TEST_F(AdminTest, AMemberRenamedByConfigIsToldTheCoordinatorMustRenameItToo) {
  ASSERT_EQ(Kit(MemberInit()), kExitOk);
  ASSERT_EQ(Kit({"config", kMember, "bbs-name=New BBS"}), kExitOk) << err.str();
  const std::string pending =
      "this BBS is named \"New BBS\" in TLM-IBBS.CFG, but the co-ordinator "
      "knows it as \"Member BBS\" and refuses its packets until its sysop "
      "runs: tlm-kit rename-member HUB-DIR --address 1:234/7 --name 'New "
      "BBS'";
  EXPECT_NE(out.str().find(pending), std::string::npos) << out.str();
  EXPECT_EQ(Kit({"check", kMember}), kExitFail);
  EXPECT_NE(out.str().find(pending), std::string::npos) << out.str();
  // Renamed again, the name it is known by stays the first.
  ASSERT_EQ(Kit({"config", kMember, "bbs-name=Newer BBS"}), kExitOk);
  EXPECT_NE(out.str().find("knows it as \"Member BBS\""), std::string::npos);
  // The co-ordinator has renamed it.
  ASSERT_EQ(Kit({"config", kMember, "registered-name=Newer BBS"}), kExitOk);
  EXPECT_EQ(out.str().find("refuses its packets"), std::string::npos);
  EXPECT_EQ(Kit({"check", kMember}), kExitFail);
  EXPECT_EQ(out.str().find("refuses its packets"), std::string::npos);
  EXPECT_EQ(Get("/srv/member/fido/tlm-kit.conf").find("registered-name"),
            std::string::npos);
  // Back to the name the co-ordinator knows: nothing waits.
  ASSERT_EQ(Kit({"config", kMember, "bbs-name=Pending BBS"}), kExitOk);
  ASSERT_EQ(Kit({"config", kMember, "bbs-name=NEWER bbs"}), kExitOk);
  EXPECT_EQ(out.str().find("refuses its packets"), std::string::npos);
  EXPECT_EQ(Kit({"config", kHub, "registered-name=X"}), kExitFail);
}

TEST_F(AdminTest, ARunningServerIsToldToReadItsSettingsAgain) {
  ASSERT_EQ(Kit(HubInit()), kExitOk);
  host.files.Put("/srv/hub/fido/binkd.pid", "77\n");
  folders.SetAlive(77, true);
  folders.AddSpecial("/proc/77/exe", platform::EntryKind::kSymlink,
                     "/usr/sbin/binkd");
  ASSERT_EQ(Kit(AddMember("1:234/7")), kExitOk) << err.str();
  ASSERT_EQ(folders.signals().size(), 1u);
  EXPECT_EQ(folders.signals()[0], std::make_pair(77L, SIGHUP));
  // Its log never said it did.
  EXPECT_NE(err.str().find("did not read its changed settings"),
            std::string::npos);
}

}  // namespace
}  // namespace kit
