#ifndef EXCHANGE_SCORE_RECORD_H_
#define EXCHANGE_SCORE_RECORD_H_

// A score record, 74 bytes: the records of the game's export, of packets,
// of the score database and of the top-ten.
//
//   offset width field        encoding
//        0    10 game_data    the game's own bytes, copied unchanged
//       10    25 bbs_name     fixed field (the export version text in TOLM.IBT)
//       35    35 player_name  fixed field
//       70     4 score        signed 32-bit little-endian

#include <cstdint>
#include <string>
#include <string_view>

#include "core/fields.h"

namespace exchange {

inline constexpr size_t kScoreRecordLength = 74;
// A BBS's slot k owns records (k-1)*10+1 to (k-1)*10+10 of the score
// database.
inline constexpr int kScoresPerSlot = 10;

struct ScoreRecord {
  // The layout above.
  static constexpr core::Field kGameData{0, 10};
  static constexpr core::Field kBbsName{10, 25};
  static constexpr core::Field kPlayerName{35, 35};
  static constexpr core::Field kScore{70, 4};

  std::string game_data;    // 10 bytes
  std::string bbs_name;     // 25 bytes
  std::string player_name;  // 35 bytes
  int32_t score = 0;

  static ScoreRecord FromBytes(std::string_view bytes);
  std::string ToBytes() const;
};

// 74 blanks: record 11 of a node's packet.
std::string BlankRecord();

}  // namespace exchange

#endif  // EXCHANGE_SCORE_RECORD_H_
