// Every file and process operation of init, add-member, remove-member and
// rename-member made to fail in turn, and the run stopped dead right after
// each; then the next run. Nothing is lost or written twice, and each run
// says the truth: a failed run exits 1; after a stopped run the same
// command finishes the work (exit 0), or says it has been done (exit 1,
// and it has); either way the BBS ends as an undisturbed run leaves it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "kit/bbs/bbs.h"
#include "kit/testing/kit_bbs.h"
#include "platform/failure.h"
#include "test_support/sweep.h"

namespace kit {
namespace {

using test_support::Disturbance;
using test_support::KitBbs;

struct Flow {
  std::string name;
  // Brings a fresh BBS to where the flow starts.
  std::function<void(KitBbs&)> prepare;
  std::function<std::vector<std::string>(KitBbs&)> command;
  // What a rerun says when the work was done already.
  std::string done_already;
};

// The BBS's files and their modes, but the kit's own log (a stopped run
// loses its last lines, which is all a log may lose).
std::map<std::string, std::string> State(KitBbs& kit) {
  std::map<std::string, std::string> state = kit.Snapshot("/srv");
  state.erase(test_support::MemoryFiles::Key("/srv/hub/log/tlm-kit.log"));
  for (auto& [key, bytes] : state) {
    if (key.find("BINKD.CFG") != std::string::npos)
      bytes += "\nmode " + std::to_string(kit.folders.ModeOf(key));
  }
  return state;
}

// The files that differ between two states, for the failure's message.
std::string Differing(const std::map<std::string, std::string>& now,
                      const std::map<std::string, std::string>& want) {
  std::string list;
  for (const auto& [key, bytes] : now) {
    const auto found = want.find(key);
    if (found == want.end() || found->second != bytes) list += " " + key;
  }
  for (const auto& [key, bytes] : want) {
    if (now.count(key) == 0) list += " missing " + key;
  }
  return list;
}

void Sweep(const Flow& flow) {
  std::map<std::string, std::string> finished;
  long operations = 0;
  {
    KitBbs kit;
    flow.prepare(kit);
    kit.host.seam.KeepTrace();
    const auto undisturbed =
        test_support::RunDisturbed(kit.host.seam, Disturbance::kNone, 0,
                                   [&] { return kit.Kit(flow.command(kit)); });
    ASSERT_EQ(undisturbed.code, kExitOk) << kit.err.str();
    operations = static_cast<long>(undisturbed.trace.size());
    finished = State(kit);
  }
  ASSERT_GT(operations, 5);
  ::testing::Test::RecordProperty("operations", static_cast<int>(operations));
  int stopped = 0, failed = 0;
  for (Disturbance disturbance : {Disturbance::kFail, Disturbance::kCrash}) {
    for (long k = 1; k <= test_support::LastToSweep(disturbance, operations);
         ++k) {
      KitBbs kit;
      flow.prepare(kit);
      kit.host.seam.KeepTrace();
      const auto disturbed = test_support::RunDisturbed(
          kit.host.seam, disturbance, k,
          [&] { return kit.Kit(flow.command(kit)); });
      const std::string where =
          flow.name +
          (disturbance == Disturbance::kFail ? " failing "
                                             : " stopped after ") +
          (k <= static_cast<long>(disturbed.trace.size())
               ? disturbed.trace[k - 1]
               : std::to_string(k));
      if (disturbance == Disturbance::kFail) {
        ++failed;
        if (disturbed.code == kExitOk) {
          // Only the log's lines may fail without failing the run.
          EXPECT_TRUE(State(kit) == finished)
              << where << Differing(State(kit), finished);
          continue;
        }
        EXPECT_EQ(disturbed.code, kExitFail) << where;
        EXPECT_NE(kit.err.str().find("tlm-kit: "), std::string::npos) << where;
      } else {
        ++stopped;
      }
      const int next = kit.Kit(flow.command(kit));
      if (next != kExitOk) {
        EXPECT_EQ(next, kExitFail) << where;
        EXPECT_NE(kit.err.str().find(flow.done_already), std::string::npos)
            << where << ": " << kit.err.str();
      }
      EXPECT_TRUE(State(kit) == finished)
          << where << "; the next run said: " << kit.err.str()
          << "; differing:" << Differing(State(kit), finished);
    }
  }
  EXPECT_GT(stopped, 0);
  EXPECT_GT(failed, 0);
}

TEST(AdminSweepTest, InitRecoversFromAFailureOrStopAtEveryOperation) {
  Sweep({"init", [](KitBbs&) {}, [](KitBbs& kit) { return kit.HubInit(); },
         "set up already"});
}

TEST(AdminSweepTest, AddMemberRecoversFromAFailureOrStopAtEveryOperation) {
  Sweep({"add-member",
         [](KitBbs& kit) {
           ASSERT_EQ(kit.Kit(kit.HubInit()), kExitOk);
           ASSERT_EQ(kit.Kit(kit.AddMember("1:234/6", "First BBS")), kExitOk);
         },
         [](KitBbs& kit) { return kit.AddMember("1:234/7"); },
         "is a member already"});
}

TEST(AdminSweepTest, RemoveMemberRecoversFromAFailureOrStopAtEveryOperation) {
  Sweep({"remove-member",
         [](KitBbs& kit) {
           ASSERT_EQ(kit.Kit(kit.HubInit()), kExitOk);
           ASSERT_EQ(kit.Kit(kit.AddMember("1:234/6", "First BBS")), kExitOk);
           ASSERT_EQ(kit.Kit(kit.AddMember("1:234/7")), kExitOk);
           kit.host.files.Put("/srv/hub/fido/attach/TM860629.001", "packet");
           kit.host.files.Put("/srv/hub/outbound/00ea0007.clo",
                              "^/srv/hub/fido/attach/TM860629.001\n");
         },
         [](KitBbs&) {
           return std::vector<std::string>{"remove-member", KitBbs::kHub,
                                           "--address", "1:234/7"};
         },
         "is not a member of this league"});
}

TEST(AdminSweepTest, RenameMemberRecoversFromAFailureOrStopAtEveryOperation) {
  Sweep({"rename-member",
         [](KitBbs& kit) {
           ASSERT_EQ(kit.Kit(kit.HubInit()), kExitOk);
           ASSERT_EQ(kit.Kit(kit.AddMember("1:234/7")), kExitOk);
           ASSERT_EQ(kit.Kit(kit.AddMember("1:234/8", "Other BBS")), kExitOk);
           kit.PutLeagueDatabase();
         },
         [](KitBbs&) {
           return std::vector<std::string>{"rename-member", KitBbs::kHub,
                                           "--address",     "1:234/7",
                                           "--name",        "New BBS"};
         },
         "named"});
}

TEST(AdminSweepTest, ACoordinatorsRenameRecoversFromAFailureOrStopAtEveryOp) {
  Sweep({"config bbs-name",
         [](KitBbs& kit) {
           ASSERT_EQ(kit.Kit(kit.HubInit()), kExitOk);
           ASSERT_EQ(kit.Kit(kit.AddMember("1:234/7")), kExitOk);
           kit.PutLeagueDatabase();
         },
         [](KitBbs&) {
           return std::vector<std::string>{"config", KitBbs::kHub,
                                           "bbs-name=Central BBS"};
         },
         "renamed"});
}

}  // namespace
}  // namespace kit
