#ifndef FUZZ_FUZZ_SITE_H_
#define FUZZ_FUZZ_SITE_H_

// An installation on the fakes for the fuzz targets, as the tests lay one
// out (test_support/installation.h): the member 1:234/6 "Tolm Board" or
// the co-ordinator 1:234/5 "Hub Board", game in GAME, packets to DATA,
// messages to MAIL, received files in IN, the log in LOGS, the module's
// own files in the current directory. The directory-listing program is
// the real DIRLIST, unless a target hands it the bytes to leave instead.
//
// A property the programs promise that does not hold stops the fuzzer
// (Broken), just as a crash or a sanitizer report does.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/address.h"
#include "core/configuration.h"
#include "core/node_record.h"
#include "exchange/dir_scan.h"
#include "exchange/packet_name.h"
#include "ibbs.h"
#include "test_support/dirlist_program.h"
#include "test_support/installation.h"
#include "test_support/memory_files.h"
#include "test_support/test_platform.h"
#include "test_support/test_records.h"

namespace fuzz {

inline const std::string kNodeAddress =
    test_support::Installation::Member().address;

[[noreturn]] inline void Broken(const std::string& what) {
  std::fprintf(stderr, "broken: %s\n", what.c_str());
  std::abort();
}

inline void Expect(bool holds, const std::string& what) {
  if (!holds) Broken(what);
}

// The longest input of this target, from fuzz/targets.txt (fuzz.sh hands
// the same length to the fuzzer).
inline constexpr size_t kMaxInput = TLM_FUZZ_MAX_INPUT;

// The input as a text, cut to `limit` bytes so one run stays small.
inline std::string Input(const uint8_t* data, size_t size,
                         size_t limit = kMaxInput) {
  return std::string(reinterpret_cast<const char*>(data),
                     size < limit ? size : limit);
}

using test_support::Score;
using test_support::Status;

// Ten scores with the export version text of game 1.5.0 in their BBS name.
inline std::string GameExport() {
  std::string bytes;
  for (int i = 1; i <= 10; ++i) {
    bytes += test_support::Score("Player " + std::to_string(i), 1000 * (11 - i),
                                 "TOLMV 1.5.0");
  }
  return bytes;
}

// A node's packet of twelve records: ten scores, the blank record and the
// status record.
inline std::string NodePacket(const std::string& node_id,
                              const std::string& bbs) {
  std::string bytes;
  for (int i = 1; i <= 10; ++i)
    bytes += test_support::Score("Member " + std::to_string(i), 500 * i, bbs);
  return bytes + exchange::BlankRecord() + test_support::Status(node_id, bbs);
}

class Site {
 public:
  explicit Site(bool coordinator)
      : board(coordinator ? test_support::Installation::Coordinator()
                          : test_support::Installation::Member()),
        config(board.Configuration()) {
    board.SetUp(host.files);
    host.runner.SetProgram(
        [this](const std::string&, const std::vector<std::string>& args) {
          if (!args.empty() && args[0] == "IN" && scan_in) {
            host.files.Put("SCANIN.DAT", *scan_in);
            return 0;
          }
          if (!args.empty() && args[0] == "OUT" && scan_out) {
            host.files.Put("SCANOUT.DAT", *scan_out);
            return 0;
          }
          return test_support::RunDirlist(host.files, args);
        });
    host.seam.KeepTrace();
  }

  // What a league in full swing has lying around: the game's export and
  // send flag, the node list of hub and node, and in the inbound a packet
  // named with the node's Node ID (a member's packet to the hub, and the
  // hub's packet to the node).
  void Furnish() {
    host.files.Put("GAME\\TOLM.IBT", GameExport());
    host.files.Put("GAME\\TOLM.PLK", "TOLM.PLK  ");
    host.files.Put(
        "TLM-NODE.DAT",
        test_support::NodeList({test_support::Installation::Coordinator(),
                                test_support::Installation::Member()}));
    const std::string node_id = core::DeriveNodeId(kNodeAddress);
    host.files.Put("IN\\" + exchange::PacketName(node_id, "001"),
                   NodePacket(node_id, "Tolm Board"));
  }

  // Writes the configuration and runs TLM-IBBS with the command word.
  int Run(const std::string& command) { return Run(command, config.ToBytes()); }
  // The same with TLM-IBBS.CFG holding these bytes. The files laid out
  // before the run have lain there a while: none counts as still arriving.
  int Run(const std::string& command, const std::string& configuration) {
    host.files.Put(core::kConfigurationFile, configuration);
    host.files.PassSeconds(exchange::kStillArrivingSeconds);
    std::ostringstream diagnostics;
    int code = IbbsMain(host.platform, {command}, diagnostics);
    Expect(code == 0 || code == 1, "exit code " + std::to_string(code));
    return code;
  }

  // Every file the run opened, deleted, renamed or listed, and every file
  // left behind, lies in one of the site's directories or is one of the
  // module's own files: a name from another BBS never reaches elsewhere.
  void CheckPaths() const {
    for (const std::string& line : host.seam.trace()) {
      size_t blank = line.find(' ');
      std::string verb = line.substr(0, blank);
      if (verb != "open" && verb != "delete" && verb != "rename" &&
          verb != "list")
        continue;
      if (verb == "list") continue;  // directories, named by the configuration
      CheckPath(line.substr(blank + 1), line);
    }
    for (const auto& [key, bytes] : host.files.all())
      CheckPath(key, "left " + key);
  }

  // The log holds printable bytes and CR LF line ends only, so reading it
  // in a terminal shows what is there and does nothing else.
  void CheckLog() const {
    const std::string log = host.files.Get("LOGS\\TLM-IBBS.LOG");
    for (size_t i = 0; i < log.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(log[i]);
      if (c == '\r' && i + 1 < log.size() && log[i + 1] == '\n') {
        ++i;
        continue;
      }
      Expect(c >= 32 && c != 127,
             "control byte " + std::to_string(c) + " in the log");
    }
  }

  test_support::Installation board;
  test_support::TestPlatform host;
  core::Configuration config;
  std::optional<std::string> scan_in;
  std::optional<std::string> scan_out;

 private:
  static void CheckPath(const std::string& path, const std::string& what) {
    static const std::set<std::string> kOwnFiles = {
        "TLM-IBBS.CFG", "TLM-IBBS.DAT", "TLM-IBBS.IDX", "TLM-IBBS.PKS",
        "TLM-IBBS.GHS", "TLM-IBBS.TMP", "TLM-NODE.DAT", "PACKET.CTL",
        "SCANIN.DAT",   "SCANOUT.DAT"};
    const std::string key = test_support::MemoryFiles::Key(path);
    size_t separator = key.find('\\');
    if (separator == std::string::npos) {
      Expect(kOwnFiles.count(key) == 1, "own file " + what);
      return;
    }
    const std::string directory = key.substr(0, separator);
    const std::string name = key.substr(separator + 1);
    bool known = false;
    for (const std::string& d : test_support::Folders().All())
      known = known || directory == d;
    Expect(known, "directory of " + what);
    Expect(!name.empty() && name.find_first_of("\\:") == std::string::npos &&
               name != "." && name != "..",
           "bare name in " + what);
  }
};

}  // namespace fuzz

#endif  // FUZZ_FUZZ_SITE_H_
