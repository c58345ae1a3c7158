// Every file and process operation of -RESET, the nodelist compiler, the
// configuration editor's save and both converters, made to fail in turn,
// and the run stopped abruptly after each; then a clean rerun. Each run
// stands alone on fresh fakes, so every operation is named exactly.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cfgupg.h"
#include "core/configuration.h"
#include "core/text.h"
#include "gameupg.h"
#include "ibbs.h"
#include "test_support/sweep.h"
#include "test_support/test_platform.h"

namespace {

using test_support::Disturbance;
using FileMap = std::map<std::string, std::string>;

FileMap Contents(const test_support::MemoryFiles& files) {
  FileMap contents;
  for (const auto& [key, bytes] : files.all()) contents[key] = *bytes;
  return contents;
}

// One run of a program on the fakes, and what it left.
struct Outcome {
  int code = 0;
  bool crashed = false;
  std::string row1;  // screen row 1, trimmed
  std::string err;
  FileMap files;
  std::vector<std::string> trace;
};

struct Scenario {
  // The directories a host needs, before any file is put there.
  std::vector<std::string> directories;
  // The files before the run.
  FileMap before;
  // Types the keys and calls the program's entry; gives its exit code.
  std::function<int(test_support::TestPlatform&, std::ostream&)> run;
  // A file left out when a rerun is compared with the undisturbed run: the
  // activity log grows with every run.
  std::string growing;
};

Outcome RunOnce(const Scenario& scenario, const FileMap& files,
                Disturbance disturbance = Disturbance::kNone, long k = 0) {
  test_support::TestPlatform host;
  for (const std::string& dir : scenario.directories)
    host.files.AddDirectory(dir);
  for (const auto& [name, bytes] : files) host.files.Put(name, bytes);
  host.seam.KeepTrace();
  std::ostringstream err;
  test_support::Disturbed run = test_support::RunDisturbed(
      host.seam, disturbance, k, [&] { return scenario.run(host, err); });
  Outcome outcome;
  outcome.code = run.code;
  outcome.crashed = run.crashed;
  outcome.row1 = core::TrimRight(host.Row(1));
  outcome.err = err.str();
  outcome.files = Contents(host.files);
  outcome.trace = std::move(run.trace);
  return outcome;
}

FileMap Without(FileMap files, const std::string& name) {
  if (!name.empty()) files.erase(test_support::MemoryFiles::Key(name));
  return files;
}

// One row per operation of the undisturbed run, in order: the operation as
// the seam traces it, and what a failure of it must show.
using Step = test_support::StepRow<std::string>;

// `shown` is checked by `check` against each failed run. Also checks that
// the failed run did nothing after the failed step (its files are those of
// a run stopped just before it) and that a clean rerun after every failure
// and every crash reaches the undisturbed run's files.
void Sweep(
    const Scenario& scenario, const std::vector<Step>& steps,
    const std::function<void(const Outcome&, const std::string&)>& check) {
  const Outcome clean = RunOnce(scenario, scenario.before);
  ASSERT_EQ(clean.code, 0) << clean.row1 << clean.err;
  std::vector<std::string> operations;
  for (const Step& step : steps) operations.push_back(step.operation);
  ASSERT_EQ(clean.trace, operations);
  const std::vector<std::string> shown =
      test_support::ExpectedFailures(clean.trace, steps, std::string());
  const FileMap final_files = Without(clean.files, scenario.growing);
  const long n = static_cast<long>(steps.size());

  FileMap stopped_before;  // the files before operation k
  for (const auto& [name, bytes] : scenario.before) {
    stopped_before[test_support::MemoryFiles::Key(name)] = bytes;
  }
  for (long k = 1; k <= n; ++k) {
    SCOPED_TRACE("operation " + std::to_string(k) + ": " +
                 steps[k - 1].operation);
    const Outcome failed =
        RunOnce(scenario, scenario.before, Disturbance::kFail, k);
    EXPECT_FALSE(failed.crashed);
    EXPECT_EQ(failed.code, 1);
    check(failed, shown[k - 1]);
    EXPECT_EQ(failed.files, stopped_before);
    const Outcome rerun = RunOnce(scenario, failed.files);
    EXPECT_EQ(rerun.code, 0) << rerun.row1 << rerun.err;
    EXPECT_EQ(Without(rerun.files, scenario.growing), final_files);

    if (k > test_support::LastToSweep(Disturbance::kCrash, n)) break;
    const Outcome crashed =
        RunOnce(scenario, scenario.before, Disturbance::kCrash, k);
    EXPECT_TRUE(crashed.crashed);
    const Outcome after_crash = RunOnce(scenario, crashed.files);
    EXPECT_EQ(after_crash.code, 0) << after_crash.row1 << after_crash.err;
    EXPECT_EQ(Without(after_crash.files, scenario.growing), final_files);
    stopped_before = crashed.files;
  }
}

// The error exit of TLM-IBBS: the stage marker, then the one message.
void ErrorExitShows(const Outcome& outcome, const std::string& marker) {
  EXPECT_EQ(outcome.row1,
            marker + " - Invalid Configuration Data, Run TLM-IBBS -SETUP");
  EXPECT_EQ(outcome.err.rfind("TLM-IBBS: injected failure", 0), 0u)
      << outcome.err;
}

std::function<int(test_support::TestPlatform&, std::ostream&)> Ibbs(
    std::string command, std::string keys) {
  return [command, keys](test_support::TestPlatform& host, std::ostream& err) {
    host.keys.Type(keys);
    return IbbsMain(host.platform, {command}, err);
  };
}

core::Configuration Coordinator() {
  core::Configuration config;
  config.network_address = "1:234/56";
  config.coordinator_flag = core::kFlagOn;
  config.ibbs_path = "C:\\TOLM\\IBBS";
  config.logs_path = "C:\\LOGS";
  return config;
}

// A converter's failure report names the step that failed.
std::function<void(const Outcome&, const std::string&)> ReportNames(
    std::string program, FileMap before) {
  return [program, before](const Outcome& outcome, const std::string& step) {
    EXPECT_EQ(outcome.err.rfind(program + ": " + step + " failed: ", 0), 0u)
        << outcome.err;
    // It says nothing was changed only when that is so.
    if (outcome.err.find("Nothing was changed.") != std::string::npos) {
      EXPECT_EQ(outcome.files, before);
    }
  };
}

TEST(StepSweepTest, Reset) {
  Scenario scenario;
  scenario.directories = {"C:\\LOGS"};
  scenario.before = {
      {"TLM-IBBS.CFG", Coordinator().ToBytes()},
      {"TLM-IBBS.DAT", std::string(740, 's')},
      {"TLM-IBBS.GHS", "g"},  // one byte: removed without a report
      {"TLM-IBBS.PKS", std::string(74, 'p')},
      {"PACKET.CTL", std::string("\x11\x00", 2)},
  };
  scenario.run = Ibbs("-RESET", " ");
  scenario.growing = "C:\\LOGS\\TLM-IBBS.LOG";
  // The reset sets no marker of its own: the log's stays in force.
  Sweep(
      scenario,
      {
          {"open TLM-IBBS.CFG", "ERROR:001"},
          {"length TLM-IBBS.CFG", "ERROR:001"},
          {"read TLM-IBBS.CFG", "ERROR:001"},
          {"open C:\\LOGS\\TLM-IBBS.LOG", "ERROR:002"},
          {"length C:\\LOGS\\TLM-IBBS.LOG", "ERROR:002"},
          {"write C:\\LOGS\\TLM-IBBS.LOG", "ERROR:002"},
          {"open TLM-IBBS.DAT", "ERROR:002"},
          {"length TLM-IBBS.DAT", "ERROR:002"},
          {"delete TLM-IBBS.DAT", "ERROR:002"},
          {"open TLM-IBBS.GHS", "ERROR:002"},
          {"length TLM-IBBS.GHS", "ERROR:002"},
          {"delete TLM-IBBS.GHS", "ERROR:002"},
          {"open TLM-IBBS.IDX", "ERROR:002"},  // missing: created, then removed
          {"length TLM-IBBS.IDX", "ERROR:002"},
          {"delete TLM-IBBS.IDX", "ERROR:002"},
          {"open TLM-IBBS.PKS", "ERROR:002"},
          {"length TLM-IBBS.PKS", "ERROR:002"},
          {"delete TLM-IBBS.PKS", "ERROR:002"},
          {"open PACKET.CTL", "ERROR:002"},
          {"write PACKET.CTL", "ERROR:002"},
      },
      ErrorExitShows);
}

TEST(StepSweepTest, NodelistCompiler) {
  Scenario scenario;
  scenario.before = {
      {"TLM-IBBS.CFG", Coordinator().ToBytes()},
      {"C:\\TOLM\\IBBS\\TLM-NODE.LST",
       "1:234/5\r\nAlpha BBS\r\n2:345/6\r\nGamma BBS\r\n"},
      {"C:\\TOLM\\IBBS\\TLM-NODE.DAT", std::string(3 * 47, 'o')},
  };
  scenario.run = Ibbs("-SETUP", "n q");
  // Before ERROR:036 a -SETUP run has no marker. The list is read whole as
  // it is opened, so its read falls under ERROR:036 with the open.
  Sweep(scenario,
        {
            {"open TLM-IBBS.CFG", ""},
            {"read TLM-IBBS.CFG", ""},
            {"open C:\\TOLM\\IBBS\\TLM-NODE.LST", ""},
            {"length C:\\TOLM\\IBBS\\TLM-NODE.LST", ""},
            {"open C:\\TOLM\\IBBS\\TLM-NODE.DAT", "ERROR:036"},
            {"length C:\\TOLM\\IBBS\\TLM-NODE.DAT", "ERROR:036"},
            {"delete C:\\TOLM\\IBBS\\TLM-NODE.DAT", "ERROR:036"},
            {"open C:\\TOLM\\IBBS\\TLM-NODE.LST", "ERROR:036"},
            {"length C:\\TOLM\\IBBS\\TLM-NODE.LST", "ERROR:036"},
            {"read C:\\TOLM\\IBBS\\TLM-NODE.LST", "ERROR:036"},
            {"open C:\\TOLM\\IBBS\\TLM-NODE.DAT", "ERROR:037"},
            {"write C:\\TOLM\\IBBS\\TLM-NODE.DAT", "ERROR:037"},
            {"write C:\\TOLM\\IBBS\\TLM-NODE.DAT", "ERROR:037"},
        },
        ErrorExitShows);
}

TEST(StepSweepTest, EditorSave) {
  Scenario scenario;
  scenario.before = {{"TLM-IBBS.CFG", Coordinator().ToBytes() + "tail"}};
  // A new BBS name, the co-ordinator flag off, saved; then quit.
  scenario.run = Ibbs("-SETUP", "cmNew Name\rkqq");
  // The editor sets no marker: a -SETUP run shows none.
  Sweep(scenario,
        {
            {"open TLM-IBBS.CFG", ""},
            {"length TLM-IBBS.CFG", ""},
            {"read TLM-IBBS.CFG", ""},
            {"open TLM-IBBS.CFG", ""},
            {"write TLM-IBBS.CFG", ""},
        },
        ErrorExitShows);
}

TEST(StepSweepTest, GameUpgrade) {
  Scenario scenario;
  scenario.before = {
      {"TOLM.GBL", std::string(88, 'g')},
      {"TOLM.DAT", std::string(2 * 59, 'u')},
      {"TOLM.NEW", "left over"},
  };
  scenario.run = [](test_support::TestPlatform& host, std::ostream& err) {
    return GameUpgradeMain(host.platform, err);
  };
  Sweep(scenario,
        {
            {"open TOLM.GBL", "check TOLM.GBL"},
            {"length TOLM.GBL", "check TOLM.GBL"},
            {"open TOLM.DAT", "check TOLM.DAT"},
            {"length TOLM.DAT", "check TOLM.DAT"},
            {"delete TOLM.NEW", "remove the leftover TOLM.NEW"},
            {"open TOLM.GBL", "open TOLM.GBL"},
            {"open TOLM.NEW", "open TOLM.NEW"},
            {"read TOLM.GBL", "read TOLM.GBL"},
            {"write TOLM.NEW", "write TOLM.NEW"},
            {"sync TOLM.NEW", "write TOLM.NEW"},
            {"rename TOLM.GBL", "rename TOLM.GBL to TOLMGBL.OLD"},
            {"rename TOLM.NEW", "rename TOLM.NEW to TOLM.GBL"},
            {"open TOLM.DAT", "open TOLM.DAT"},
            {"open TOLM.NEW", "open TOLM.NEW"},
            {"length TOLM.DAT", "read TOLM.DAT"},
            {"read TOLM.DAT", "read record 1 of TOLM.DAT"},
            {"write TOLM.NEW", "write record 1 of TOLM.NEW"},
            {"read TOLM.DAT", "read record 2 of TOLM.DAT"},
            {"write TOLM.NEW", "write record 2 of TOLM.NEW"},
            {"sync TOLM.NEW", "write TOLM.NEW"},
            {"rename TOLM.DAT", "rename TOLM.DAT to TOLMDAT.OLD"},
            {"rename TOLM.NEW", "rename TOLM.NEW to TOLM.DAT"},
        },
        ReportNames("GAMEUPG", scenario.before));
}

TEST(StepSweepTest, ConfigUpgrade) {
  Scenario scenario;
  scenario.before = {{"TLM-IBBS.CFG", std::string(510, ' ') + "tail beyond"}};
  scenario.run = [](test_support::TestPlatform& host, std::ostream& err) {
    return ConfigUpgradeMain(host.platform, err);
  };
  Sweep(scenario,
        {
            {"open TLM-IBBS.CFG", "check TLM-IBBS.CFG"},
            {"length TLM-IBBS.CFG", "check TLM-IBBS.CFG"},
            {"read TLM-IBBS.CFG", "read TLM-IBBS.CFG"},
            {"open TLM-IBBS.CFG", "write TLM-IBBS.CFG"},
            {"write TLM-IBBS.CFG", "write TLM-IBBS.CFG"},
        },
        ReportNames("CFGUPG", scenario.before));
}

}  // namespace
