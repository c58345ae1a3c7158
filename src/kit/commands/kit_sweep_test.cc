// Every file and program operation of send, cycle and receive made to fail,
// and the run stopped dead right after each, on the kit's league with
// crashmail, binkd and the module stood in for; after each, the next runs
// of the league: nothing lost, nothing filed twice, and every run after
// the disturbed one ends with the truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "kit/bbs/context.h"
#include "kit/testing/kit_league.h"
#include "test_support/sweep.h"

namespace kit {
namespace {

using test_support::Disturbance;
using test_support::KitLeague;

struct Command {
  const char* name;
  bool on_hub;
  // Brings a fresh league to where the command has work to do.
  std::function<void(KitLeague&)> prepare;
};

void Ok(KitLeague& league, const char* command, const KitLeague::Site& site) {
  ASSERT_EQ(league.Run(command, site), kExitOk) << command << league.err();
}

const Command kCommands[] = {
    {"send", false, [](KitLeague& l) { l.Play(l.al); }},
    {"cycle", true,
     [](KitLeague& l) {
       l.Play(l.al);
       Ok(l, "send", l.al);
       l.Play(l.hub);
     }},
    {"receive", false,
     [](KitLeague& l) {
       l.Play(l.al);
       Ok(l, "send", l.al);
       l.Play(l.hub);
       Ok(l, "cycle", l.hub);
     }},
};

// The rounds after the disturbed run, until the league is where an
// undisturbed round leaves it. Each run's exit code and what it said.
struct Recovery {
  std::vector<std::string> runs;  // "cycle 0", "send 1: ..." for the trace
  bool all_ok = true;
};

Recovery Recover(KitLeague& league, const Command& command) {
  Recovery recovery;
  auto run = [&](const char* name, const KitLeague::Site& site) {
    const int code = league.Run(name, site);
    recovery.runs.push_back(std::string(name) + " " + std::to_string(code) +
                            (code == 0 ? "" : ": " + league.err()));
    if (code != kExitOk) recovery.all_ok = false;
  };
  // The disturbed command once more, then the rest of the round.
  run(command.name, command.on_hub ? league.hub : league.al);
  if (std::string(command.name) == "send") {
    league.Play(league.hub);
    run("cycle", league.hub);
  }
  if (std::string(command.name) != "receive") run("receive", league.al);
  return recovery;
}

TEST(KitSweepTest, EveryOperationFailedAndCrashedIsRecoveredByTheNextRuns) {
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.name);
    long operations = 0;
    {
      KitLeague league;
      command.prepare(league);
      const long before = league.kit.host.seam.operations();
      Ok(league, command.name, command.on_hub ? league.hub : league.al);
      operations = league.kit.host.seam.operations() - before;
    }
    ASSERT_GT(operations, 20);
    for (Disturbance disturbance : {Disturbance::kFail, Disturbance::kCrash}) {
      for (long k = 1; k <= test_support::LastToSweep(disturbance, operations);
           ++k) {
        KitLeague league;
        command.prepare(league);
        league.kit.host.seam.KeepTrace();
        const auto& site = command.on_hub ? league.hub : league.al;
        const test_support::Disturbed disturbed = test_support::RunDisturbed(
            league.kit.host.seam, disturbance, k,
            [&] { return league.Run(command.name, site); });
        const std::string at =
            std::string(disturbance == Disturbance::kFail ? "failed"
                                                          : "crashed") +
            " at " + std::to_string(k) + ": " +
            (k <= static_cast<long>(disturbed.trace.size())
                 ? disturbed.trace[k - 1]
                 : std::string("?"));
        SCOPED_TRACE(at);
        // A run ends with one of the kit's codes; one that exits 0 after a
        // failure went on without what failed (a log line), and the checks
        // below say it lost nothing.
        if (!disturbed.crashed) {
          EXPECT_TRUE(disturbed.code == kExitOk ||
                      disturbed.code == kExitFail ||
                      disturbed.code == kExitWait)
              << disturbed.code;
        }
        const Recovery recovery = Recover(league, command);
        std::string runs;
        for (const std::string& r : recovery.runs) runs += r + "\n";
        EXPECT_TRUE(recovery.all_ok) << runs;
        // Nothing lost: the member's packet was filed and the result
        // came back; nothing filed twice.
        EXPECT_EQ(league.filed,
                  std::vector<std::string>{"TM863541.001:Al BBS #1"})
            << runs;
        EXPECT_TRUE(league.disk.Has("/al/game/TOP-IBBS.DAT")) << runs;
        EXPECT_TRUE(league.Names("/al/outbound").empty()) << runs;
        EXPECT_TRUE(league.Names("/hub/outbound").empty()) << runs;
        EXPECT_FALSE(league.kit.folders.Status("/hub/fido/refused")) << runs;
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace kit
