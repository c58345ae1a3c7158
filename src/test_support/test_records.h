#ifndef TEST_SUPPORT_TEST_RECORDS_H_
#define TEST_SUPPORT_TEST_RECORDS_H_

// Records of the InterBBS data files as tests and fuzz targets build and
// read them: always through the records' owners (score_record.h,
// status_table.h, top_ten.h), so a layout is written down in one place only.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/fields.h"
#include "core/text.h"
#include "exchange/score_record.h"
#include "exchange/status_table.h"

namespace test_support {

// A 74-byte score record. In a game export the BBS name field holds the
// export version text instead.
inline std::string Score(const std::string& player, int32_t points,
                         const std::string& bbs = "Some BBS",
                         const std::string& game_data = "GAMEDATA01") {
  return exchange::ScoreRecord{game_data, bbs, player, points}.ToBytes();
}

// A 74-byte status record: game 1.2.3, module 3.0.0, made at the date and
// time given.
inline std::string Status(const std::string& node_id, const std::string& bbs,
                          const std::string& date = "03-05-2004",
                          const std::string& time = "14:05:09") {
  exchange::StatusRecord status;
  status.node_id = node_id;
  status.bbs_name = bbs;
  status.door_version = {1, 2, 3};
  status.ibbs_version = {3, 0, 0};
  status.last_date = date;
  status.last_time = time;
  return status.ToBytes();
}

// A signed 16-bit field's two bytes, as the sequence counter holds it.
inline std::string Int16Bytes(int16_t value) {
  std::string bytes(2, '\0');
  core::PutInt16(bytes, 0, value);
  return bytes;
}

// Score record n (from 1) of a file's bytes, read by the record owner.
inline exchange::ScoreRecord ScoreRecordAt(std::string_view bytes, int n) {
  return exchange::ScoreRecord::FromBytes(
      core::RecordIn(bytes, n, exchange::kScoreRecordLength));
}
inline int32_t ScoreAt(std::string_view bytes, int n) {
  return ScoreRecordAt(bytes, n).score;
}
inline std::string PlayerAt(std::string_view bytes, int n) {
  return core::TrimRight(ScoreRecordAt(bytes, n).player_name);
}
inline std::string BbsAt(std::string_view bytes, int n) {
  return core::TrimRight(ScoreRecordAt(bytes, n).bbs_name);
}

}  // namespace test_support

#endif  // TEST_SUPPORT_TEST_RECORDS_H_
