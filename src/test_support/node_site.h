#ifndef TEST_SUPPORT_NODE_SITE_H_
#define TEST_SUPPORT_NODE_SITE_H_

// A member BBS on the fakes, for the node flow and netmail tests: node
// 1:234/6 "Tolm Board" sending to its co-ordinator 1:234/5, game in GAME,
// packets to DATA, messages to MAIL, received files in IN, the log in LOGS.
// The directory-listing program is played by a stand-in that leaves the
// answers a test sets and ends with the exit status it sets.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/configuration.h"
#include "core/failure.h"
#include "core/fields.h"
#include "core/run.h"
#include "test_support/installation.h"
#include "test_support/test_platform.h"

namespace test_support {

class NodeSite {
 public:
  NodeSite() {
    const test_support::Installation board =
        test_support::Installation::Member();
    board.SetUp(host.files);
    config = board.Configuration();
    host.runner.SetProgram(
        [this](const std::string&, const std::vector<std::string>& args) {
          if (args.empty()) return exit_status;
          if (args[0] == "IN" && listing)
            host.files.Put("SCANIN.DAT", *listing);
          if (args[0] == "OUT" && first_free) {
            std::string answer(4, '\0');
            core::PutInt32(answer, 0, *first_free);
            host.files.Put("SCANOUT.DAT", answer);
          }
          return exit_status;
        });
  }

  // The SCANIN.DAT the stand-in leaves, one name per line.
  void List(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + "\r\n";
    listing = text;
  }

  // Loads the configuration and runs the step; gives the stage marker when
  // the run failed, else "".
  std::string RunFlow(const std::function<void(core::Run&)>& flow) {
    host.files.Put(core::kConfigurationFile, config.ToBytes());
    run.emplace(host.platform);
    try {
      core::LoadConfiguration(*run);
      flow(*run);
    } catch (const core::Failure&) {
      return run->stage();
    }
    return "";
  }

  std::string Get(const std::string& path) const {
    return host.files.Get(path);
  }
  bool Has(const std::string& path) const { return host.files.Has(path); }
  std::string Log() const { return Get("LOGS\\TLM-IBBS.LOG"); }
  // The status lines of the log, without ">", date, time and "TS300 ".
  std::vector<std::string> StatusLines() const {
    std::vector<std::string> lines;
    const std::string log = Log();
    size_t at = 0;
    while (at < log.size()) {
      size_t end = log.find("\r\n", at);
      if (end == std::string::npos) end = log.size();
      // ">mm-dd-yyyy hh:mm:ss TS300 " is 27 bytes.
      if (log[at] == '>' && end - at >= 27)
        lines.push_back(log.substr(at + 27, end - at - 27));
      at = end + 2;
    }
    return lines;
  }

  test_support::TestPlatform host;
  core::Configuration config;
  std::optional<std::string> listing;
  std::optional<int32_t> first_free = 2;
  // The stand-in's exit status, after it has left the answers above.
  int exit_status = 0;
  std::optional<core::Run> run;
};

}  // namespace test_support

#endif  // TEST_SUPPORT_NODE_SITE_H_
