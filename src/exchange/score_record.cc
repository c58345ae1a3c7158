/*
 * Converts a score record between its 74 stored bytes and separate fields, using the same field
 * positions in both directions.
 */
#include "exchange/score_record.h"

#include "core/fields.h"

namespace exchange {

ScoreRecord ScoreRecord::FromBytes(std::string_view bytes) {
  // Short input is filled up first, so the field reads below stay within the record.
  const std::string record = core::Padded(bytes, kScoreRecordLength);
  ScoreRecord score;
  score.game_data = core::GetField(record, kGameData);
  score.bbs_name = core::GetField(record, kBbsName);
  score.player_name = core::GetField(record, kPlayerName);
  score.score = core::GetInt32(record, kScore);
  return score;
}

std::string ScoreRecord::ToBytes() const {
  std::string record(kScoreRecordLength, ' ');
  // game_data is the game's own: exactly its ten bytes, NULs included.
  std::string data = game_data.substr(0, kGameData.width);
  // The replacement must be exactly ten bytes, or replace would shift the fields behind it.
  data.resize(kGameData.width, ' ');
  record.replace(kGameData.offset, kGameData.width, data);
  core::SetField(record, kBbsName, bbs_name);
  core::SetField(record, kPlayerName, player_name);
  core::PutInt32(record, kScore, score);
  return record;
}

std::string BlankRecord() { return std::string(kScoreRecordLength, ' '); }

}  // namespace exchange
