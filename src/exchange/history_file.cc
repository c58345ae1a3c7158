#include "exchange/history_file.h"

#include <algorithm>

namespace exchange {

int64_t GetInt64(std::string_view record, core::Field field) {
  uint64_t value = 0;
  for (size_t i = 0; i < 8; ++i)
    value |= static_cast<uint64_t>(
                 static_cast<unsigned char>(record[field.offset + i]))
             << (8 * i);
  return static_cast<int64_t>(value);
}

void PutInt64(std::string& record, core::Field field, int64_t value) {
  const uint64_t bits = static_cast<uint64_t>(value);
  for (size_t i = 0; i < 8; ++i)
    record[field.offset + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
}

std::optional<NightHead> NightHead::FromBytes(std::string_view bytes) {
  if (bytes.size() < kHistoryRecordLength || kTag.In(bytes) != kTagText)
    return std::nullopt;
  NightHead head;
  head.time = GetInt64(bytes, kTime);
  const int32_t places = core::GetInt32(bytes, kPlaces);
  const int32_t high = core::GetInt32(bytes, kHigh);
  const int32_t bbses = core::GetInt32(bytes, kBbses);
  if (places < 0 || places > 10 || (high != 0 && high != 1) || bbses < 0)
    return std::nullopt;
  head.places = places;
  head.high = high == 1;
  head.bbses = static_cast<uint64_t>(bbses);
  return head;
}

std::string NightHead::ToBytes() const {
  std::string record(kHistoryRecordLength, '\0');
  record.replace(kTag.offset, kTag.width, kTagText);
  PutInt64(record, kTime, time);
  core::PutInt32(record, kPlaces, places);
  core::PutInt32(record, kHigh, high ? 1 : 0);
  core::PutInt32(record, kBbses, static_cast<int32_t>(bbses));
  return record;
}

BbsBest BbsBest::FromBytes(std::string_view bytes) {
  const std::string record = core::Padded(bytes, kHistoryRecordLength);
  BbsBest bbs;
  bbs.contact = GetInt64(record, kContact);
  bbs.bbs_name = core::GetField(record, kBbsName);
  bbs.player_name = core::GetField(record, kPlayerName);
  bbs.best = core::GetInt32(record, kBest);
  return bbs;
}

std::string BbsBest::ToBytes() const {
  std::string record(kHistoryRecordLength, '\0');
  PutInt64(record, kContact, contact);
  core::SetField(record, kBbsName, bbs_name);
  core::SetField(record, kPlayerName, player_name);
  core::PutInt32(record, kBest, best);
  return record;
}

Champion Champion::FromBytes(std::string_view bytes) {
  const std::string record = core::Padded(bytes, kHistoryRecordLength);
  Champion champion;
  champion.season = core::GetInt16(record, kSeason);
  champion.ended = GetInt64(record, kEnded);
  champion.bbs_name = core::GetField(record, kBbsName);
  champion.player_name = core::GetField(record, kPlayerName);
  champion.score = core::GetInt32(record, kScore);
  return champion;
}

std::string Champion::ToBytes() const {
  std::string record(kHistoryRecordLength, '\0');
  core::PutInt16(record, kSeason, static_cast<int16_t>(season));
  PutInt64(record, kEnded, ended);
  core::SetField(record, kBbsName, bbs_name);
  core::SetField(record, kPlayerName, player_name);
  core::PutInt32(record, kScore, score);
  return record;
}

NightHead Night::Head() const {
  NightHead head;
  head.time = time;
  head.places = static_cast<int>(top_ten.size());
  head.high = high.has_value();
  head.bbses = bbses.size();
  return head;
}

std::string Night::ToBytes() const {
  std::string bytes = Head().ToBytes();
  for (const ScoreRecord& place : top_ten) bytes += place.ToBytes();
  if (high) bytes += high->ToBytes();
  for (const BbsBest& bbs : bbses) bytes += bbs.ToBytes();
  return bytes;
}

std::vector<NightAt> ListNights(core::RecordFile& file) {
  std::vector<NightAt> nights;
  const uint64_t records = file.WholeRecords();
  uint64_t at = 1;
  while (at <= records && nights.size() < kMostNights) {
    const std::optional<NightHead> head =
        NightHead::FromBytes(file.Read(at, kHistoryRecordLength));
    if (!head || at + head->Records() - 1 > records) break;
    nights.push_back({*head, at});
    at += head->Records();
  }
  return nights;
}

Night ReadNight(core::RecordFile& file, const NightAt& at, bool with_bbses) {
  Night night;
  night.time = at.head.time;
  const uint64_t places =
      static_cast<uint64_t>(at.head.places) + (at.head.high ? 1 : 0);
  const std::string bytes = file.ReadRecords(at.record + 1, places);
  for (int n = 0; n < at.head.places; ++n)
    night.top_ten.push_back(
        ScoreRecord::FromBytes(std::string_view(bytes).substr(
            n * kHistoryRecordLength, kHistoryRecordLength)));
  if (at.head.high)
    night.high = ScoreRecord::FromBytes(std::string_view(bytes).substr(
        at.head.places * kHistoryRecordLength, kHistoryRecordLength));
  if (!with_bbses) return night;
  night.bbses.reserve(at.head.bbses);
  ForEachBbs(file, at, [&](const BbsBest& bbs) { night.bbses.push_back(bbs); });
  return night;
}

void ForEachBbs(core::RecordFile& file, const NightAt& at,
                const std::function<void(const BbsBest&)>& visit) {
  const uint64_t first =
      at.record + 1 + at.head.places + (at.head.high ? 1 : 0);
  for (uint64_t done = 0; done < at.head.bbses;) {
    const uint64_t count =
        std::min<uint64_t>(core::kRecordsPerPiece, at.head.bbses - done);
    const std::string piece = file.ReadRecords(first + done, count);
    for (uint64_t n = 0; n < count; ++n)
      visit(BbsBest::FromBytes(std::string_view(piece).substr(
          n * kHistoryRecordLength, kHistoryRecordLength)));
    done += count;
  }
}

}  // namespace exchange
