#include "exchange/sequence_counter.h"

#include <cstdint>

#include "core/failure.h"
#include "core/fields.h"
#include "exchange/file_names.h"
#include "exchange/packet_name.h"

namespace exchange {

void SequenceCounter::Reset() {
  if (!file_) file_.emplace(files_, kSequenceFile, kSequenceRecordLength);
  file_->Write(1, std::string(kSequenceRecordLength, '\0'));
  value_ = 0;
}

std::string SequenceCounter::Next() {
  if (!file_) {
    file_.emplace(files_, kSequenceFile, kSequenceRecordLength);
    // A missing or empty counter reads as NULs, that is 0.
    value_ = core::GetInt16(file_->Read(1), 0);
  }
  int value = value_;
  if (value < 1 || value == kLastSequence) value = 0;
  ++value;
  // The counter is a 16-bit field; a stored 32767 cannot advance.
  if (value > INT16_MAX) throw core::Failure("PACKET.CTL: sequence overflow");
  std::string record(kSequenceRecordLength, '\0');
  core::PutInt16(record, 0, static_cast<int16_t>(value));
  file_->Write(1, record);
  value_ = value;
  // A stored value above 999 still advances; it just has more digits.
  return SequenceText(value);
}

}  // namespace exchange
