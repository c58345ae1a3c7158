#ifndef TEST_SUPPORT_COORDINATOR_FIXTURE_H_
#define TEST_SUPPORT_COORDINATOR_FIXTURE_H_

// A co-ordinator installation on the fakes, for the co-ordinator flow tests:
// co-ordinator 1:234/5 "Hub Board", game in GAME, packets to DATA, messages
// to MAIL, received files in IN, the log in LOGS.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/configuration.h"
#include "core/failure.h"
#include "core/node_record.h"
#include "core/run.h"
#include "test_support/dirlist_program.h"
#include "test_support/installation.h"
#include "test_support/test_platform.h"
#include "test_support/test_records.h"

namespace test_support {

class CoordinatorSite {
 public:
  explicit CoordinatorSite(const test_support::Installation& board =
                               test_support::Installation::Coordinator()) {
    board.SetUp(host.files);
    config = board.Configuration();
    host.runner.SetProgram(
        [this](const std::string&, const std::vector<std::string>& args) {
          return test_support::RunDirlist(host.files, args);
        });
  }

  // Node records for the addresses, in order, with their derived Node IDs,
  // each under its name in `names` or else "Board " + its address.
  void PutNodes(const std::vector<std::string>& addresses,
                const std::map<std::string, std::string>& names = {}) {
    std::string bytes;
    for (const std::string& address : addresses) {
      const auto named = names.find(address);
      bytes +=
          Node(address, named == names.end() ? "" : named->second).ToBytes();
    }
    host.files.Put("TLM-NODE.DAT", bytes);
  }
  static core::NodeRecord Node(const std::string& address,
                               const std::string& name = "") {
    test_support::Installation board;
    board.address = address;
    board.name = name.empty() ? "Board " + address : name;
    return board.Node();
  }

  // Loads the configuration and runs the flow on the fakes; gives the stage
  // marker when the run failed, else "".
  std::string RunFlow(const std::function<void(core::Run&)>& flow) {
    host.files.Put("TLM-IBBS.CFG", config.ToBytes());
    core::Run run(host.platform);
    try {
      core::LoadConfiguration(run);
      flow(run);
    } catch (const core::Failure&) {
      return run.stage();
    }
    return "";
  }

  std::string Get(const std::string& path) const {
    return host.files.Get(path);
  }
  bool Has(const std::string& path) const { return host.files.Has(path); }
  std::string Log() const { return Get("LOGS\\TLM-IBBS.LOG"); }
  // The files of a directory, by upper-cased name.
  std::vector<std::string> Names(const std::string& directory) const {
    std::vector<std::string> names;
    for (const auto& [key, bytes] : host.files.all()) {
      if (key.rfind(directory + "\\", 0) == 0)
        names.push_back(key.substr(directory.size() + 1));
    }
    return names;
  }

  test_support::TestPlatform host;
  core::Configuration config;
};

}  // namespace test_support

#endif  // TEST_SUPPORT_COORDINATOR_FIXTURE_H_
