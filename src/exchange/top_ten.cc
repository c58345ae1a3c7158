#include "exchange/top_ten.h"

#include <utility>

#include "core/text.h"
#include "exchange/data_files.h"

namespace exchange {

TopTenEntry TopTenEntry::FromScoreRecord(std::string_view record) {
  std::string bytes(record.substr(0, kScoreRecordLength));
  bytes.resize(kScoreRecordLength, '\0');
  TopTenEntry entry;
  entry.game_data = bytes.substr(0, 10);
  entry.bbs_name = core::TrimRight(core::GetField(bytes, 10, 25));
  entry.player_name = core::TrimRight(core::GetField(bytes, 35, 35));
  entry.score = core::GetInt32(bytes, 70);
  return entry;
}

std::string TopTenEntry::ToScoreRecord() const {
  std::string record(kScoreRecordLength, '\0');
  core::SetField(record, 0, 10, game_data);
  core::SetField(record, 10, 25, bbs_name);
  core::SetField(record, 35, 35, player_name);
  core::PutInt32(record, 70, score);
  return record;
}

void TopTen::Insert(TopTenEntry candidate) {
  // The table is kept sorted, so a candidate that cannot beat the last
  // place beats none; this spares the walk for most database records.
  if (candidate.score <= entries_[kPlaces - 1].score) return;
  for (TopTenEntry& entry : entries_) {
    if (candidate.score > entry.score) std::swap(candidate, entry);
  }
}

std::string TopTen::ToRecords() const {
  std::string records;
  records.reserve(kPlaces * kScoreRecordLength);
  for (const TopTenEntry& entry : entries_) records += entry.ToScoreRecord();
  return records;
}

}  // namespace exchange
