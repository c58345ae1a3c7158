#include "scores/league.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/seam.h"
#include "test_support/memory_files.h"
#include "test_support/test_league.h"

namespace scores {
namespace {

class LeagueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [path, bytes] : test_support::TestLeagueFiles())
      files_.Put(path, bytes);
  }

  // Reads the league and checks that no file was made, changed or removed.
  League Read() {
    std::map<std::string, std::string> before;
    for (const auto& [key, bytes] : files_.all()) before[key] = *bytes;
    League league = ReadLeague(files_);
    std::map<std::string, std::string> after;
    for (const auto& [key, bytes] : files_.all()) after[key] = *bytes;
    EXPECT_EQ(before, after);
    for (const std::string& step : seam_.trace())
      EXPECT_TRUE(step.rfind("open ", 0) == 0 || step.rfind("read ", 0) == 0 ||
                  step.rfind("length ", 0) == 0)
          << step;
    return league;
  }

  platform::Seam seam_;
  test_support::MemoryFiles files_{seam_};
};

// The BBSes of the database as a walk over them gives them.
std::vector<BbsScores> Slots(const League& league,
                             std::string* note = nullptr) {
  std::vector<BbsScores> slots;
  const std::string said = league.bbses.ForEach(
      [&slots](const BbsScores& bbs) { slots.push_back(bbs); });
  if (note != nullptr) *note = said;
  return slots;
}

TEST_F(LeagueTest, CoordinatorFolderGivesTheNextRankingAndEverythingAround) {
  seam_.KeepTrace();
  const League league = Read();
  EXPECT_EQ(league.kind, FolderKind::kCoordinator);
  EXPECT_EQ(league.bbs_name, "Hub Board");
  EXPECT_EQ(league.node_id, "866439");
  EXPECT_TRUE(league.notes.empty()) << league.notes.front();

  ASSERT_TRUE(league.next);
  std::vector<std::string> bbs_names;
  const std::vector<test_support::TestScore> expected =
      test_support::TestLeagueTopTen(&bbs_names);
  ASSERT_EQ(league.next->top_ten.size(), 10u);
  for (size_t i = 0; i < expected.size(); ++i) {
    const Place& place = league.next->top_ten[i];
    EXPECT_EQ(place.rank, static_cast<int>(i) + 1);
    EXPECT_EQ(place.player, expected[i].player);
    EXPECT_EQ(place.bbs, Shown(bbs_names[i]));
    EXPECT_EQ(place.score, expected[i].score);
    // Only the score sent by the BBS that left is marked.
    EXPECT_EQ(place.left, place.bbs == "GONE BBS") << place.bbs;
  }
  // The stored all-time high is higher than the number one, so it stays.
  ASSERT_TRUE(league.next->all_time_high);
  EXPECT_EQ(league.next->all_time_high->player, "Old Champion");
  EXPECT_EQ(league.next->all_time_high->score, 12000);

  // The game's list as the last -IBBSOUT left it, from GAME.
  ASSERT_TRUE(league.shown);
  ASSERT_EQ(league.shown->top_ten.size(), 2u);
  EXPECT_EQ(league.shown->top_ten[1].player, "Early Bird");
  EXPECT_EQ(league.standings(), &*league.next);

  const std::vector<BbsScores> bbses = Slots(league);
  ASSERT_EQ(league.bbses.count(), 4u);
  ASSERT_EQ(bbses.size(), 4u);
  EXPECT_EQ(bbses[1].name, "<IMG SRC=X ONERROR=ALERT(");
  // Never-written records are left out; score 0 and negative ones stay.
  ASSERT_EQ(bbses[0].scores.size(), 4u);
  EXPECT_EQ(bbses[0].scores[3].score, -40);
  EXPECT_EQ(bbses[2].scores[5].rank, 6);

  ASSERT_EQ(league.connected.size(), 3u);
  EXPECT_EQ(league.connected[0].bbs_name, "<img src=x onerror=alert(1)>");
  EXPECT_EQ(league.connected[0].address, "1:234/6");
  EXPECT_EQ(league.connected[1].address, "2:345/6");
  EXPECT_EQ(league.connected[1].door_version, "1.2.3");
  EXPECT_EQ(league.connected[1].last_date, "12-21-2026");
  EXPECT_EQ(league.connected[1].last_time, "06:30:00");
  ASSERT_TRUE(league.connected[1].last_contact);
  EXPECT_EQ(ShownStamp(*league.connected[1].last_contact), "2026-12-21 06:30");
  // The game that left keeps its status, without an address.
  EXPECT_FALSE(league.connected[1].left);
  EXPECT_TRUE(league.connected[2].left);
  EXPECT_EQ(league.connected[2].address, "");
  // The co-ordinator itself is not a member that never sent anything.
  ASSERT_EQ(league.never_sent.size(), 1u);
  EXPECT_EQ(league.never_sent[0].bbs_name, "Quiet <b>BBS</b>");
  EXPECT_EQ(league.never_sent[0].address, "3:456/7");
}

TEST_F(LeagueTest, GameFolderGivesTheGamesList) {
  platform::Seam seam;
  test_support::MemoryFiles game(seam);
  game.Put("TOP-IBBS.DAT", files_.Get("GAME\\TOP-IBBS.DAT"));
  const League league = ReadLeague(game);
  EXPECT_EQ(league.kind, FolderKind::kGame);
  ASSERT_TRUE(league.shown);
  EXPECT_EQ(league.shown->top_ten[0].player, "Caf\x82 Ren\x82");
  EXPECT_EQ(league.shown->all_time_high->bbs, "OLD BBS");
  EXPECT_EQ(league.standings(), &*league.shown);
  EXPECT_FALSE(league.next);
}

TEST_F(LeagueTest, FolderOfNeitherKindIsRefused) {
  platform::Seam seam;
  test_support::MemoryFiles empty(seam);
  empty.Put("TOLM.IBT", "x");
  EXPECT_THROW(ReadLeague(empty), NotALeagueFolder);
}

TEST_F(LeagueTest, MemberFolderShowsItsGamesList) {
  core::Configuration config =
      core::Configuration::FromBytes(files_.Get(core::kConfigurationFile));
  config.coordinator_flag = 0;
  files_.Put(core::kConfigurationFile, config.ToBytes());
  const League league = Read();
  EXPECT_EQ(league.kind, FolderKind::kNode);
  ASSERT_TRUE(league.shown);
  EXPECT_EQ(league.shown->top_ten.size(), 2u);
  EXPECT_FALSE(league.next);
  EXPECT_EQ(league.bbses.count(), 0u);
}

// Damaged or missing files: what can be read is shown, each loss is said.
TEST_F(LeagueTest, MissingAndShortFilesBecomeNotes) {
  struct Case {
    const char* file;
    std::string bytes;  // "-" removes the file
    const char* note;
  } cases[] = {
      {"TLM-IBBS.DAT", "-", "TLM-IBBS.DAT is missing"},
      {"TLM-IBBS.DAT", std::string(74 * 3 + 7, 'x'), "7 stray bytes"},
      {"TLM-IBBS.IDX", "-", "TLM-IBBS.IDX is missing"},
      {"TLM-IBBS.PKS", std::string(80, '\xff'), "TLM-IBBS.PKS ends in 6"},
      {"TLM-IBBS.GHS", "-", "TLM-IBBS.GHS is missing"},
      {"TLM-IBBS.GHS", "abc", "holds 3 of its 64 bytes"},
      {"TLM-NODE.DAT", "-", "TLM-NODE.DAT is missing"},
      {"GAME\\TOP-IBBS.DAT", std::string(100, '\0'), "holds 1 of its 11"},
      {"GAME\\TOP-IBBS.DAT", "-", "TOP-IBBS.DAT is missing"},
      {"TLM-IBBS.CFG", "short", "holds 5 of its 516 bytes"},
  };
  const std::map<std::string, std::string> league =
      test_support::TestLeagueFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.note);
    for (const auto& [path, bytes] : league) files_.Put(path, bytes);
    if (c.bytes == "-") {
      files_.Remove(c.file);
    } else {
      files_.Put(c.file, c.bytes);
    }
    const League read = Read();
    bool said = false;
    for (const std::string& note : read.notes)
      said = said || note.find(c.note) != std::string::npos;
    EXPECT_TRUE(said);
  }
}

// The database is read a piece of slots at a time while it is walked: every
// slot comes once, in order, across the pieces, with the index's names as
// far as the index goes; a database that cannot be read on says so.
TEST_F(LeagueTest, SlotsWalkedPieceByPiece) {
  std::string database;
  std::string index;
  for (int slot = 1; slot <= 130; ++slot) {
    if (slot <= 100) index += core::Fixed("BBS " + std::to_string(slot), 25);
    database += test_support::Score("P" + std::to_string(slot), slot);
    database += std::string(9 * 74, '\0');
  }
  database.resize(database.size() - 74);  // the last slot's last record
  files_.Put("TLM-IBBS.DAT", database);
  files_.Put("TLM-IBBS.IDX", index);
  League league = Read();
  const std::vector<BbsScores> slots = Slots(league);
  ASSERT_EQ(slots.size(), 130u);
  for (int slot : {1, 64, 65, 100, 101, 128, 129, 130}) {
    SCOPED_TRACE(slot);
    const BbsScores& bbs = slots[slot - 1];
    EXPECT_EQ(bbs.slot, static_cast<uint64_t>(slot));
    EXPECT_EQ(bbs.name, slot <= 100 ? "BBS " + std::to_string(slot) : "");
    ASSERT_EQ(bbs.scores.size(), 1u);
    EXPECT_EQ(bbs.scores[0].player, "P" + std::to_string(slot));
  }
  // The second piece's read fails.
  seam_.FailAt(seam_.operations() + 3);
  std::string note;
  EXPECT_EQ(Slots(league, &note).size(), 64u);
  EXPECT_EQ(note.rfind("TLM-IBBS.DAT could not be read from slot 65 on", 0), 0u)
      << note;
}

// Without a node list nobody can be told to have left.
TEST_F(LeagueTest, NoMemberLeftWithoutTheNodeList) {
  files_.Remove("TLM-NODE.DAT");
  const League league = Read();
  for (const ConnectedGame& game : league.connected) EXPECT_FALSE(game.left);
  for (const Place& place : league.next->top_ten) EXPECT_FALSE(place.left);
}

TEST_F(LeagueTest, AllTimeHighGoesToANumberOneThatReachesIt) {
  exchange::AllTimeHigh high;
  high.bbs_name = "OLD BBS";
  high.player_name = "Old Champion";
  high.score = 9500;  // equal to the number one: handed over
  files_.Put("TLM-IBBS.GHS", high.ToBytes());
  const League league = Read();
  EXPECT_EQ(league.next->all_time_high->player, "<img src=x onerror=alert(1)>");
  EXPECT_EQ(league.next->all_time_high->score, 9500);
}

}  // namespace
}  // namespace scores
