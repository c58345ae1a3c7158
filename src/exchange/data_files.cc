/*
 * Converts the InterBBS records between structs and fixed-length bytes, and hands out packet
 * sequence numbers. FromBytes pads its input before reading fields, so a short record still gives
 * a full struct; ToBytes starts from blanks and lays each field over them at the header's offsets.
 * SequenceCounter opens its file on first use and from then on relies on value_, so file and
 * value_ must change together.
 */
#include "exchange/data_files.h"

#include <cstdint>

#include "core/failure.h"
#include "core/fields.h"
#include "core/record_file.h"
#include "exchange/packet_name.h"

namespace exchange {

ScoreRecord ScoreRecord::FromBytes(std::string_view bytes) {
  const std::string record = core::Padded(bytes, kScoreRecordLength);
  ScoreRecord score;
  score.game_data = core::GetField(record, kGameData);
  score.bbs_name = core::GetField(record, kBbsName);
  score.player_name = core::GetField(record, kPlayerName);
  score.score = core::GetInt32(record, kScore);
  return score;
}

// A default record gives 70 blanks and a zero score, which is how empty places are stored.
std::string ScoreRecord::ToBytes() const {
  std::string record(kScoreRecordLength, ' ');
  // game_data is the game's own: exactly its ten bytes, NULs included.
  std::string data = game_data.substr(0, kGameData.width);
  // Cut or blank-filled to exactly ten bytes, because replacing ten bytes with another number
  // would shift every later field.
  data.resize(kGameData.width, ' ');
  record.replace(kGameData.offset, kGameData.width, data);
  core::SetField(record, kBbsName, bbs_name);
  core::SetField(record, kPlayerName, player_name);
  core::PutInt32(record, kScore, score);
  return record;
}

StatusRecord StatusRecord::FromBytes(std::string_view bytes) {
  const std::string record = core::Padded(bytes, kStatusRecordLength);
  StatusRecord status;
  status.node_id = core::GetField(record, kNodeId);
  status.bbs_name = core::GetField(record, kBbsName);
  // Each number takes two bytes: the door version lies at 41, 43 and 45, the other at 47, 49 and
  // 51.
  for (size_t i = 0; i < 3; ++i) {
    status.door_version[i] =
        core::GetInt16(record, kDoorVersion.offset + 2 * i);
    status.ibbs_version[i] =
        core::GetInt16(record, kIbbsVersion.offset + 2 * i);
  }
  status.last_date = core::GetField(record, kLastDate);
  status.last_time = core::GetField(record, kLastTime);
  status.filler = core::GetField(record, kFiller);
  return status;
}

std::string StatusRecord::ToBytes() const {
  std::string record(kStatusRecordLength, ' ');
  core::SetField(record, kNodeId, node_id);
  core::SetField(record, kBbsName, bbs_name);
  for (size_t i = 0; i < 3; ++i) {
    core::PutInt16(record, kDoorVersion.offset + 2 * i, door_version[i]);
    core::PutInt16(record, kIbbsVersion.offset + 2 * i, ibbs_version[i]);
  }
  core::SetField(record, kLastDate, last_date);
  core::SetField(record, kLastTime, last_time);
  core::SetField(record, kFiller, filler);
  return record;
}

// The fields lie ten bytes earlier than in a score record, so ten bytes of game_data in front give
// the score record layout.
AllTimeHigh AllTimeHigh::FromBytes(std::string_view bytes) {
  const std::string record = core::Padded(bytes, kAllTimeHighLength);
  AllTimeHigh high;
  high.bbs_name = core::GetField(record, kBbsName);
  high.player_name = core::GetField(record, kPlayerName);
  high.score = core::GetInt32(record, kScore);
  return high;
}

std::string AllTimeHigh::ToBytes() const {
  std::string record(kAllTimeHighLength, ' ');
  core::SetField(record, kBbsName, bbs_name);
  core::SetField(record, kPlayerName, player_name);
  core::PutInt32(record, kScore, score);
  return record;
}

// Differs from an empty ScoreRecord: the score bytes are blanks too and would read as 538976288,
// not 0.
std::string BlankRecord() { return std::string(kScoreRecordLength, ' '); }

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  path += '\\';
  path += name;
  return path;
}

// Opens the file without reading it. Next() then finds file_ set, skips its own read and counts on
// from the 0 in value_.
void SequenceCounter::Reset() {
  if (!file_) file_.emplace(files_, kSequenceFile, kSequenceRecordLength);
  file_->Write(1, std::string(kSequenceRecordLength, '\0'));
  value_ = 0;
}

std::string SequenceCounter::Next() {
  if (!file_) {
    file_.emplace(files_, kSequenceFile, kSequenceRecordLength);
    // A missing or empty counter reads as NULs, that is 0.
    value_ = core::GetInt16(file_->Read(1), 0);
  }
  int value = value_;
  // Zero, negative numbers and 999 all lead to 1; a 5 leads to 6. The sum is an int, so 32767 + 1
  // can be detected below instead of wrapping.
  if (value < 1 || value == 999) value = 0;
  ++value;
  // The counter is a 16-bit field; a stored 32767 cannot advance.
  if (value > INT16_MAX) throw core::Failure("PACKET.CTL: sequence overflow");
  std::string record(kSequenceRecordLength, '\0');
  core::PutInt16(record, 0, static_cast<int16_t>(value));
  // Stored before the number is given out; if the write throws, value_ keeps the last number.
  file_->Write(1, record);
  value_ = value;
  // A stored value above 999 still advances; it just has more digits.
  return SequenceText(value);
}

}  // namespace exchange
