#include "kit/mail/crashmail/crashmail_tosser.h"

#include <gtest/gtest.h>

#include "kit/bbs/context.h"
#include "kit/mail/delivery.h"
#include "kit/testing/kit_league.h"

namespace kit {
namespace {

using test_support::KitLeague;

// The co-ordinator's netmail holds five of the module's messages to Al
// (2.msg to 6.msg, each with its packet) and fido/held one it holds for
// want of a route; crashmail SCAN takes two messages a run.
struct ScanBatchTest : ::testing::Test {
  KitLeague league;
  std::vector<size_t> offered;  // messages in netmail/ at each SCAN
  int fail_at = 0;              // the SCAN run (1, 2, ...) that exits 1

  ScanBatchTest() {
    for (int i = 0; i < 5; ++i) {
      const std::string packet = "TM00000" + std::to_string(i) + ".001";
      league.disk.Put("/hub/data/" + packet, std::string(888, 'p'));
      league.disk.Put("/hub/netmail/" + std::to_string(i + 2) + ".msg",
                      league.Message(league.al, packet));
    }
    test_support::KitLeague::Site stranger{"/x", "1:234/9", "X", "", false};
    league.disk.Put("/hub/fido/held/2.msg",
                    league.Message(stranger, "TM000009.001"));
    league.kit.programs.SetProgram(
        "crashmail", [this](const platform::ProgramRun& run) {
          if (run.args.at(0) == "SCAN") {
            offered.push_back(league.Names("/hub/netmail").size());
            if (static_cast<int>(offered.size()) == fail_at)
              return platform::ProgramResult{
                  platform::ProgramResult::End::kExited, 1, "", "", ""};
          }
          return league.Crashmail(run);
        });
  }

  std::optional<Exported> Scan() {
    Bbs bbs(league.kit.context, "/hub");
    Report report(bbs, "cycle");
    return CrashmailTosser(2).Scan(bbs, report);
  }
};

TEST_F(ScanBatchTest, ManyMessagesAreExportedInBatchesAndNoneIsLeftAside) {
  ASSERT_TRUE(Scan().has_value());
  EXPECT_EQ(offered, (std::vector<size_t>{2, 2, 1}));
  EXPECT_TRUE(league.Names("/hub/netmail").empty());
  EXPECT_EQ(league.Names("/hub/fido/held"), std::vector<std::string>{"2.msg"});
  EXPECT_EQ(league.Names("/hub/fido/attach").size(), 5u);
}

TEST_F(ScanBatchTest, AFailedBatchPutsTheMessagesNotOfferedBack) {
  fail_at = 2;
  EXPECT_FALSE(Scan().has_value());
  EXPECT_EQ(offered, (std::vector<size_t>{2, 2}));
  // The first batch went out; the rest waits in netmail/ as crashmail left
  // it, for the next run.
  EXPECT_EQ(league.Names("/hub/netmail").size(), 3u);
  EXPECT_EQ(league.Names("/hub/fido/held"), std::vector<std::string>{"2.msg"});
  EXPECT_EQ(league.Names("/hub/fido/attach").size(), 2u);
}

TEST_F(ScanBatchTest, MessagesAStoppedRunLeftAsideGoOutWithTheNextCycle) {
  // As a run stopped between two batches leaves them: 5.msg and 6.msg
  // (packets TM000003.001 and TM000004.001) in fido/held.
  for (const char* name : {"5.msg", "6.msg"}) {
    league.disk.Put(std::string("/hub/fido/held/") + name,
                    league.disk.Get(std::string("/hub/netmail/") + name));
    league.disk.Remove(std::string("/hub/netmail/") + name);
  }
  league.Play(league.hub);
  league.Run("cycle", league.hub);
  EXPECT_TRUE(league.Names("/hub/netmail").empty()) << league.err();
  EXPECT_EQ(league.Names("/hub/fido/held"), std::vector<std::string>{"2.msg"});
  for (const char* packet : {"TM000003.001", "TM000004.001"})
    EXPECT_TRUE(league.disk.Has(std::string("/al/inbound/") + packet))
        << packet << "\n"
        << league.err();
}

}  // namespace
}  // namespace kit
