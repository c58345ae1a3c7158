#ifndef EXCHANGE_STATUS_TABLE_H_
#define EXCHANGE_STATUS_TABLE_H_

// A status record, 74 bytes: record 12 of every packet, and the records of
// the co-ordinator's status table TLM-IBBS.PKS.
//
//   offset width field         encoding
//        0     6 node_id       fixed field
//        6    35 bbs_name      the sender's 34-byte bbs_name and one blank
//       41     6 door_version  three signed 16-bit: major, minor, patch
//       47     6 ibbs_version  three signed 16-bit: the module's version
//       53    10 last_date     "mm-dd-yyyy"
//       63     8 last_time     "hh:mm:ss"
//       71     3 filler        blanks

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fields.h"
#include "core/keyed_record_file.h"
#include "platform/files.h"

namespace exchange {

inline constexpr size_t kStatusRecordLength = 74;

struct StatusRecord {
  // The layout above; each version is three 16-bit numbers in a row.
  static constexpr core::Field kNodeId{0, 6};
  static constexpr core::Field kBbsName{6, 35};
  static constexpr core::Field kDoorVersion{41, 6};
  static constexpr core::Field kIbbsVersion{47, 6};
  static constexpr core::Field kLastDate{53, 10};
  static constexpr core::Field kLastTime{63, 8};
  static constexpr core::Field kFiller{71, 3};

  std::string node_id;   // 6 bytes
  std::string bbs_name;  // 35 bytes
  std::array<int16_t, 3> door_version{};
  std::array<int16_t, 3> ibbs_version{};
  std::string last_date;  // 10 bytes
  std::string last_time;  // 8 bytes
  std::string filler;     // 3 bytes

  static StatusRecord FromBytes(std::string_view bytes);
  std::string ToBytes() const;
};

// TLM-IBBS.PKS (current directory) held in memory for one run: one status
// record per Node ID, in order of first arrival.
class StatusTable {
 public:
  explicit StatusTable(platform::Files& files);

  // Writes the status record over the first record of the same node_id
  // (all six bytes compared), or behind the last whole record. Opens
  // (creating) the table on first use.
  void Store(std::string_view status_record);

 private:
  core::KeyedRecordFile file_;
};

}  // namespace exchange

#endif  // EXCHANGE_STATUS_TABLE_H_
