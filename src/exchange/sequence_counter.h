#ifndef EXCHANGE_SEQUENCE_COUNTER_H_
#define EXCHANGE_SEQUENCE_COUNTER_H_

// PACKET.CTL's one record, 2 bytes: the last packet sequence number,
// signed 16-bit little-endian.

#include <optional>
#include <string>

#include "core/record_file.h"
#include "platform/files.h"

namespace exchange {

inline constexpr size_t kSequenceRecordLength = 2;
// The last sequence number before the counter starts again at 1.
inline constexpr int kLastSequence = 999;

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

#endif  // EXCHANGE_SEQUENCE_COUNTER_H_
