#ifndef TEST_SUPPORT_INSTALLATION_H_
#define TEST_SUPPORT_INSTALLATION_H_

// A BBS of a league as the tests, the fuzz targets and the demo set it up:
// who it is, whom it sends to and where its folders lie, laid out on the
// in-memory files or in a folder of the host. The one place that knows how
// an installation is made; each user then plays its part (the games, the
// mail program) on it.

#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/node_record.h"
#include "test_support/memory_files.h"

namespace test_support {

// The folders of a BBS, as its configuration names them. The module's own
// files (TLM-IBBS.CFG, the node list, the co-ordinator's database) lie in
// `ibbs`, the current directory of every run.
struct Folders {
  std::string ibbs = ".";
  std::string game = "GAME";
  std::string data = "DATA";
  std::string msg = "MAIL";
  std::string inbound = "IN";
  std::string logs = "LOGS";

  // The folders of a BBS in a host directory: ibbs, game, data, netmail,
  // inbound and logs under `root`.
  static Folders Under(const std::string& root);
  // Every folder, the module's first.
  std::vector<std::string> All() const {
    return {ibbs, game, data, msg, inbound, logs};
  }
};

struct Installation {
  std::string address;
  std::string name;
  bool coordinator = false;
  // The co-ordinator's address, where a member sends its packets.
  std::string route_to;
  Folders folders;

  // A member 1:234/6 "Tolm Board" of the co-ordinator 1:234/5 "Hub Board".
  static Installation Member();
  static Installation Coordinator();

  // Its configuration: the address, its parts and its Node ID, the
  // co-ordinator flag, and the attach and direct flags on (as a sysop sets
  // them for the mail program).
  core::Configuration Configuration() const;
  // Its entry in the co-ordinator's node list.
  core::NodeRecord Node() const;

  // Lays it out on in-memory files, without counting operations: the
  // folders, and TLM-IBBS.CFG in the module's folder.
  void SetUp(test_support::MemoryFiles& files) const;
  // The same in the host folders it names (made as needed).
  void SetUpOnDisk() const;
};

// TLM-NODE.DAT of these BBSes, in order.
std::string NodeList(const std::vector<Installation>& boards);

// The game's part: the export of its local scores (score records) and the
// send flag, as the game leaves them for -IBBSOUT.
void PlayGame(test_support::MemoryFiles& files, const Installation& board,
              const std::string& export_bytes);
void PlayGameOnDisk(const Installation& board, const std::string& export_bytes);

// Writes a file of the host whole.
void WriteHostFile(const std::string& path, const std::string& bytes);

}  // namespace test_support

#endif  // TEST_SUPPORT_INSTALLATION_H_
