#include <gtest/gtest.h>

#include "core/address.h"
#include "core/configuration.h"
#include "core/text.h"
#include "exchange/score_record.h"
#include "exchange/status_table.h"
#include "kit/bbs/bbs.h"
#include "kit/testing/kit_bbs.h"

namespace kit {
namespace {

using test_support::KitBbs;

struct CommandsTest : ::testing::Test, KitBbs {
  void SetUp() override {
    ASSERT_EQ(Kit(HubInit()), kExitOk) << err.str();
    ASSERT_EQ(Kit(MemberInit()), kExitOk) << err.str();
  }
  core::Configuration HubConfig() {
    return core::Configuration::FromBytes(
        host.files.Get("/srv/hub/module/TLM-IBBS.CFG"));
  }
};

// No byte of the text would act on a terminal.
void ExpectOnlyGlyphs(const std::string& text) {
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\n' || (byte >= 32 && byte != 127)) << int(byte);
  }
}

TEST_F(CommandsTest, ConfigListsAndSetsByNameWithTheEditorsChecks) {
  ASSERT_EQ(Kit({"config", kHub}), kExitOk) << err.str();
  EXPECT_NE(out.str().find("network-address=1:234/5\n"), std::string::npos);
  EXPECT_NE(out.str().find("attach-flag=CRASH\n"), std::string::npos);
  EXPECT_NE(out.str().find("multi-coord-flag=NO\n"), std::string::npos);

  ASSERT_EQ(Kit({"config", kHub, "bbs-name=New Hub", "multi-coord-flag=yes",
                 "game-path=/srv/hub/game"}),
            kExitOk)
      << err.str();
  core::Configuration config = HubConfig();
  EXPECT_EQ(FieldText(config.bbs_name), "New Hub");
  EXPECT_NE(config.multi_coord_flag, 0);
  EXPECT_EQ(FieldText(config.game_path), "/SRV/HUB/GAME")
      << "upper-cased as typed";
  EXPECT_EQ(FieldText(config.node_id), "866439");
  // Off with the co-ordinator flag goes the multi co-ordinator flag.
  ASSERT_EQ(Kit({"config", kHub, "coordinator-flag=NO"}), kExitOk);
  EXPECT_EQ(HubConfig().multi_coord_flag, 0);
  ASSERT_EQ(Kit({"config", kHub, "network-address=2:345/6"}), kExitOk);
  EXPECT_EQ(HubConfig().own_zone, 2);
  EXPECT_EQ(FieldText(HubConfig().node_id),
            core::TrimRight(core::Fixed(core::DeriveNodeId("2:345/6"), 6)));
  // Bytes past the record stay, as the setup's editor keeps them.
  const std::string cfg = "/srv/hub/module/TLM-IBBS.CFG";
  host.files.Put(cfg, host.files.Get(cfg) + "TAIL");
  ASSERT_EQ(Kit({"config", kHub, "bbs-name=Tail Hub"}), kExitOk);
  EXPECT_EQ(host.files.Get(cfg).substr(core::kConfigurationLength), "TAIL");

  const std::string before = host.files.Get("/srv/hub/module/TLM-IBBS.CFG");
  struct Case {
    std::vector<std::string> words;
    int code;
  };
  const Case refused[] = {
      {{"bbs-name=A, B"}, kExitFail},
      {{"bbs-name="}, kExitFail},
      {{"bbs-name=X\x1b[2J"}, kExitFail},
      {{"network-address=1:234"}, kExitFail},
      {{"attach-flag=maybe"}, kExitFail},
      {{"multi-coord-flag=YES"}, kExitFail},  // no longer a co-ordinator
      {{"sysop-name=" + std::string(36, 'x')}, kExitFail},
      {{"bbs-name=Fine", "route-to-address=nowhere"}, kExitFail},
      {{"no-such-setting=1"}, kExitUsage},
      {{"no-such-setting"}, kExitUsage},
  };
  for (const Case& c : refused) {
    std::vector<std::string> args = {"config", kHub};
    args.insert(args.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(Kit(args), c.code) << c.words[0];
    EXPECT_EQ(host.files.Get("/srv/hub/module/TLM-IBBS.CFG"), before)
        << c.words[0];
  }
  folders.SetLockBusy(true);
  EXPECT_EQ(Kit({"config", kHub, "bbs-name=Later"}), kExitFail);
  EXPECT_NE(err.str().find("run lock"), std::string::npos);
  // A bare name shows that one setting, and needs no lock.
  EXPECT_EQ(Kit({"config", kHub, "sysop-name", "attach-flag"}), kExitOk)
      << err.str();
  EXPECT_EQ(out.str(), "attach-flag=CRASH\nsysop-name=Hub Sysop\n");
}

TEST_F(CommandsTest, FakeGameWritesTheExportAndTopShowsOnlyGlyphs) {
  ASSERT_EQ(Kit({"fake-game", kMember, "Ann:300", "Bob:-5", "Cy:1200"}),
            kExitOk)
      << err.str();
  const std::string exported = host.files.Get("/srv/member/game/TOLM.IBT");
  ASSERT_EQ(exported.size(), 10 * exchange::kScoreRecordLength);
  const auto first = exchange::ScoreRecord::FromBytes(exported.substr(0, 74));
  EXPECT_EQ(core::TrimRight(first.player_name), "Cy");
  EXPECT_EQ(first.score, 1200);
  EXPECT_EQ(first.game_data, "0000001200");
  EXPECT_EQ(host.files.Get("/srv/member/game/TOLM.PLK"), "TOLM.PLK  ");
  for (const char* bad : {"Ann", "Ann:x", ":5", "Ann:99999999999"})
    EXPECT_EQ(Kit({"fake-game", kMember, bad}), kExitUsage) << bad;

  EXPECT_EQ(Kit({"top", kMember}), kExitFail);
  EXPECT_NE(err.str().find("has not come in"), std::string::npos);
  // A result whose names hold a terminal's control sequences.
  std::string top;
  for (int rank = 0; rank < 11; ++rank) {
    exchange::ScoreRecord record;
    record.game_data = "0000000001";
    record.bbs_name =
        core::Fixed(rank == 0 ? "Evil\x1b[2J BBS" : "Some BBS", 25);
    record.player_name =
        core::Fixed(rank == 0 ? "\x1b]0;owned\x07\x1b[2JMallory"
                              : "P" + std::to_string(rank),
                    35);
    record.score = 1000 - rank;
    top += record.ToBytes();
  }
  host.files.Put("/srv/member/game/TOP-IBBS.DAT", top);
  ASSERT_EQ(Kit({"top", kMember}), kExitOk) << err.str();
  ExpectOnlyGlyphs(out.str());
  EXPECT_NE(out.str().find("Mallory"), std::string::npos);
  EXPECT_NE(out.str().find("\n   2  P1 "), std::string::npos);
  EXPECT_NE(out.str().find("All-time high:"), std::string::npos);
}

TEST_F(CommandsTest, UnitsAreTemplatesInstancedByTheFoldersPath) {
  host.files.AddDirectory("/srv/other/hub");
  ASSERT_EQ(Kit({"units", kHub, "/units"}), kExitOk) << err.str();
  EXPECT_TRUE(host.files.Has("/units/tlm-kit-cycle@.timer"));
  EXPECT_NE(
      host.files.Get("/units/tlm-kit-cycle@.timer").find("RandomizedDelaySec="),
      std::string::npos);
  // Each scheduled cycle writes the standings page into the instance's
  // folder.
  EXPECT_NE(host.files.Get("/units/tlm-kit-cycle@.service")
                .find("ExecStart=\"/opt/tlm/bin/tlm-kit\" cycle %f "
                      "--html-out \"%f/standings.html\"\n"),
            std::string::npos);
  EXPECT_EQ(host.files.Get("/units/tlm-kit-cycle@srv-hub.service.d/user.conf"),
            "[Service]\nUser=sysop\n");
  EXPECT_NE(out.str().find("tlm-kit-cycle@srv-hub.timer"), std::string::npos);
  // The cron line's minute is one of the first half hour.
  const size_t cron =
      out.str().find(" 3 * * * /opt/tlm/bin/tlm-kit cycle /srv/hub");
  ASSERT_NE(cron, std::string::npos);
  const int minute =
      std::stoi(out.str().substr(out.str().rfind('\n', cron) + 3));
  EXPECT_GE(minute, 0);
  EXPECT_LT(minute, 30);

  // PATH holds each folder once, also for a kit installed in a system folder.
  EXPECT_NE(host.files.Get("/units/tlm-kit-cycle@.service")
                .find("Environment=\"PATH=/opt/tlm/bin:/usr/local/sbin:/usr/"
                      "local/bin:/usr/sbin:/usr/bin:/sbin:/bin\"\n"),
            std::string::npos);
  context.kit_directory = "/usr/bin";
  ASSERT_EQ(Kit({"units", kHub, "/units-usr"}), kExitOk) << err.str();
  EXPECT_NE(host.files.Get("/units-usr/tlm-kit-cycle@.service")
                .find("PATH=/usr/bin:/usr/local/sbin:/usr/local/bin:/usr/sbin:"
                      "/sbin:/bin\""),
            std::string::npos);
  EXPECT_NE(out.str().find("\n  PATH=/usr/bin:/usr/local/sbin:/usr/local/bin:"
                           "/usr/sbin:/sbin:/bin\n"),
            std::string::npos)
      << out.str();
  context.kit_directory = "/opt/tlm/bin";

  // The member's units beside them.
  ASSERT_EQ(Kit({"units", kMember, "/units"}), kExitOk) << err.str();
  EXPECT_TRUE(
      host.files.Has("/units/tlm-kit-send@srv-member.service.d/user.conf"));
  EXPECT_NE(
      host.files.Get("/units/tlm-kit-send@.timer").find("RandomizedDelaySec="),
      std::string::npos);
  // Every service may write in its BBS folder only, and says where its
  // documentation is; the server reloads binkd's settings.
  for (const char* unit : {"binkd", "cycle", "send", "receive"}) {
    const std::string text =
        host.files.Get(std::string("/units/tlm-kit-") + unit + "@.service");
    for (const char* line :
         {"\nProtectSystem=strict\n", "\nReadWritePaths=\"%f\"\n",
          "\nNoNewPrivileges=yes\n", "\nPrivateTmp=yes\n",
          "\nCapabilityBoundingSet=\n", "\nDocumentation=man:tlm-kit(1)"})
      EXPECT_NE(text.find(line), std::string::npos) << unit << line;
  }
  EXPECT_NE(host.files.Get("/units/tlm-kit-binkd@.service")
                .find("\nExecReload=/bin/kill -HUP $MAINPID\n"),
            std::string::npos);
}

TEST_F(CommandsTest, UnitsKeepTheSysopsChangesAndWriteAllOrNothing) {
  // A folder whose path systemd escapes: its instance drop-ins, and the
  // logrotate file, which goes where logrotate reads it along with the
  // system's units and takes the module's TLM-IBBS.LOG too.
  std::vector<std::string> init = HubInit();
  init[1] = "/srv/tolm-hub";
  init[init.size() - 1] = "127.0.0.1:24611";
  ASSERT_EQ(Kit(init), kExitOk) << err.str();
  const std::string system = "/etc/systemd/system";
  ASSERT_EQ(Kit({"units", "/srv/tolm-hub", system}), kExitOk) << err.str();
  EXPECT_EQ(host.files.Get(system + "/tlm-kit-binkd@srv-tolm\\x2dhub.service.d/"
                                    "user.conf"),
            "[Service]\nUser=sysop\n");
  EXPECT_TRUE(host.files.Has(system +
                             "/tlm-kit-cycle@srv-tolm\\x2dhub.service.d/"
                             "user.conf"));
  const std::string rotate = "/etc/logrotate.d/tlm-kit-srv-tolm%2dhub";
  ASSERT_TRUE(host.files.Has(rotate));
  EXPECT_EQ(host.files.Get(rotate).rfind(
                "\"/srv/tolm-hub/log/*.log\" \"/srv/tolm-hub/log/*.LOG\" "
                "\"/srv/tolm-hub/log/*.out\" {\n    su 1000 1000\n",
                0),
            0u)
      << host.files.Get(rotate);
  EXPECT_EQ(out.str().find("cp "), std::string::npos) << out.str();

  // The sysop changed the schedule in the template itself, and put a
  // drop-in beside it: the next BBS's units keep both and name the file.
  const std::string timer = system + "/tlm-kit-cycle@.timer";
  std::string edited = host.files.Get(timer);
  edited.replace(edited.find("03:00:00"), 8, "04:30:00");
  host.files.Put(timer, edited);
  host.files.Put(system + "/tlm-kit-cycle@.timer.d/override.conf",
                 "[Timer]\nOnCalendar=\nOnCalendar=*-*-* 05:00:00\n");
  ASSERT_EQ(Kit({"units", kHub, system}), kExitOk) << err.str();
  EXPECT_EQ(host.files.Get(timer), edited);
  EXPECT_TRUE(host.files.Has(system + "/tlm-kit-cycle@srv-hub.service.d/"
                                      "user.conf"));
  EXPECT_NE(out.str().find("kept " + timer + " as it is"), std::string::npos)
      << out.str();
  EXPECT_EQ(host.files.Get(system + "/tlm-kit-cycle@.timer.d/override.conf"),
            "[Timer]\nOnCalendar=\nOnCalendar=*-*-* 05:00:00\n");

  // Something in the way of one file: refused before anything is written.
  host.files.AddDirectory("/fresh/tlm-kit-binkd@.service");
  EXPECT_EQ(Kit({"units", kMember, "/fresh"}), kExitFail);
  EXPECT_NE(err.str().find("/fresh/tlm-kit-binkd@.service"), std::string::npos);
  for (const platform::Entry& entry : folders.ListAll("/fresh"))
    EXPECT_EQ(entry.name, "tlm-kit-binkd@.service");
}

TEST_F(CommandsTest, StatusMarksMembersLateOrNeverHeardFrom) {
  ASSERT_EQ(Kit(AddMember("1:234/7")), kExitOk);
  ASSERT_EQ(Kit(AddMember("1:234/8", "Quiet BBS")), kExitOk);
  // The status table: 1:234/7's last packet, filed three days ago.
  exchange::StatusRecord status;
  status.node_id = core::Fixed(core::DeriveNodeId("1:234/7"), 6);
  status.bbs_name = core::Fixed("Member BBS", 35);
  status.last_date = "03-02-2004";
  status.last_time = "10:00:00";
  status.filler = "   ";
  host.files.Put("/srv/hub/module/TLM-IBBS.PKS", status.ToBytes());
  ASSERT_EQ(Kit({"status", kHub}), kExitOk) << err.str();
  EXPECT_NE(out.str().find(
                "1:234/7  Node ID 860629  Member BBS  host 127.0.0.1:24602  "
                "last packet 2004-03-02 10:00  LATE (3 days)"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("1:234/8  Node ID"), std::string::npos);
  EXPECT_NE(out.str().find("never heard from  NEVER"), std::string::npos);
  EXPECT_NE(out.str().find("1 late, 1 never heard from"), std::string::npos);

  ASSERT_EQ(Kit({"status", kMember}), kExitOk);
  EXPECT_NE(out.str().find("last send:    never"), std::string::npos);
  host.files.Put(
      "/srv/member/log/tlm-kit.log",
      "2004-03-05 14:00:00 send: exit 75\n2004-03-05 14:05:00 send: exit 0\n");
  ASSERT_EQ(Kit({"status", kMember}), kExitOk);
  EXPECT_NE(out.str().find("last send:    2004-03-05 14:05:00 (exit 0)"),
            std::string::npos);
  // After logrotate's copy and truncation the week before is in
  // tlm-kit.log.1; a command in the new log wins.
  host.files.Put("/srv/member/log/tlm-kit.log.1",
                 host.files.Get("/srv/member/log/tlm-kit.log") +
                     "2004-03-05 14:30:00 receive: exit 0\n");
  host.files.Put("/srv/member/log/tlm-kit.log",
                 "2004-03-12 10:00:00 send: exit 1\n");
  ASSERT_EQ(Kit({"status", kMember}), kExitOk);
  EXPECT_NE(out.str().find("last send:    2004-03-12 10:00:00 (exit 1)\n"
                           "  last receive: 2004-03-05 14:30:00 (exit 0)\n"),
            std::string::npos)
      << out.str();
}

TEST_F(CommandsTest, UpgradePutsTheInstalledProgramsIntoTheModuleFolder) {
  host.files.Put("/opt/tlm/bin/TLM-IBBS", "program TLM-IBBS, newer");
  folders.SetMode("/opt/tlm/bin/TLM-IBBS", 0755);
  ASSERT_EQ(Kit({"upgrade", kMember}), kExitOk) << err.str();
  EXPECT_EQ(host.files.Get("/srv/member/module/TLM-IBBS"),
            "program TLM-IBBS, newer");
  EXPECT_EQ(folders.ModeOf("/srv/member/module/TLM-IBBS"), 0755u);
  EXPECT_NE(out.str().find("module/TLM-IBBS: now the installed"),
            std::string::npos);
  EXPECT_EQ(out.str().find("DIRLIST"), std::string::npos);
  ASSERT_EQ(Kit({"upgrade", kMember}), kExitOk);
  EXPECT_NE(out.str().find("already"), std::string::npos);
  EXPECT_EQ(out.str().find("restart"), std::string::npos);
  // A running server keeps the tlm-kit that started it: upgrade names its
  // unit to restart.
  host.files.Put("/srv/member/fido/binkd.pid", "77\n");
  folders.SetAlive(77, true);
  folders.AddSpecial("/proc/77/exe", platform::EntryKind::kSymlink,
                     "/usr/sbin/binkd");
  ASSERT_EQ(Kit({"upgrade", kMember}), kExitOk);
  EXPECT_NE(out.str().find("restart it so it runs the installed one: "
                           "systemctl restart "
                           "'tlm-kit-binkd@srv-member.service'"),
            std::string::npos)
      << out.str();
  folders.SetLockBusy(true);
  host.files.Put("/opt/tlm/bin/DIRLIST", "program DIRLIST, newer");
  EXPECT_EQ(Kit({"upgrade", kMember}), kExitFail);
  EXPECT_EQ(host.files.Get("/srv/member/module/DIRLIST"), "program DIRLIST");
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

// Another tlm-kit command holds the co-ordinator's lock: a settings command
// never runs beside it, a batch command only beside another batch command.
// Whoever waits ends 75 naming the holder, and changes nothing.
TEST_F(CommandsTest, OneCommandAtATimePerBbs) {
  ASSERT_EQ(Kit(AddMember("1:234/7")), kExitOk) << err.str();
  const std::string lock = "/srv/hub/fido/tlm-kit.lock";
  using Kind = platform::Folders::LockKind;
  struct Case {
    const char* holder;
    Kind kind;
    std::vector<std::string> command;
    int code;
  };
  const std::string hub = KitBbs::kHub;
  const Case cases[] = {
      {"cycle", Kind::kShared, AddMember("1:234/8"), kExitWait},
      {"cycle",
       Kind::kShared,
       {"remove-member", hub, "--address", "1:234/7"},
       kExitWait},
      {"cycle", Kind::kShared, {"config", hub, "bbs-name=Other"}, kExitWait},
      {"cycle", Kind::kShared, {"upgrade", hub}, kExitWait},
      {"cycle", Kind::kShared, {"units", hub, "/srv/units"}, kExitWait},
      {"cycle", Kind::kShared, {"new-season", hub, "--yes"}, kExitWait},
      {"cycle", Kind::kShared, {"fake-game", hub, "Al:10"}, kExitOk},
      {"add-member", Kind::kExclusive, {"fake-game", hub, "Al:10"}, kExitWait},
      {"add-member", Kind::kExclusive, {"check", hub}, kExitWait},
      {"add-member", Kind::kExclusive, {"cycle", hub}, kExitWait},
      // Reading the settings waits for nothing.
      {"add-member", Kind::kExclusive, {"config", hub}, kExitOk},
      {"add-member", Kind::kExclusive, {"status", hub}, kExitOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0] + std::string(" beside ") + c.holder);
    folders.AddProcess(77, {"/usr/bin/tlm-kit", c.holder, hub});
    folders.HoldLock(lock, 77, c.kind);
    const auto before = Snapshot("/srv/hub");
    EXPECT_EQ(Kit(c.command), c.code) << err.str();
    if (c.code == kExitWait) {
      EXPECT_NE(err.str().find(std::string("tlm-kit ") + c.holder +
                               " (pid 77) works on /srv/hub"),
                std::string::npos)
          << err.str();
      EXPECT_TRUE(Snapshot("/srv/hub") == before);
    }
    folders.HoldLock(lock, 77, std::nullopt);
  }
  // Let go of, the lock is there for the next command.
  EXPECT_EQ(Kit(AddMember("1:234/8", "Eight BBS")), kExitOk) << err.str();
  EXPECT_EQ(folders.ModeOf(lock), 0600u);
}

}  // namespace
}  // namespace kit

namespace kit {
namespace {

TEST_F(CommandsTest, AsRootAFolderOthersCanWriteIsRefusedWithTheChmod) {
  struct Case {
    const char* folder;  // "" : the BBS folder itself
    unsigned mode;
  };
  for (const Case& c : {Case{"", 0775}, Case{"log", 0757}, Case{"fido", 0770},
                        Case{"module", 0775}}) {
    const std::string path = c.folder[0] == '\0'
                                 ? std::string(kHub)
                                 : std::string(kHub) + "/" + c.folder;
    folders.SetMode(path, c.mode);
    folders.SetOwnUser(0);
    err.str("");
    EXPECT_EQ(Kit({"status", kHub}), kExitFail) << c.folder;
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", c.mode);
    EXPECT_EQ(err.str(), "tlm-kit: refused to run as root: " + path +
                             " is mode " + mode +
                             ", owner sysop: users other than its owner and "
                             "root can write it and could make the kit "
                             "change files outside it; mend it: chmod go-w " +
                             path + "\n")
        << c.folder;
    // Its owner may run it so, and root once it is mended.
    folders.SetOwnUser(1000);
    EXPECT_EQ(Kit({"status", kHub}), kExitOk) << err.str();
    folders.SetMode(path, 0755);
    folders.SetOwnUser(0);
    EXPECT_EQ(Kit({"status", kHub}), kExitOk) << err.str();
    folders.SetOwnUser(1000);
  }
}

TEST_F(CommandsTest, ValuesBinkdWouldReadAsOptionsAreRefusedNamingTheSetting) {
  ASSERT_EQ(Kit(AddMember("1:234/7")), kExitOk) << err.str();
  const std::string cfg = host.files.Get("/srv/hub/fido/binkd.cfg");
  struct Case {
    const char* option;
    const char* value;
    const char* said;
  };
  for (const Case& c : {
           Case{"--password", "-md", "the session password starts with \"-\""},
           Case{"--password", "-x", "the session password starts with \"-\""},
           Case{"--password", "pw,x", "without blanks, ','"},
           Case{"--password", "*", "'*'"},
           Case{"--password", "x@A@y", "a word between two \"@\""},
           Case{"--host", "-nr:1", "--host \"-nr:1\": binkd reads"},
           Case{"--host", "-x.example:24554",
                "--host \"-x.example:24554\": binkd reads"},
       }) {
    std::vector<std::string> line = {
        "add-member", kHub,        "--address", "1:234/8",
        "--name",     "Other BBS", "--host",    "127.0.0.1:24603"};
    if (std::string(c.option) == "--host") {
      line.back() = c.value;
      line.insert(line.end(), {"--password-file", "/home/sysop/pw"});
    } else {
      line.insert(line.end(), {c.option, c.value});
    }
    err.str("");
    EXPECT_EQ(Kit(line), kExitFail) << c.value;
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
    EXPECT_EQ(host.files.Get("/srv/hub/fido/binkd.cfg"), cfg) << c.value;
  }
}

TEST_F(CommandsTest, CheckNamesSymlinksAndNodeLinesBinkdReadsOtherwise) {
  ASSERT_EQ(Kit(AddMember("1:234/7")), kExitOk) << err.str();
  host.files.Remove("/srv/hub/log/tlm-kit.log");
  folders.AddSpecial("/srv/hub/log/tlm-kit.log", platform::EntryKind::kSymlink,
                     "/etc/shadow");
  folders.AddSpecial("/srv/hub/fido/refused", platform::EntryKind::kSymlink,
                     "/root");
  // What an earlier kit wrote for --password -md, and a host binkd refuses.
  host.files.Put("/srv/hub/fido/binkd.cfg",
                 host.files.Get("/srv/hub/fido/binkd.cfg") +
                     "node 1:234/8@fidonet 127.0.0.1:24603 -md\n"
                     "node 1:234/9@fidonet -x.example:24554 link-secret\n");
  out.str("");
  EXPECT_EQ(Kit({"check", kHub}), kExitFail);
  for (const std::string said : {
           "log/tlm-kit.log is a symlink (to /etc/shadow): the kit never "
           "follows a symlink in the BBS folder",
           "fido/refused is a symlink (to /root)",
           "rm /srv/hub/fido/refused && mkdir /srv/hub/fido/refused",
           "the node line of 1:234/8 (fido/binkd.cfg line",
           ") has no password: binkd reads \"-md\" as an option",
           "the node line of 1:234/9 (fido/binkd.cfg line",
           ") holds \"-x.example:24554\", which binkd reads as an option it "
           "does not know",
       })
    EXPECT_NE(out.str().find(said), std::string::npos) << said << "\n"
                                                       << out.str();
  // The kit's own reading keeps host and password apart all the same.
  out.str("");
  Kit({"status", kHub});
  EXPECT_EQ(out.str().find("link-secret"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace kit
