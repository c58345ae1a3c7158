// The real TLM-IBBS and DIRLIST on a real file system, in states a disk
// can be left in: folders missing or replaced by files, answer files that
// are FIFOs. Each run must end as the step's failure, changing nothing but
// the log, or do its work.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/configuration.h"
#include "core/text.h"
#include "exchange/packet_name.h"
#include "test_support/coordinator_fixture.h"
#include "test_support/installation.h"
#include "test_support/run_program.h"
#include "test_support/scoped_temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char kHub[] = "1:234/5";
const char kMember[] = "1:234/6";
// The member's name in the co-ordinator's node list and in its packets.
const char kMemberName[] = "Member BBS";
const char kInvalid[] = " - Invalid Configuration Data, Run TLM-IBBS -SETUP";

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// One BBS in a scratch folder: the module's folder `ibbs` (the current
// directory of every run) and the folders its configuration names.
class Installation {
 public:
  explicit Installation(bool coordinator) : root_(temp_.path()) {
    test_support::Installation board =
        coordinator ? test_support::Installation::Coordinator()
                    : test_support::Installation::Member();
    if (!coordinator) board.name = "Member Board";
    board.folders = test_support::Folders::Under(root_.string());
    board.folders.msg = (root_ / "mail").string();
    board.folders.inbound = (root_ / "in").string();
    board.SetUpOnDisk();
    config_ = board.Configuration();
    // What a league in full swing has lying around.
    std::string nodes;
    nodes +=
        test_support::CoordinatorSite::Node(kHub).ToBytes() +
        test_support::CoordinatorSite::Node(kMember, kMemberName).ToBytes();
    Spit(root_ / "ibbs" / "TLM-NODE.DAT", nodes);
    std::string scores;
    for (int i = 0; i < 10; ++i)
      scores += test_support::Score("Player " + std::to_string(i), 100 + i);
    test_support::PlayGameOnDisk(board, scores);
    Spit(root_ / "mail" / "5.msg", std::string(190, '\0'));
  }

  // Changes the configuration and writes it again.
  void Configure(const std::function<void(core::Configuration&)>& change) {
    change(config_);
    Spit(root_ / module_ / "TLM-IBBS.CFG", config_.ToBytes());
  }
  // Makes `folder` (below the root) the module's folder, with the files
  // the module keeps there.
  void MoveModule(const std::string& folder) {
    fs::create_directories(root_ / folder);
    for (const char* name : {"TLM-IBBS.CFG", "TLM-NODE.DAT"})
      fs::rename(root_ / module_ / name, root_ / folder / name);
    module_ = folder;
    Configure([&](core::Configuration& config) {
      config.ibbs_path = (root_ / folder).string();
    });
  }

  const fs::path& root() const { return root_; }
  fs::path Path(const std::string& relative) const { return root_ / relative; }

  // Runs TLM-IBBS with the command in the module's folder, input from
  // /dev/null; gives its exit status.
  int Run(const std::string& command) {
    return Exec(TLM_IBBS_PROGRAM, "TLM-IBBS", command);
  }
  // Runs TLM-SCORES with the argument in the module's folder.
  int RunScores(const std::string& argument) {
    return Exec(TLM_SCORES_PROGRAM, "TLM-SCORES", argument);
  }
  const std::string& output() const { return stdout_; }

 private:
  int Exec(const char* program, const char* name, const std::string& argument) {
    const test_support::ProgramRun run =
        test_support::RunProgram(program, {name, argument}, root_ / module_);
    stdout_ = run.out;
    stderr_ = run.err;
    return run.code;
  }

 public:
  // Row 1 of the last screen written to the pipe (each screen is followed
  // by a line holding a form feed).
  std::string FirstLine() const {
    std::string screens = stdout_;
    const std::string end = "\f\n";
    if (screens.size() >= end.size() &&
        screens.compare(screens.size() - end.size(), end.size(), end) == 0)
      screens.resize(screens.size() - end.size());
    const size_t last = screens.rfind(end);
    const std::string screen =
        last == std::string::npos ? screens : screens.substr(last + end.size());
    return core::TrimRight(screen.substr(0, screen.find('\n')));
  }
  const std::string& errors() const { return stderr_; }

  // Every file below the root with its bytes (a FIFO as "<fifo>"), but the
  // log and DIRLIST's answer files.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      const std::string name = fs::relative(entry.path(), root_).string();
      if (name == "logs/TLM-IBBS.LOG" || name == "ibbs/SCANIN.DAT" ||
          name == "ibbs/SCANOUT.DAT")
        continue;
      if (entry.is_fifo()) {
        files[name] = "<fifo>";
      } else if (entry.is_regular_file()) {
        files[name] = Slurp(entry.path());
      } else {
        files[name] = "<directory>";
      }
    }
    return files;
  }

 private:
  test_support::ScopedTempDir temp_;
  fs::path root_;
  core::Configuration config_;
  std::string module_ = "ibbs";
  std::string stdout_;
  std::string stderr_;
};

// The member's packet: ten scores under the BBS name (the member's own
// unless told) and its status record.
std::string MemberPacket(const std::string& bbs = kMemberName) {
  std::string packet;
  for (int i = 0; i < 10; ++i)
    packet += test_support::Score("P" + std::to_string(i), 100 + i, bbs);
  return packet + std::string(74, ' ') +
         test_support::Status(core::Fixed(core::DeriveNodeId(kMember), 6),
                              kMemberName);
}

struct Case {
  std::string what;
  bool coordinator;
  std::string command;
  std::function<void(Installation&)> damage;
  std::string marker;
};

TEST(OnDiskTest, AFailingDirlistEndsTheRunAndChangesNothing) {
  const auto replace_by_file = [](const char* folder) {
    return [folder](Installation& bbs) {
      fs::remove_all(bbs.Path(folder));
      Spit(bbs.Path(folder), "not a folder");
    };
  };
  const auto remove = [](const char* folder) {
    return [folder](Installation& bbs) { fs::remove_all(bbs.Path(folder)); };
  };
  const auto fifo = [](const char* name) {
    return [name](Installation& bbs) {
      ASSERT_EQ(mkfifo(bbs.Path(std::string("ibbs/") + name).c_str(), 0644), 0);
    };
  };
  const std::vector<Case> cases = {
      {"node, no netmail folder", false, "-IBBSOUT", remove("mail"),
       "ERROR:032"},
      {"node, a file for the netmail folder", false, "-IBBSOUT",
       replace_by_file("mail"), "ERROR:032"},
      {"node, SCANOUT.DAT a FIFO", false, "-IBBSOUT", fifo("SCANOUT.DAT"),
       "ERROR:032"},
      {"co-ordinator, no netmail folder", true, "-IBBSOUT", remove("mail"),
       "ERROR:032"},
      {"node, no inbound folder", false, "-IBBSIN", remove("in"), "ERROR:002"},
      {"node, a file for the inbound folder", false, "-IBBSIN",
       replace_by_file("in"), "ERROR:002"},
      {"node, SCANIN.DAT a FIFO", false, "-IBBSIN", fifo("SCANIN.DAT"),
       "ERROR:002"},
      {"co-ordinator, no inbound folder", true, "-IBBSIN", remove("in"),
       "ERROR:002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Installation bbs(c.coordinator);
    c.damage(bbs);
    const auto before = bbs.Snapshot();
    EXPECT_EQ(bbs.Run(c.command), 1) << bbs.FirstLine();
    EXPECT_EQ(bbs.FirstLine(), c.marker + kInvalid);
    EXPECT_NE(bbs.errors().find("TLM-IBBS: run DIRLIST: exit status 1"),
              std::string::npos)
        << bbs.errors();
    EXPECT_EQ(bbs.Snapshot(), before);
  }
}

TEST(OnDiskTest, AConfigurationOfTheOldLayoutSendsNothing) {
  // 510 bytes, used without CFGUPG: the Node ID reads as six NULs.
  Installation bbs(false);
  fs::resize_file(bbs.Path("ibbs/TLM-IBBS.CFG"), 510);
  const auto before = bbs.Snapshot();
  EXPECT_EQ(bbs.Run("-IBBSOUT"), 1);
  EXPECT_EQ(bbs.FirstLine(), std::string("ERROR:004") + kInvalid);
  EXPECT_NE(bbs.errors().find("CFGUPG"), std::string::npos) << bbs.errors();
  EXPECT_EQ(bbs.Snapshot(), before);
}

TEST(OnDiskTest, ThePacketPathIsMeasuredAsItIsOnDisk) {
  // A short data_path up from a module folder 60 bytes deep: the packet's
  // real path is short, though the path as written is not.
  Installation bbs(false);
  const std::string module = "ibbs/" + std::string(60, 'm');
  bbs.MoveModule(module);
  bbs.Configure(
      [](core::Configuration& config) { config.data_path = "..\\DATA"; });
  fs::create_directory(bbs.Path("ibbs/DATA"));
  ASSERT_GT((bbs.Path(module) / ".." / "DATA" / "TM821151.001").string().size(),
            71u);
  EXPECT_EQ(bbs.Run("-IBBSOUT"), 0) << bbs.FirstLine() << bbs.errors();
  const fs::path packet =
      bbs.Path("ibbs/DATA") /
      exchange::PacketName(core::DeriveNodeId(kMember), "001");
  EXPECT_EQ(Slurp(packet).size(), 12u * 74);
  const std::string message = Slurp(bbs.Path("mail/6.msg"));
  ASSERT_GE(message.size(), 144u);
  EXPECT_EQ(std::string(message.c_str() + 72), packet.string());
}

TEST(OnDiskTest, AHugeLeagueFileEndsTheRunAtItsStep) {
  // Sparse files of 40 GB, far beyond what a league holds: never read
  // whole, each ends the run at the step that opens it.
  const std::string packet_name =
      exchange::PacketName(core::DeriveNodeId(kMember), "001");
  const std::string packet = MemberPacket();
  struct Row {
    const char* command;
    const char* file;
    const char* marker;
  };
  const Row rows[] = {
      {"-IBBSIN", "TLM-NODE.DAT", "ERROR:007"},
      {"-IBBSIN", "TLM-IBBS.IDX", "ERROR:009"},
      {"-IBBSIN", "TLM-IBBS.PKS", "ERROR:012"},
      {"-IBBSOUT", "TLM-IBBS.IDX", "ERROR:018"},
      {"-IBBSOUT", "TLM-IBBS.DAT", "ERROR:021"},
      {"-IBBSOUT", "TLM-NODE.DAT", "ERROR:022"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.command) + ", " + row.file);
    Installation bbs(true);
    Spit(bbs.Path("in/" + packet_name), packet);
    const fs::path huge = bbs.Path(std::string("ibbs/") + row.file);
    Spit(huge, "");
    fs::resize_file(huge, uint64_t{40} << 30);
    EXPECT_EQ(bbs.Run(row.command), 1) << bbs.errors();
    EXPECT_EQ(bbs.FirstLine(), row.marker + std::string(kInvalid));
    EXPECT_NE(bbs.errors().find(std::string("TLM-IBBS: ") + row.file +
                                ": 42949672960 bytes, more than"),
              std::string::npos)
        << bbs.errors();
    EXPECT_EQ(fs::file_size(huge), uint64_t{40} << 30);
    // The member's packet is not lost.
    if (std::string(row.command) == "-IBBSIN") {
      EXPECT_EQ(Slurp(bbs.Path("in/" + packet_name)), packet);
    }
  }
}

TEST(OnDiskTest, TheStandingsOfAHugeLeagueFileSayItWasNotRead) {
  // The viewer shows what it can read and names the file it would not.
  for (const char* file :
       {"TLM-NODE.DAT", "TLM-IBBS.IDX", "TLM-IBBS.PKS", "TLM-IBBS.DAT"}) {
    SCOPED_TRACE(file);
    Installation bbs(true);
    const fs::path huge = bbs.Path(std::string("ibbs/") + file);
    Spit(huge, "");
    fs::resize_file(huge, uint64_t{40} << 30);
    EXPECT_EQ(bbs.RunScores("--text"), 0) << bbs.errors();
    EXPECT_NE(bbs.output().find(std::string(file) + " is 42949672960 bytes"),
              std::string::npos)
        << bbs.output();
  }
}

// The folder every tlm-kit command takes: TLM-SCORES reads its module/
// folder, and through its configuration the game's.
TEST(OnDiskTest, TheStandingsOfAKitsBbsFolder) {
  Installation bbs(false);
  const test_support::ProgramRun refused = test_support::RunProgram(
      TLM_SCORES_PROGRAM, {"TLM-SCORES", bbs.root().string()}, "/");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("nor is it a BBS folder of tlm-kit"),
            std::string::npos)
      << refused.err;
  bbs.MoveModule("module");
  const test_support::ProgramRun run = test_support::RunProgram(
      TLM_SCORES_PROGRAM, {"TLM-SCORES", "--json", bbs.root().string()}, "/");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("\"folder\": \"member\",\n  \"updated\": \"20"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"bbs_name\": \"Member Board\""), std::string::npos);
  // The game folder the configuration names was looked in.
  EXPECT_NE(run.out.find("holds no top-ten yet"), std::string::npos);
}

TEST(OnDiskTest, AnEmptyPacketStillArrivingIsKeptUntilItIsOld) {
  // A mail program made the file under its final name and has not
  // written into it yet.
  for (bool coordinator : {false, true}) {
    SCOPED_TRACE(coordinator ? "co-ordinator" : "node");
    Installation bbs(coordinator);
    const std::string name =
        exchange::PacketName(core::DeriveNodeId(kMember), "001");
    const fs::path packet = bbs.Path("in/" + name);
    Spit(packet, "");
    EXPECT_EQ(bbs.Run("-IBBSIN"), 0) << bbs.errors();
    EXPECT_TRUE(fs::exists(packet));
    EXPECT_NE(
        Slurp(bbs.Path("logs/TLM-IBBS.LOG"))
            .find("Keeping File: " + core::Upper(bbs.Path("in").string()) +
                  "\\" + name + ", still arriving"),
        std::string::npos)
        << Slurp(bbs.Path("logs/TLM-IBBS.LOG"));
    // Five minutes on, nothing has come: it is an empty packet after all.
    const struct timespec old[2] = {{time(nullptr) - 301, 0},
                                    {time(nullptr) - 301, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, packet.c_str(), old, 0), 0);
    EXPECT_EQ(bbs.Run("-IBBSIN"), 0) << bbs.errors();
    EXPECT_FALSE(fs::exists(packet));
  }
}

TEST(OnDiskTest, AMemberListedTwiceIsFiledOnceAndLeavesNoEmptyFile) {
  // A packet just filed and deleted, opened again for the second record,
  // would be made anew: an empty file written now, which stays.
  Installation bbs(true);
  std::string nodes;
  nodes += test_support::CoordinatorSite::Node(kHub).ToBytes();
  for (int listed = 0; listed < 2; ++listed)
    nodes +=
        test_support::CoordinatorSite::Node(kMember, kMemberName).ToBytes();
  Spit(bbs.Path("ibbs/TLM-NODE.DAT"), nodes);
  Spit(bbs.Path("in/" +
                exchange::PacketName(core::DeriveNodeId(kMember), "001")),
       MemberPacket());
  EXPECT_EQ(bbs.Run("-IBBSIN"), 0) << bbs.errors();
  EXPECT_TRUE(fs::is_empty(bbs.Path("in")));
  EXPECT_EQ(fs::file_size(bbs.Path("ibbs/TLM-IBBS.IDX")), 25u);
  const std::string log = Slurp(bbs.Path("logs/TLM-IBBS.LOG"));
  EXPECT_EQ(log.find("Keeping File"), std::string::npos) << log;
}

TEST(OnDiskTest, AMembersPacketUnderAnotherNameStaysAndTheHubKeepsItsSlot) {
  // The member names its packet 001 with the co-ordinator's name, its
  // packet 002 with its own in other letter case.
  Installation bbs(true);
  const std::string id = core::DeriveNodeId(kMember);
  const fs::path forged = bbs.Path("in/" + exchange::PacketName(id, "001"));
  const std::string forgery = MemberPacket("Hub Board");
  Spit(forged, forgery);
  Spit(bbs.Path("in/" + exchange::PacketName(id, "002")),
       MemberPacket("MEMBER bbs"));
  EXPECT_EQ(bbs.Run("-IBBSIN"), 0) << bbs.errors();
  EXPECT_EQ(bbs.Run("-IBBSOUT"), 0) << bbs.errors();
  EXPECT_EQ(Slurp(forged), forgery);
  EXPECT_EQ(std::distance(fs::directory_iterator(bbs.Path("in")), {}), 1);
  const std::string log = Slurp(bbs.Path("logs/TLM-IBBS.LOG"));
  EXPECT_NE(log.find("Refused File: " + core::Upper(bbs.Path("in").string()) +
                     "\\" + exchange::PacketName(id, "001") +
                     " names HUB BOARD, listed as MEMBER BBS\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(Slurp(bbs.Path("ibbs/TLM-IBBS.IDX")),
            core::Fixed("MEMBER BBS", 25) + core::Fixed("HUB BOARD", 25));
  // The hub's slot (2) holds its own game's scores, none of the packet's.
  const std::string database = Slurp(bbs.Path("ibbs/TLM-IBBS.DAT"));
  ASSERT_EQ(database.size(), 2u * 740);
  for (int place = 1; place <= 10; ++place) {
    EXPECT_EQ(test_support::ScoreRecordAt(database, 10 + place)
                  .player_name.rfind("Player ", 0),
              0u)
        << place;
  }
}

}  // namespace
