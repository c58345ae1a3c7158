#ifndef EXCHANGE_TOP_TEN_H_
#define EXCHANGE_TOP_TEN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fields.h"
#include "core/record_file.h"
#include "platform/files.h"

namespace exchange {

// The records a top-ten file holds: ten score records, best first, and
// the all-time high as an eleventh.
inline constexpr int kTopTenRecords = 11;

// The all-time high record, 64 bytes (TLM-IBBS.GHS, at offset 0):
//   offset width field        encoding
//        0    25 bbs_name     fixed field
//       25    35 player_name  fixed field
//       60     4 score        signed 32-bit little-endian
inline constexpr size_t kAllTimeHighLength = 64;

struct AllTimeHigh {
  // The layout above.
  static constexpr core::Field kBbsName{0, 25};
  static constexpr core::Field kPlayerName{25, 35};
  static constexpr core::Field kScore{60, 4};

  std::string bbs_name;     // 25 bytes
  std::string player_name;  // 35 bytes
  int32_t score = 0;

  static AllTimeHigh FromBytes(std::string_view bytes);
  std::string ToBytes() const;
};

// One place of the InterBBS top-ten. Texts are held trimmed right;
// game_data keeps the game's ten bytes unchanged.
struct TopTenEntry {
  int32_t score = 0;
  std::string player_name;
  std::string game_data;
  std::string bbs_name;

  // The entry a 74-byte score record gives.
  static TopTenEntry FromScoreRecord(std::string_view record);
  // The 74-byte record: texts as blank-padded fixed fields, then the score.
  // A cleared entry gives 70 blanks and four zero bytes.
  std::string ToScoreRecord() const;
};

// The league's ten best scores, best first, as the co-ordinator ranks
// them from every record of the score database.
class TopTen {
 public:
  static constexpr int kPlaces = 10;

  // Every place back to score 0 and empty texts.
  void Clear() { entries_ = {}; }
  // Walks the places from the top: a candidate that scores strictly more
  // than a place takes it, and the entry it displaces moves on down. What
  // is left after place ten is dropped, so a score of 0 or less never gets
  // in and a candidate never passes an equal score.
  void Insert(TopTenEntry candidate);
  // Offers consecutive 74-byte score records (a trailing partial record is
  // ignored) in their order. -IBBSOUT ranks the score database by offering
  // all its records, in file order; nothing is read or written here.
  void InsertRecords(std::string_view records);

  const TopTenEntry& at(int place) const { return entries_[place - 1]; }
  // The ten places as ten consecutive score records.
  std::string ToRecords() const;

 private:
  std::array<TopTenEntry, kPlaces> entries_{};
};

// The all-time high once a ranking has made `first` the number one: a
// score equal to or higher than the stored one hands it to `first`.
AllTimeHigh NextAllTimeHigh(const AllTimeHigh& stored,
                            const TopTenEntry& first);

// Ranks every whole record of an open score database, in file order,
// reading it in large pieces.
TopTen RankScoreDatabase(core::RecordFile& database);

// The league's standings as the co-ordinator's -IBBSOUT ranks them from
// TLM-IBBS.DAT and TLM-IBBS.GHS (current directory) as they stand: the
// top-ten and the all-time high it then keeps. Only reads: a missing file
// counts as empty and is not created.
struct Standings {
  TopTen top_ten;
  AllTimeHigh all_time_high;
};
Standings ReadStandings(platform::Files& files);

// Replaces the game's TOP-IBBS.DAT in `game_directory` with `records`.
// The new file is written whole under TOP-IBBS.TMP, made durable, and
// renamed into place after the old one is deleted, so the game never reads
// an empty or half-written top-ten. A run that stops between the delete and
// the rename leaves the new contents complete under the scratch name; the
// packet or send flag it came from is still there, so the next run writes
// it again. A TOP-IBBS.TMP left by a broken run is written over.
void ReplaceTopTenFile(platform::Files& files,
                       const std::string& game_directory,
                       std::string_view records);

}  // namespace exchange

#endif  // EXCHANGE_TOP_TEN_H_
