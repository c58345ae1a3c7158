#ifndef EXCHANGE_DATA_FILES_H_
#define EXCHANGE_DATA_FILES_H_

// The InterBBS data files and their records. Every file is a record file;
// integers are little-endian, text fields blank-padded fixed fields.
//
// Score record, 74 bytes:
//   offset width field        encoding
//        0    10 game_data    the game's own bytes, copied unchanged
//       10    25 bbs_name     fixed field (the export version text in TOLM.IBT)
//       35    35 player_name  fixed field
//       70     4 score        signed 32-bit
//
// Status record, 74 bytes:
//        0     6 node_id       fixed field
//        6    35 bbs_name      the sender's 34-byte bbs_name and one blank
//       41     6 door_version  three signed 16-bit: major, minor, patch
//       47     6 ibbs_version  three signed 16-bit: 3, 0, 0
//       53    10 last_date     "mm-dd-yyyy"
//       63     8 last_time     "hh:mm:ss"
//       71     3 filler        blanks
//
// All-time high record, 64 bytes (TLM-IBBS.GHS, at offset 0):
//        0    25 bbs_name     fixed field
//       25    35 player_name  fixed field
//       60     4 score        signed 32-bit
//
// BBS index record, 25 bytes: a bbs_name, upper case; its record number is
// the BBS's slot. A slot k owns records (k-1)*10+1 to (k-1)*10+10 of the
// score database. Send flag record, 10 bytes: "TOLM.PLK" and two blanks.
// Sequence record, 2 bytes: the last packet sequence number, signed 16-bit.
// A packet is 12 score-sized records: ten scores, the blank record (node)
// or the all-time high (co-ordinator), and the sender's status record.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/fields.h"
#include "core/record_file.h"
#include "platform/files.h"

namespace exchange {

inline constexpr size_t kScoreRecordLength = 74;
inline constexpr size_t kStatusRecordLength = 74;
inline constexpr size_t kAllTimeHighLength = 64;
inline constexpr size_t kIndexRecordLength = 25;
inline constexpr size_t kSendFlagRecordLength = 10;
inline constexpr size_t kSequenceRecordLength = 2;
inline constexpr int kScoresPerSlot = 10;
// The most BBSes a league holds: records of the node list, the BBS index
// and the status table, and slots of the score database. Far above any
// league that ever ran, and small enough to read at once; a longer file is
// damaged (or was never one of ours) and ends the run instead of being
// read into memory.
inline constexpr uint64_t kMostBbses = 100000;
inline constexpr int kPacketRecords = 12;
inline constexpr int kTopTenRecords = 11;
// Record 12 of a packet: the sender's status record.
inline constexpr int kPacketStatusRecord = 12;
inline constexpr uint64_t kPacketLength = kPacketRecords * kScoreRecordLength;

inline constexpr char kExportFile[] = "TOLM.IBT";
inline constexpr char kSendFlagFile[] = "TOLM.PLK";
inline constexpr char kTopTenFile[] = "TOP-IBBS.DAT";
inline constexpr char kScratchFile[] = "TLM-IBBS.TMP";
inline constexpr char kScoreDatabase[] = "TLM-IBBS.DAT";
inline constexpr char kBbsIndexFile[] = "TLM-IBBS.IDX";
inline constexpr char kStatusTable[] = "TLM-IBBS.PKS";
inline constexpr char kAllTimeHighFile[] = "TLM-IBBS.GHS";
inline constexpr char kSequenceFile[] = "PACKET.CTL";
inline constexpr char kSendFlagRecord[] = "TOLM.PLK  ";

struct ScoreRecord {
  // The layout above.
  static constexpr core::Field kGameData{0, 10};
  static constexpr core::Field kBbsName{10, 25};
  static constexpr core::Field kPlayerName{35, 35};
  static constexpr core::Field kScore{70, 4};

  std::string game_data;    // 10 bytes
  std::string bbs_name;     // 25 bytes
  std::string player_name;  // 35 bytes
  int32_t score = 0;

  static ScoreRecord FromBytes(std::string_view bytes);
  std::string ToBytes() const;
};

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

// The status record of a whole packet.
inline std::string_view PacketStatus(std::string_view packet) {
  return packet.substr((kPacketStatusRecord - 1) * kScoreRecordLength,
                       kStatusRecordLength);
}

// 74 blanks: record 11 of a node's packet.
std::string BlankRecord();

// A directory and a file name joined with a backslash.
std::string JoinPath(std::string_view directory, std::string_view name);

// PACKET.CTL (current directory), the sequence counter. Next() advances it
// and gives the new sequence number as three digits: 001 to 999, then 001
// again. The counter is opened and read for the first number only and
// stays open; each further number is one write. Only one run works in a
// module directory at a time, so nothing else changes it meanwhile.
class SequenceCounter {
 public:
  explicit SequenceCounter(platform::Files& files) : files_(files) {}
  std::string Next();
  // Writes 0 as the counter (creating the file), so the next number is 001.
  void Reset();

 private:
  platform::Files& files_;
  std::optional<core::RecordFile> file_;
  int value_ = 0;
};

}  // namespace exchange

#endif  // EXCHANGE_DATA_FILES_H_
