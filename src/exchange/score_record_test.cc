#include "exchange/score_record.h"

#include <gtest/gtest.h>

namespace exchange {
namespace {

TEST(ScoreRecordTest, LayoutByteForByte) {
  ScoreRecord score;
  score.game_data = std::string("\x01\x00GAME\xFF", 7);
  score.bbs_name = "Tolm BBS";
  score.player_name = "Ann";
  score.score = 0x01020304;
  const std::string expected =
      std::string("\x01\x00GAME\xFF", 7) + "   "  // game_data, padded to 10
      + "Tolm BBS" + std::string(17, ' ')         // bbs_name, 25
      + "Ann" + std::string(32, ' ')              // player_name, 35
      + "\x04\x03\x02\x01";                       // score, little-endian
  ASSERT_EQ(expected.size(), kScoreRecordLength);
  EXPECT_EQ(score.ToBytes(), expected);

  ScoreRecord back = ScoreRecord::FromBytes(expected);
  EXPECT_EQ(back.game_data, expected.substr(0, 10));
  EXPECT_EQ(back.bbs_name, expected.substr(10, 25));
  EXPECT_EQ(back.score, 0x01020304);
  // A record read past the end of a file is NULs: score 0.
  EXPECT_EQ(ScoreRecord::FromBytes(std::string(10, 'x')).score, 0);
}

}  // namespace
}  // namespace exchange
