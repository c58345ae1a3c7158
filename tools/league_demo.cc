// A whole league cycle on this machine, for a first look: a co-ordinator
// and two members as real directories under /tmp, the real TLM-IBBS (and
// the DIRLIST beside it) run headless for every step, and this program as
// each game and as the mail program between the boards.

#include "league_demo.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/configuration.h"
#include "core/fields.h"
#include "core/node_record.h"
#include "core/text.h"
#include "exchange/file_names.h"
#include "exchange/mail_program.h"
#include "exchange/score_record.h"
#include "exchange/top_ten.h"
#include "platform/posix_files.h"
#include "test_support/installation.h"

namespace fs = std::filesystem;

namespace {

// One BBS of the demo: what its configuration is written from, its game's scores, and the root
// under which its ibbs, game, netmail, inbound and logs folders lie. The helpers derive their
// paths from root and leave the board unchanged.
struct Board {
  std::string address;
  std::string name;
  bool coordinator;
  std::vector<std::pair<std::string, int32_t>> scores;  // the game's local list
  fs::path root;
};

// Reads in binary, so record bytes come through unchanged. A file that cannot be opened gives an
// empty string, which the callers notice by its size: CarryMail as a short message, the final
// check as a wrong top-ten length.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

core::Address Parsed(const std::string& address) {
  return core::ParseAddress(address);
}

// The board's folders and configuration, laid out as the tests lay out an
// installation.
test_support::Installation InstallationOf(const Board& board,
                                          const std::string& hub_address) {
  test_support::Installation installation;
  installation.address = board.address;
  installation.name = board.name;
  installation.coordinator = board.coordinator;
  // The hub's address is the route for each board, the hub itself included.
  installation.route_to = hub_address;
  installation.folders = test_support::Folders::Under(board.root.string());
  return installation;
}

// The game's part: its ten local scores as the export, and the send flag.
void PlayGame(const Board& board, const test_support::Installation& where) {
  // The export is the records back to back, in list order, without a count or separators; GAME1
  // goes with the first score, GAME10 with the last.
  std::string export_bytes;
  int n = 0;
  for (const auto& [player, points] : board.scores) {
    exchange::ScoreRecord record;
    record.game_data = "GAME" + std::to_string(++n);
    record.bbs_name = "TOLM v1.5.0";  // version digits at 7, 9 and 11
    record.player_name = player;
    record.score = points;
    export_bytes += record.ToBytes();
  }
  test_support::PlayGameOnDisk(where, export_bytes);
}

// Runs TLM-IBBS with one command word in the board's module directory,
// its plain-text screens kept in logs/screen.txt. Gives the exit code.
int RunModule(const fs::path& program, const Board& board,
              const std::string& word) {
  const fs::path screen = board.root / "logs" / "screen.txt";
  // The child leaves through _exit on each failure: a plain exit would flush its copy of the text
  // still buffered in std::cout, and that text would appear twice.
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    // Appending keeps the screens of all the board's runs in one file, so the hub's -IBBSOUT does
    // not wipe out what its -IBBSIN showed.
    int out = open(screen.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || out < 0 || chdir((board.root / "ibbs").c_str()) != 0)
      _exit(127);
    // With /dev/null as input, a read meets the end of file at once instead of waiting for a key.
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    // The program path has to be absolute, since the child has already changed to the board's ibbs
    // folder. The argument list must end in a null of pointer type, hence the cast.
    execl(program.c_str(), program.c_str(), word.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal has no exit code and counts as 128; 127 means it could not be set
  // up or the program not started. Step treats both as failures.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The mail program's part: each message the board has written names its
// packet in the subject and its destination in the header; the packet goes
// into that board's inbound and the message is done with.
int CarryMail(const Board& from, const std::vector<Board>& boards) {
  platform::Seam seam;
  platform::PosixFiles files(seam);
  int carried = 0;
  for (const auto& entry : fs::directory_iterator(from.root / "netmail")) {
    std::string name = core::Upper(entry.path().filename().string());
    // A negative number means the name is not a message's; such a file stays where it is. The name
    // was upper-cased first, so .msg and .MSG count alike.
    if (exchange::MailProgramOfHost().MessageNumber(name) < 0) continue;
    using M = exchange::StoredMessage;
    const std::string message = ReadFile(entry.path());
    // The fields are read at fixed offsets, so the whole header must be there before the first of
    // them is touched.
    if (message.size() < M::kHeaderLength)
      throw std::runtime_error("short message " + name);
    const std::string_view field = M::kSubject.In(message);
    // The text ends at the first zero byte. If it fills the field, find gives npos and substr
    // takes the whole field.
    const std::string subject(field.substr(0, field.find('\0')));
    const int16_t zone = core::GetInt16(message, M::kDestinationZone);
    const int16_t net = core::GetInt16(message, M::kDestinationNet);
    const int16_t node = core::GetInt16(message, M::kDestinationNode);
    const Board* to = nullptr;
    for (const Board& board : boards) {
      // All three parts must match: the hub at 1:234/5 and Beta Board at 2:300/5 share node 5, so
      // the node alone would not tell them apart.
      core::Address a = Parsed(board.address);
      if (a.zone == zone && a.net == net && a.node == node) to = &board;
    }
    if (to == nullptr) throw std::runtime_error("no board for message " + name);
    // The subject is a DOS path in upper case; find the file as it is on disk.
    const fs::path packet = files.HostPath(subject);
    // The packet moves before its message is removed, so if the move throws, the message is still
    // there. A rename cannot cross file systems; the boards all lie under one scratch folder.
    fs::rename(packet, to->root / "inbound" / packet.filename());
    fs::remove(entry.path());
    std::cout << "    mail: " << packet.filename().string() << "  " << from.name
              << " -> " << to->name << "\n";
    ++carried;
  }
  return carried;
}

// Runs one command and reports it. False tells the caller to end the cycle, because each later
// step works on files the earlier ones made.
bool Step(const fs::path& program, const Board& board,
          const std::string& word) {
  std::cout << "  " << std::left << std::setw(12) << board.name << " TLM-IBBS "
            << word;
  const int code = RunModule(program, board, word);
  std::cout << "  (exit " << code << ")\n";
  if (code == 0) return true;
  std::cout << "\nThe run failed; its screen:\n"
            << ReadFile(board.root / "logs" / "screen.txt");
  return false;
}

// Expects a complete top-ten file; LeagueDemoMain checks the length before it calls this.
void PrintTopTen(const Board& board) {
  const std::string top = ReadFile(board.root / "game" / exchange::kTopTenFile);
  std::cout
      << "\nInterBBS top-ten, as " << board.name << "'s game shows it:\n\n"
      << "  Rank  Player                BBS                       Score\n"
      << "  ----  --------------------  ------------------------  ---------\n";
  // RecordIn counts from 1, so these are the ten places; the all-time high is a record of its own,
  // read after the loop.
  for (int place = 1; place <= 10; ++place) {
    exchange::ScoreRecord record = exchange::ScoreRecord::FromBytes(
        core::RecordIn(top, place, exchange::kScoreRecordLength));
    // A score of 0 marks a place nobody holds, and its rank is left out.
    if (record.score == 0) continue;
    // A width holds for one field only, but left and right stay set on the stream, so each column
    // sets its side again.
    std::cout << "  " << std::right << std::setw(4) << place << "  "
              << std::left << std::setw(20)
              << core::TrimRight(record.player_name) << "  " << std::setw(24)
              << core::TrimRight(record.bbs_name) << "  " << std::right
              << std::setw(9) << record.score << "\n";
  }
  exchange::ScoreRecord high = exchange::ScoreRecord::FromBytes(core::RecordIn(
      top, exchange::kTopTenRecords, exchange::kScoreRecordLength));
  std::cout << "\nAll-time high: " << core::TrimRight(high.player_name)
            << " of " << core::TrimRight(high.bbs_name) << ", " << high.score
            << "\n";
}

// The demo's three boards below `root`: the co-ordinator and two members,
// ten players each.
std::vector<Board> DemoBoards(const fs::path& root,
                              const std::string& hub_address) {
  return {
      {hub_address,
       "Hub Board",
       true,
       {{"Ada", 4200},
        {"Brook", 1800},
        {"Cyd", 950},
        {"Dee", 700},
        {"Eli", 640},
        {"Fay", 510},
        {"Gus", 400},
        {"Hal", 320},
        {"Ivy", 200},
        {"Jo", 90}},
       root / "hub"},
      {"1:234/6",
       "Alpha BBS",
       false,
       {{"Kim", 5100},
        {"Lou", 3300},
        {"Max", 1200},
        {"Ned", 880},
        {"Oz", 600},
        {"Pam", 450},
        {"Quin", 300},
        {"Rex", 150},
        {"Sue", 80},
        {"Tim", 40}},
       root / "alpha"},
      {"2:300/5",
       "Beta Board",
       false,
       {{"Uma", 3900},
        {"Vic", 2500},
        {"Wes", 990},
        {"Xia", 760},
        {"Yul", 520},
        {"Zed", 330},
        {"Abe", 220},
        {"Bea", 110},
        {"Cal", 60},
        {"Dot", 10}},
       root / "beta"},
  };
}

// One league cycle: the members send, the co-ordinator files and sends the
// result, the members take it. False when a step failed.
bool PlayCycle(const fs::path& module, std::vector<Board>& boards) {
  Board& hub = boards[0];
  std::cout << "1. The members send their scores:\n";
  for (size_t i = 1; i < boards.size(); ++i) {
    if (!Step(module, boards[i], "-IBBSOUT")) return false;
    CarryMail(boards[i], boards);
  }
  std::cout
      << "2. The co-ordinator files them and sends the league's result:\n";
  if (!Step(module, hub, "-IBBSIN") || !Step(module, hub, "-IBBSOUT"))
    return false;
  CarryMail(hub, boards);
  std::cout << "3. The members take the result to their games:\n";
  for (size_t i = 1; i < boards.size(); ++i) {
    if (!Step(module, boards[i], "-IBBSIN")) return false;
  }
  return true;
}

// Whether every board's game holds the co-ordinator's top-ten; says which
// does not.
bool EveryGameHasTheTopTen(const std::vector<Board>& boards) {
  const Board& hub = boards[0];
  const std::string top = ReadFile(hub.root / "game" / exchange::kTopTenFile);
  for (const Board& board : boards) {
    if (top.size() != 11 * exchange::kScoreRecordLength ||
        ReadFile(board.root / "game" / exchange::kTopTenFile) != top) {
      std::cout << "\n"
                << board.name
                << "'s game did not get the league's top-ten; see "
                << (board.root / "logs").string() << "\n";
      return false;
    }
  }
  return true;
}

void PrintWhereTheFilesAre(const std::vector<Board>& boards) {
  const Board& hub = boards[0];
  std::cout << "\nWhere the files are (each board: ibbs/ module, game/, data/, "
               "netmail/,"
               " inbound/, logs/):\n";
  for (const Board& board : boards) {
    std::cout << "  " << std::left << std::setw(12) << board.name << " "
              << board.root.string() << "\n";
  }
  std::cout << "  top-ten files: <board>/game/TOP-IBBS.DAT; activity logs: "
               "<board>/logs/TLM-IBBS.LOG; screens: <board>/logs/screen.txt\n"
            << "  co-ordinator's database: " << (hub.root / "ibbs").string()
            << "/TLM-IBBS.{DAT,IDX,PKS,GHS}\n";
}

}  // namespace

int LeagueDemoMain(const std::string& program_path) {
  const fs::path bin = fs::canonical(fs::path(program_path)).parent_path();
  const fs::path module = bin / "TLM-IBBS";
  if (!fs::exists(module) || !fs::exists(bin / "DIRLIST")) {
    std::cerr << "league_demo: TLM-IBBS and DIRLIST must be built beside it in "
              << bin << "\n";
    return 1;
  }
  char scratch[] = "/tmp/tlm-demo.XXXXXX";
  if (mkdtemp(scratch) == nullptr) {
    std::cerr << "league_demo: cannot make a scratch folder under /tmp\n";
    return 1;
  }
  const fs::path root = scratch;
  const std::string hub_address = "1:234/5";
  std::vector<Board> boards = DemoBoards(root, hub_address);
  Board& hub = boards[0];

  std::cout << "A league cycle in " << root.string() << "\n"
            << "  co-ordinator " << hub.name << " (" << hub.address
            << "), members " << boards[1].name << " (" << boards[1].address
            << ") and " << boards[2].name << " (" << boards[2].address
            << ")\n\n";
  std::vector<test_support::Installation> installations;
  for (const Board& board : boards) {
    installations.push_back(InstallationOf(board, hub_address));
    installations.back().SetUpOnDisk();
    PlayGame(board, installations.back());
  }
  test_support::WriteHostFile((hub.root / "ibbs" / core::kNodeFile).string(),
                              test_support::NodeList(installations));

  if (!PlayCycle(module, boards)) return 1;
  if (!EveryGameHasTheTopTen(boards)) return 1;
  PrintTopTen(boards[1]);
  PrintWhereTheFilesAre(boards);
  return 0;
}
