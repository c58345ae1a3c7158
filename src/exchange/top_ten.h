#ifndef EXCHANGE_TOP_TEN_H_
#define EXCHANGE_TOP_TEN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace exchange {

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

  const TopTenEntry& at(int place) const { return entries_[place - 1]; }
  // The ten places as ten consecutive score records.
  std::string ToRecords() const;

 private:
  std::array<TopTenEntry, kPlaces> entries_{};
};

}  // namespace exchange

#endif  // EXCHANGE_TOP_TEN_H_
