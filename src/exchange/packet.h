#ifndef EXCHANGE_PACKET_H_
#define EXCHANGE_PACKET_H_

// A packet, 888 bytes: 12 score-sized records. Records 1 to 10 are the
// sender's ten scores (score_record.h), record 11 is the blank record (a
// node's) or the all-time high (the co-ordinator's), record 12 the
// sender's status record (status_table.h). The name is packet_name.h's.

#include <cstdint>
#include <string_view>

#include "exchange/score_record.h"
#include "exchange/status_table.h"

namespace exchange {

inline constexpr int kPacketRecords = 12;
// Record 12 of a packet: the sender's status record.
inline constexpr int kPacketStatusRecord = 12;
inline constexpr uint64_t kPacketLength = kPacketRecords * kScoreRecordLength;

// The status record of a whole packet.
inline std::string_view PacketStatus(std::string_view packet) {
  return packet.substr((kPacketStatusRecord - 1) * kScoreRecordLength,
                       kStatusRecordLength);
}

}  // namespace exchange

#endif  // EXCHANGE_PACKET_H_
