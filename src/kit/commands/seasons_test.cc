// new-season on the kit's league with the mail programs and the module
// stood in for: the archive, the question, a member's folder, and every
// operation failed or stopped; and the history each cycle keeps.
#include "kit/commands/seasons.h"

#include <gtest/gtest.h>

#include "core/record_file.h"
#include "exchange/history_file.h"
#include "exchange/score_record.h"
#include "kit/bbs/context.h"
#include "kit/testing/kit_league.h"
#include "test_support/sweep.h"

namespace kit {
namespace {

using test_support::Disturbance;
using test_support::KitLeague;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The season's database as the module leaves it: one BBS's slot with two
// scores, and the all-time high.
const char* const kDatabaseFiles[] = {"TLM-IBBS.DAT", "TLM-IBBS.IDX",
                                      "TLM-IBBS.GHS"};

void Season(KitLeague& league, int32_t bob = 400) {
  std::string slot;
  for (int n = 0; n < 10; ++n) {
    exchange::ScoreRecord record;
    record.bbs_name = "Al BBS";
    record.player_name = n == 0 ? "Ann" : n == 1 ? "Bob" : "";
    record.score = n == 0 ? 8600 : n == 1 ? bob : 0;
    slot += record.ToBytes();
  }
  league.disk.Put("/hub/module/TLM-IBBS.DAT", slot);
  league.disk.Put("/hub/module/TLM-IBBS.IDX", "Al BBS" + std::string(19, ' '));
  std::string high(64, ' ');
  high.replace(0, 6, "Al BBS");
  high.replace(25, 3, "Ann");
  high.replace(60, 4, std::string("\x98\x21\0\0", 4));
  league.disk.Put("/hub/module/TLM-IBBS.GHS", high);
  league.Play(league.hub);
}

// The folders of seasons/, by name.
std::vector<std::string> Seasons(KitLeague& league) {
  std::vector<std::string> names;
  if (!league.kit.folders.Status("/hub/seasons")) return names;
  for (const platform::Entry& entry :
       league.kit.folders.ListAll("/hub/seasons"))
    names.push_back(entry.name);
  return names;
}

struct SeasonTest : ::testing::Test {
  KitLeague league;

  void SetUp() override {
    Season(league);
    ASSERT_EQ(league.Run("cycle", league.hub), kExitOk) << league.err();
  }
  std::string Archive() {
    const std::vector<std::string> names = Seasons(league);
    return names.empty() ? "" : "/hub/seasons/" + names.front();
  }
};

TEST_F(SeasonTest, TheSeasonIsArchivedWholeAndTheNextCycleStartsTheNewOne) {
  std::map<std::string, std::string> before;
  for (const char* name : kDatabaseFiles)
    before[name] = league.disk.Get(std::string("/hub/module/") + name);
  const std::string history = league.disk.Get("/hub/module/TLM-HIST.DAT");
  ASSERT_EQ(league.Run("new-season", league.hub, {"--yes"}), kExitOk)
      << league.err();
  const std::string archive = Archive();
  EXPECT_TRUE(Has(league.out(), "season 1 archived in " + archive))
      << league.out();
  for (const char* name : kDatabaseFiles) {
    EXPECT_EQ(league.disk.Get(archive + "/" + name), before[name]) << name;
    EXPECT_FALSE(league.disk.Has(std::string("/hub/module/") + name)) << name;
  }
  EXPECT_EQ(league.disk.Get(archive + "/TLM-HIST.DAT"), history);
  EXPECT_FALSE(league.disk.Has("/hub/module/TLM-HIST.DAT"));
  EXPECT_TRUE(Has(league.disk.Get(archive + "/standings.txt"), "Ann"));
  EXPECT_TRUE(Has(league.disk.Get(archive + "/standings.html"), "Ann"));
  EXPECT_TRUE(Has(league.disk.Get(archive + "/standings.json"), "\"Ann\""));
  EXPECT_TRUE(Has(league.disk.Get(archive + "/standings.ans"), "Ann"));
  EXPECT_TRUE(Has(league.disk.Get(archive + "/season.txt"), "state=finished"));
  const exchange::Champion champion = exchange::Champion::FromBytes(
      league.disk.Get("/hub/module/TLM-CHMP.DAT"));
  EXPECT_EQ(champion.season, 1);
  EXPECT_EQ(champion.score, 8600);
  // The next cycle sends every member the new season's first result, and
  // the new season's history starts.
  league.Play(league.hub);
  ASSERT_EQ(league.Run("cycle", league.hub), kExitOk) << league.err();
  EXPECT_EQ(league.Run("receive", league.al), kExitOk) << league.err();
  EXPECT_TRUE(league.disk.Has("/al/game/TOP-IBBS.DAT"));
  EXPECT_TRUE(league.disk.Has("/hub/module/TLM-HIST.DAT"));
  // The second season is archived beside the first.
  ASSERT_EQ(league.Run("new-season", league.hub, {"--yes"}), kExitOk);
  EXPECT_EQ(Seasons(league).size(), 2u);
  EXPECT_EQ(league.disk.Get("/hub/module/TLM-CHMP.DAT").size(), 2u * 74);
}

TEST_F(SeasonTest, ItAsksOnATerminalNeedsYesFromAScriptAndRefusesAMember) {
  EXPECT_EQ(league.Run("new-season", league.hub), kExitUsage);
  EXPECT_TRUE(Has(league.err(), "needs --yes")) << league.err();
  league.kit.context.terminal = true;
  league.kit.in.str("n\n");
  EXPECT_EQ(league.Run("new-season", league.hub), kExitOk);
  EXPECT_TRUE(Has(league.out(), "Go on? [y/N]")) << league.out();
  EXPECT_TRUE(Has(league.out(), "nothing changed")) << league.out();
  EXPECT_TRUE(Seasons(league).empty());
  EXPECT_TRUE(league.disk.Has("/hub/module/TLM-IBBS.DAT"));
  league.kit.in.clear();
  league.kit.in.str("yes\n");
  EXPECT_EQ(league.Run("new-season", league.hub), kExitOk) << league.err();
  EXPECT_FALSE(league.disk.Has("/hub/module/TLM-IBBS.DAT"));
  EXPECT_EQ(league.Run("new-season", league.al, {"--yes"}), kExitFail);
  EXPECT_TRUE(Has(league.err(), "new-season is run by a coordinator"))
      << league.err();
}

TEST_F(SeasonTest,
       ACycleThatChangedTheStandingsAddsANightAndOneThatDidNotReplacesIt) {
  auto nights = [&] {
    const std::string bytes = league.disk.Get("/hub/module/TLM-HIST.DAT");
    int count = 0;
    for (size_t at = 0; at + 8 <= bytes.size(); at += 74)
      count += bytes.compare(at, 8, "TLMNIGHT") == 0;
    return count;
  };
  EXPECT_EQ(nights(), 1);
  league.Play(league.hub);
  ASSERT_EQ(league.Run("cycle", league.hub), kExitOk) << league.err();
  EXPECT_EQ(nights(), 1);
  Season(league, 9000);
  ASSERT_EQ(league.Run("cycle", league.hub), kExitOk) << league.err();
  EXPECT_EQ(nights(), 2);
  // The second night (after the first one five records) holds the
  // top-ten, the high and each BBS's best.
  const std::string bytes = league.disk.Get("/hub/module/TLM-HIST.DAT");
  const std::optional<exchange::NightHead> head =
      exchange::NightHead::FromBytes(bytes.substr(5 * 74, 74));
  ASSERT_TRUE(head);
  EXPECT_EQ(head->places, 2);
  EXPECT_TRUE(head->high);
  EXPECT_EQ(head->bbses, 1u);
  const exchange::BbsBest best =
      exchange::BbsBest::FromBytes(bytes.substr(9 * 74, 74));
  EXPECT_EQ(best.best, 9000);
  EXPECT_EQ(core::TrimRight(best.player_name), "Bob");
}

TEST_F(SeasonTest, ASeasonResetByHandHasItsHistoryArchivedByTheNextCycle) {
  const std::string history = league.disk.Get("/hub/module/TLM-HIST.DAT");
  // TLM-IBBS -RESET by hand, then the new season's first scores.
  for (const char* name : kDatabaseFiles)
    league.disk.Remove(std::string("/hub/module/") + name);
  std::string slot = exchange::ScoreRecord{"", "Al BBS", "Cy", 300}.ToBytes() +
                     std::string(9 * 74, '\0');
  league.disk.Put("/hub/module/TLM-IBBS.DAT", slot);
  league.Play(league.hub);
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(league.Run("cycle", league.hub), kExitOk) << league.err();
    ASSERT_EQ(Seasons(league).size(), 1u);
    const std::string archive = Archive();
    EXPECT_EQ(league.disk.Get(archive + "/TLM-HIST.DAT"), history);
    EXPECT_TRUE(Has(league.disk.Get(archive + "/season.txt"), "by hand"));
    EXPECT_EQ(league.disk.Get("/hub/module/TLM-CHMP.DAT").size(), 74u);
    EXPECT_EQ(exchange::Champion::FromBytes(
                  league.disk.Get("/hub/module/TLM-CHMP.DAT"))
                  .score,
              8600);
    // The new season's history holds its own night only.
    const std::string now = league.disk.Get("/hub/module/TLM-HIST.DAT");
    EXPECT_EQ(now.compare(0, 8, "TLMNIGHT"), 0);
    EXPECT_EQ(now.find("Ann"), std::string::npos);
    league.Play(league.hub);
  }
}

TEST_F(SeasonTest, CheckNamesASeasonAStoppedNewSeasonLeftHalfWay) {
  ASSERT_EQ(league.Run("check", league.hub), kExitOk) << league.out();
  league.kit.folders.MakeDirectories("/hub/seasons/1-2027-01-03");
  league.kit.folders.MakeDirectories("/hub/seasons/2-2027-01-04");
  league.disk.Put("/hub/seasons/2-2027-01-04/season.txt",
                  "season=2\nstate=resetting\n");
  EXPECT_EQ(league.Run("check", league.hub), kExitFail);
  EXPECT_TRUE(Has(league.out(),
                  "seasons/1-2027-01-03 holds part of an archive a stopped "
                  "new-season began; the season was not changed"))
      << league.out();
  EXPECT_TRUE(Has(league.out(),
                  "seasons/2-2027-01-04: season 2 was archived and is not yet "
                  "reset (a stopped new-season): the next cycle"))
      << league.out();
}

TEST(SeasonSweepTest, AStoppedNewSeasonLeavesTheSeasonWholeOrFinishesIt) {
  long operations = 0;
  {
    KitLeague league;
    Season(league);
    const long before = league.kit.host.seam.operations();
    ASSERT_EQ(league.Run("new-season", league.hub, {"--yes"}), kExitOk);
    operations = league.kit.host.seam.operations() - before;
  }
  ASSERT_GT(operations, 10);
  for (Disturbance disturbance : {Disturbance::kFail, Disturbance::kCrash}) {
    for (long k = 1; k <= test_support::LastToSweep(disturbance, operations);
         ++k) {
      KitLeague league;
      Season(league);
      const std::string database = league.disk.Get("/hub/module/TLM-IBBS.DAT");
      league.kit.host.seam.KeepTrace();
      const test_support::Disturbed disturbed = test_support::RunDisturbed(
          league.kit.host.seam, disturbance, k,
          [&] { return league.Run("new-season", league.hub, {"--yes"}); });
      SCOPED_TRACE(
          (disturbance == Disturbance::kFail ? "failed at " : "crashed at ") +
          std::to_string(k) + ": " +
          (k <= static_cast<long>(disturbed.trace.size())
               ? disturbed.trace[k - 1]
               : std::string("?")));
      const bool reset = !league.disk.Has("/hub/module/TLM-IBBS.DAT");
      // Half a season: the database gone, but no archive committed to.
      std::string committed;
      for (const std::string& name : Seasons(league)) {
        const std::string state = "/hub/seasons/" + name + "/season.txt";
        if (league.disk.Has(state)) committed = league.disk.Get(state);
      }
      EXPECT_TRUE(!reset || !committed.empty());
      if (committed.empty()) {
        EXPECT_EQ(league.disk.Get("/hub/module/TLM-IBBS.DAT"), database);
        EXPECT_FALSE(league.disk.Has("/hub/module/TLM-CHMP.DAT"));
        // Begun again by the sysop.
        EXPECT_EQ(league.Run("new-season", league.hub, {"--yes"}), kExitOk)
            << league.err();
      } else {
        // The next cycle finishes what the stopped run committed to.
        league.Play(league.hub);
        EXPECT_EQ(league.Run("cycle", league.hub), kExitOk) << league.err();
      }
      const std::vector<std::string> seasons = Seasons(league);
      ASSERT_EQ(seasons.size(), 1u);
      const std::string archive = "/hub/seasons/" + seasons[0];
      EXPECT_TRUE(
          Has(league.disk.Get(archive + "/season.txt"), "state=finished"));
      EXPECT_EQ(league.disk.Get(archive + "/TLM-IBBS.DAT"), database);
      for (const char* form : {"txt", "ans", "html", "json"})
        EXPECT_TRUE(league.disk.Has(archive + "/standings." + form)) << form;
      EXPECT_FALSE(league.disk.Has("/hub/module/TLM-IBBS.DAT"));
      EXPECT_EQ(league.disk.Get("/hub/module/TLM-CHMP.DAT").size(), 74u);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace kit
