#include "exchange/data_files.h"

#include <cstdint>

#include "core/failure.h"
#include "core/record_file.h"
#include "core/text.h"

namespace exchange {

ScoreRecord ScoreRecord::FromBytes(std::string_view bytes) {
  std::string record(bytes.substr(0, kScoreRecordLength));
  record.resize(kScoreRecordLength, '\0');
  ScoreRecord score;
  score.game_data = record.substr(0, 10);
  score.bbs_name = record.substr(10, 25);
  score.player_name = record.substr(35, 35);
  score.score = core::GetInt32(record, 70);
  return score;
}

std::string ScoreRecord::ToBytes() const {
  std::string record(kScoreRecordLength, ' ');
  // game_data is the game's own: exactly its ten bytes, NULs included.
  std::string data = game_data.substr(0, 10);
  data.resize(10, ' ');
  record.replace(0, 10, data);
  core::SetField(record, 10, 25, bbs_name);
  core::SetField(record, 35, 35, player_name);
  core::PutInt32(record, 70, score);
  return record;
}

StatusRecord StatusRecord::FromBytes(std::string_view bytes) {
  std::string record(bytes.substr(0, kStatusRecordLength));
  record.resize(kStatusRecordLength, '\0');
  StatusRecord status;
  status.node_id = record.substr(0, 6);
  status.bbs_name = record.substr(6, 35);
  for (int i = 0; i < 3; ++i) {
    status.door_version[i] = core::GetInt16(record, 41 + 2 * i);
    status.ibbs_version[i] = core::GetInt16(record, 47 + 2 * i);
  }
  status.last_date = record.substr(53, 10);
  status.last_time = record.substr(63, 8);
  status.filler = record.substr(71, 3);
  return status;
}

std::string StatusRecord::ToBytes() const {
  std::string record(kStatusRecordLength, ' ');
  core::SetField(record, 0, 6, node_id);
  core::SetField(record, 6, 35, bbs_name);
  for (int i = 0; i < 3; ++i) {
    core::PutInt16(record, 41 + 2 * i, door_version[i]);
    core::PutInt16(record, 47 + 2 * i, ibbs_version[i]);
  }
  core::SetField(record, 53, 10, last_date);
  core::SetField(record, 63, 8, last_time);
  core::SetField(record, 71, 3, filler);
  return record;
}

AllTimeHigh AllTimeHigh::FromBytes(std::string_view bytes) {
  std::string record(bytes.substr(0, kAllTimeHighLength));
  record.resize(kAllTimeHighLength, '\0');
  AllTimeHigh high;
  high.bbs_name = record.substr(0, 25);
  high.player_name = record.substr(25, 35);
  high.score = core::GetInt32(record, 60);
  return high;
}

std::string AllTimeHigh::ToBytes() const {
  std::string record(kAllTimeHighLength, ' ');
  core::SetField(record, 0, 25, bbs_name);
  core::SetField(record, 25, 35, player_name);
  core::PutInt32(record, 60, score);
  return record;
}

std::string BlankRecord() { return std::string(kScoreRecordLength, ' '); }

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  path += '\\';
  path += name;
  return path;
}

std::string NextSequenceNumber(platform::Files& files) {
  return SequenceCounter(files).Next();
}

std::string SequenceCounter::Next() {
  if (!file_) {
    file_.emplace(files_, kSequenceFile, kSequenceRecordLength);
    // A missing or empty counter reads as NULs, that is 0.
    value_ = core::GetInt16(file_->Read(1), 0);
  }
  int value = value_;
  if (value < 1 || value == 999) value = 0;
  ++value;
  // The counter is a 16-bit field; a stored 32767 cannot advance.
  if (value > INT16_MAX) throw core::Failure("PACKET.CTL: sequence overflow");
  std::string record(kSequenceRecordLength, '\0');
  core::PutInt16(record, 0, static_cast<int16_t>(value));
  file_->Write(1, record);
  value_ = value;
  std::string digits = core::TrimLeft(core::NumberText(int64_t{value}));
  // A stored value above 999 still advances; it just has more digits.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

std::string PacketPrefix(std::string_view node_id) {
  std::string id = core::Trim(node_id);
  if (id.size() < 6) id.insert(0, 6 - id.size(), '0');
  return "TM" + id;
}

std::string PacketName(std::string_view node_id, std::string_view sequence) {
  return PacketPrefix(node_id) + "." + std::string(sequence);
}

uint64_t SlotLookup(platform::Files& files, std::string_view bbs_name) {
  const std::string key =
      core::TrimRight(core::Upper(bbs_name.substr(0, kIndexRecordLength)));
  core::RecordFile index(files, kBbsIndexFile, kIndexRecordLength);
  const uint64_t count = index.WholeRecords();
  if (count > 0) {
    // One read for the whole index; a lookup runs once per packet filed.
    const std::string bytes = index.ReadRecords(1, count);
    for (uint64_t r = 0; r < count; ++r) {
      std::string_view stored = std::string_view(bytes).substr(
          r * kIndexRecordLength, kIndexRecordLength);
      if (core::TrimRight(stored) == key) return r + 1;
    }
  }
  index.Write(count + 1, core::Fixed(key, kIndexRecordLength));
  return count + 1;
}

}  // namespace exchange
