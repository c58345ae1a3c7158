#include "exchange/top_ten.h"

#include <algorithm>
#include <utility>

#include "core/fields.h"
#include "core/record_file.h"
#include "core/text.h"
#include "exchange/file_names.h"
#include "exchange/score_record.h"

namespace exchange {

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

TopTenEntry TopTenEntry::FromScoreRecord(std::string_view record) {
  const ScoreRecord stored = ScoreRecord::FromBytes(record);
  TopTenEntry entry;
  entry.game_data = stored.game_data;
  entry.bbs_name = core::TrimRight(stored.bbs_name);
  entry.player_name = core::TrimRight(stored.player_name);
  entry.score = stored.score;
  return entry;
}

std::string TopTenEntry::ToScoreRecord() const {
  return ScoreRecord{game_data, bbs_name, player_name, score}.ToBytes();
}

void TopTen::Insert(TopTenEntry candidate) {
  // The table is kept sorted, so a candidate that cannot beat the last
  // place beats none; this spares the walk for most database records.
  if (candidate.score <= entries_[kPlaces - 1].score) return;
  for (TopTenEntry& entry : entries_) {
    if (candidate.score > entry.score) std::swap(candidate, entry);
  }
}

void TopTen::InsertRecords(std::string_view records) {
  const size_t count = records.size() / kScoreRecordLength;
  for (size_t i = 0; i < count; ++i) {
    const std::string_view record =
        records.substr(i * kScoreRecordLength, kScoreRecordLength);
    // Most records cannot beat the last place; skip building their entry.
    if (core::GetInt32(record, ScoreRecord::kScore) <=
        entries_[kPlaces - 1].score)
      continue;
    Insert(TopTenEntry::FromScoreRecord(record));
  }
}

std::string TopTen::ToRecords() const {
  std::string records;
  records.reserve(kPlaces * kScoreRecordLength);
  for (const TopTenEntry& entry : entries_) records += entry.ToScoreRecord();
  return records;
}

AllTimeHigh NextAllTimeHigh(const AllTimeHigh& stored,
                            const TopTenEntry& first) {
  AllTimeHigh high = stored;
  if (high.score <= first.score) {
    high.bbs_name = core::Fixed(first.bbs_name, AllTimeHigh::kBbsName.width);
    high.player_name =
        core::Fixed(first.player_name, AllTimeHigh::kPlayerName.width);
    high.score = first.score;
  }
  return high;
}

TopTen RankScoreDatabase(core::RecordFile& database) {
  // Few reads, bounded memory; a database longer than the slots of a full
  // league is damaged and is not ranked.
  const uint64_t count =
      database.WholeRecordsAtMost(kMostBbses * kScoresPerSlot);
  TopTen top_ten;
  database.ReadInPieces(count, [&](uint64_t, std::string_view records) {
    top_ten.InsertRecords(records);
  });
  return top_ten;
}

Standings ReadStandings(platform::Files& files) {
  Standings standings;
  if (files.Exists(kScoreDatabase)) {
    core::RecordFile database = core::RecordFile::OpenExisting(
        files, kScoreDatabase, kScoreRecordLength);
    standings.top_ten = RankScoreDatabase(database);
  }
  // A missing file reads as NUL names and score 0.
  std::string stored;
  if (files.Exists(kAllTimeHighFile)) {
    stored = core::RecordFile::OpenExisting(files, kAllTimeHighFile,
                                            kAllTimeHighLength)
                 .Read(1);
  }
  standings.all_time_high =
      NextAllTimeHigh(AllTimeHigh::FromBytes(stored), standings.top_ten.at(1));
  return standings;
}

void ReplaceTopTenFile(platform::Files& files,
                       const std::string& game_directory,
                       std::string_view records) {
  const std::string path = JoinPath(game_directory, kTopTenFile);
  const std::string scratch_path = JoinPath(game_directory, kTopTenScratch);
  {
    // A scratch file left by a broken run could hold more than the records
    // written now.
    core::RecordFile scratch =
        core::OpenEmpty(files, scratch_path, kScoreRecordLength);
    // Not synced: a run stopped anywhere still leaves one complete file,
    // since what was written outlives the process, and the league's other
    // files are not synced either.
    if (!records.empty()) scratch.WriteRecords(1, records);
  }
  // The new name may not exist for the rename; between the two steps the
  // complete new contents wait under the scratch name.
  if (files.Exists(path)) files.Remove(path);
  files.Rename(scratch_path, path);
}

}  // namespace exchange
