#ifndef EXCHANGE_HISTORY_FILE_H_
#define EXCHANGE_HISTORY_FILE_H_

// The league's history on the co-ordinator, in the module's directory:
// the nights of the season (TLM-HIST.DAT) and the champions of the seasons
// before (TLM-CHMP.DAT). tlm-kit writes both (each whole under a name
// aside, then renamed over the old file); TLM-SCORES reads them; the
// module itself never opens them. Every record is 74 bytes, numbered from
// 1; numbers are little-endian.
//
// TLM-HIST.DAT: the nights oldest first, one for each cycle that changed
// the standings (a cycle that changed nothing replaces the last night);
// at most kMostNights, the oldest going first. A night is its head record,
// then `places` score records (score_record.h: the top-ten, best first),
// then the all-time high as one more score record when `high` is 1, then
// `bbses` BBS records, best score first:
//
//   head   offset width field     encoding
//               0     8 tag       "TLMNIGHT"
//               8     8 time      seconds since 1970-01-01 UTC, signed
//              16     4 places    0 to 10, signed 32-bit
//              20     4 high      0 or 1, signed 32-bit
//              24     4 bbses     signed 32-bit
//              28    46 (zero)
//
//   BBS    offset width field     encoding
//               0     8 contact   its last packet: seconds since 1970 UTC,
//                                 signed; 0 when it never sent one
//               8     2 (zero)
//              10    25 bbs_name  fixed field
//              35    35 player    fixed field: the player of its best score
//              70     4 best      signed 32-bit
//
// A night is whole or missing: a stop while the kit writes leaves the file
// as it was. A head that is not one ends the reading: what follows it is
// not read.
//
// TLM-CHMP.DAT: one record per season that ended, oldest first:
//
//   champion offset width field   encoding
//                 0     2 season  signed 16-bit, 1 for the first
//                 2     8 ended   seconds since 1970 UTC, signed
//                10    25 bbs_name fixed field (blank: no scores that season)
//                35    35 player  fixed field
//                70     4 score   signed 32-bit

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fields.h"
#include "core/record_file.h"
#include "exchange/score_record.h"
#include "platform/files.h"

namespace exchange {

inline constexpr size_t kHistoryRecordLength = kScoreRecordLength;
// The most nights a season's file holds; the reader reads no more.
inline constexpr uint64_t kMostNights = 5000;

struct NightHead {
  static constexpr core::Field kTag{0, 8};
  static constexpr core::Field kTime{8, 8};
  static constexpr core::Field kPlaces{16, 4};
  static constexpr core::Field kHigh{20, 4};
  static constexpr core::Field kBbses{24, 4};
  static constexpr std::string_view kTagText = "TLMNIGHT";

  int64_t time = 0;
  int places = 0;
  bool high = false;
  uint64_t bbses = 0;

  // Nothing when the record is no head (its tag, or counts out of range).
  static std::optional<NightHead> FromBytes(std::string_view bytes);
  std::string ToBytes() const;
  // The records of the night, its head included.
  uint64_t Records() const { return 1 + places + (high ? 1 : 0) + bbses; }
};

struct BbsBest {
  static constexpr core::Field kContact{0, 8};
  static constexpr core::Field kBbsName{10, 25};
  static constexpr core::Field kPlayerName{35, 35};
  static constexpr core::Field kBest{70, 4};

  int64_t contact = 0;
  std::string bbs_name;
  std::string player_name;
  int32_t best = 0;

  static BbsBest FromBytes(std::string_view bytes);
  std::string ToBytes() const;
};

struct Champion {
  static constexpr core::Field kSeason{0, 2};
  static constexpr core::Field kEnded{2, 8};
  static constexpr core::Field kBbsName{10, 25};
  static constexpr core::Field kPlayerName{35, 35};
  static constexpr core::Field kScore{70, 4};

  int season = 0;
  int64_t ended = 0;
  std::string bbs_name;
  std::string player_name;
  int32_t score = 0;

  static Champion FromBytes(std::string_view bytes);
  std::string ToBytes() const;
};

// One night whole.
struct Night {
  int64_t time = 0;
  std::vector<ScoreRecord> top_ten;
  std::optional<ScoreRecord> high;
  std::vector<BbsBest> bbses;

  NightHead Head() const;
  std::string ToBytes() const;
};

// Where a night starts in the file (the record number of its head).
struct NightAt {
  NightHead head;
  uint64_t record = 0;
};

// The heads of the file's nights, oldest first, read one record a night;
// a record that is no head, or a night cut short, ends the list.
std::vector<NightAt> ListNights(core::RecordFile& file);

// The night at `at`, with its BBS records when `with_bbses`.
Night ReadNight(core::RecordFile& file, const NightAt& at, bool with_bbses);

// Each BBS record of the night at `at` in turn, read a piece at a time.
void ForEachBbs(core::RecordFile& file, const NightAt& at,
                const std::function<void(const BbsBest&)>& visit);

// 64-bit numbers of the history's records.
int64_t GetInt64(std::string_view record, core::Field field);
void PutInt64(std::string& record, core::Field field, int64_t value);

}  // namespace exchange

#endif  // EXCHANGE_HISTORY_FILE_H_
