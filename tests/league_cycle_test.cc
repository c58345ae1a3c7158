// One whole league cycle on the fakes: two members and the co-ordinator,
// each a TestPlatform of its own, with this test as the game and as the
// mail program between them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "league_fixture.h"

namespace {

using league::Bbs;

// Plays scores on three boards, then drives the commands in league order: members send, the hub
// files and publishes, members take the result. Each step reads what CarryMail moved into an
// inbound after the previous -IBBSOUT. The hub's ranking is checked against hand-sorted scores,
// then each member's copy against the hub's.
class LeagueCycleTest : public ::testing::Test {
 protected:
  league::League league_;
  // league_ must stay declared first, because members initialise in declaration order and these
  // read from it.
  Bbs* hub_ = league_.hub;
  std::vector<Bbs*>& members_ = league_.members;
  std::vector<std::unique_ptr<Bbs>>& all_ = league_.all;

  int CarryMail(Bbs& from) { return league_.CarryMail(from); }
};

TEST_F(LeagueCycleTest, EveryMemberGetsTheLeaguesTopTenAndAllTimeHigh) {
  league_.PlayAll();

  for (Bbs* member : members_) {
    member->Command("-IBBSOUT");
    EXPECT_EQ(CarryMail(*member), 1) << member->name;
  }
  EXPECT_EQ(hub_->Names("IN").size(), 2u);
  hub_->Command("-IBBSIN");

  hub_->Command("-IBBSOUT");
  // One message per member, not three: the hub is in its own node list but sends itself nothing.
  EXPECT_EQ(CarryMail(*hub_), 2);
  for (Bbs* member : members_) member->Command("-IBBSIN");

  // The three Play lists merged and sorted; the hub's 92 takes tenth place ahead of Beta's 91.
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {960, "Alpha BBS"}, {880, "Beta Board"}, {720, "Beta Board"},
      {640, "Hub Board"}, {510, "Alpha BBS"},  {330, "Alpha BBS"},
      {102, "Hub Board"}, {101, "Beta Board"}, {100, "Alpha BBS"},
      {92, "Hub Board"}};
  const std::string top = hub_->host.files.Get("GAME\\TOP-IBBS.DAT");
  ASSERT_EQ(top.size(), 11u * 74);
  for (int place = 1; place <= 10; ++place) {
    SCOPED_TRACE(place);
    EXPECT_EQ(test_support::ScoreAt(top, place), expected[place - 1].first);
    EXPECT_EQ(test_support::BbsAt(top, place), expected[place - 1].second);
  }
  // The all-time high under the number one's game_data.
  const exchange::ScoreRecord eleventh = test_support::ScoreRecordAt(top, 11);
  // Play numbers players from 0, so Alpha's 960 at index 5 carries GD-A5, space-padded to ten
  // characters.
  EXPECT_EQ(eleventh.game_data, "GD-A5     ");
  EXPECT_EQ(core::TrimRight(eleventh.bbs_name), "Alpha BBS");
  EXPECT_EQ(core::TrimRight(eleventh.player_name), "A5");
  EXPECT_EQ(eleventh.score, 960);

  for (Bbs* member : members_) {
    SCOPED_TRACE(member->name);
    EXPECT_EQ(member->host.files.Get("GAME\\TOP-IBBS.DAT"), top);
  }
  for (const auto& bbs : all_) {
    SCOPED_TRACE(bbs->name);
    // CarryMail empties DATA and MAIL, -IBBSIN empties IN; a leftover means a packet was not
    // delivered or not filed.
    EXPECT_TRUE(bbs->Names("IN").empty());
    EXPECT_TRUE(bbs->Names("DATA").empty());
    EXPECT_TRUE(bbs->Names("MAIL").empty());
    for (const char* left :
         {"GAME\\TOLM.PLK", "TLM-IBBS.TMP", "SCANIN.DAT", "SCANOUT.DAT"}) {
      EXPECT_FALSE(bbs->host.files.Has(left)) << left;
    }
  }
}

}  // namespace
