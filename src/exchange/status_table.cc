/*
 * Converts status records between their 74 bytes and StatusRecord, and keeps the table that holds
 * one of them per Node ID. FromBytes and ToBytes share the field offsets of the header, so a
 * change of layout reaches both. Store works on the raw bytes: the keyed file finds a record's
 * place through StatusKey, without building a StatusRecord.
 */
#include "exchange/status_table.h"

#include "core/fields.h"
#include "exchange/file_names.h"

namespace exchange {

namespace {

// All six bytes of the Node ID.
std::string StatusKey(std::string_view record) {
  // Returned as a string of its own, because the padded record is a temporary that ends with this
  // statement.
  return std::string(
      StatusRecord::kNodeId.In(core::Padded(record, kStatusRecordLength)));
}

}  // namespace

StatusRecord StatusRecord::FromBytes(std::string_view bytes) {
  // Padding a short or empty input to 74 bytes lets each fixed offset below be read.
  const std::string record = core::Padded(bytes, kStatusRecordLength);
  StatusRecord status;
  status.node_id = core::GetField(record, kNodeId);
  status.bbs_name = core::GetField(record, kBbsName);
  for (size_t i = 0; i < 3; ++i) {
    // Two bytes per number: door_version lies at 41, 43 and 45, ibbs_version at 47, 49 and 51.
    status.door_version[i] =
        core::GetInt16(record, kDoorVersion.offset + 2 * i);
    status.ibbs_version[i] =
        core::GetInt16(record, kIbbsVersion.offset + 2 * i);
  }
  status.last_date = core::GetField(record, kLastDate);
  status.last_time = core::GetField(record, kLastTime);
  status.filler = core::GetField(record, kFiller);
  return status;
}

std::string StatusRecord::ToBytes() const {
  std::string record(kStatusRecordLength, ' ');
  core::SetField(record, kNodeId, node_id);
  core::SetField(record, kBbsName, bbs_name);
  for (size_t i = 0; i < 3; ++i) {
    core::PutInt16(record, kDoorVersion.offset + 2 * i, door_version[i]);
    core::PutInt16(record, kIbbsVersion.offset + 2 * i, ibbs_version[i]);
  }
  core::SetField(record, kLastDate, last_date);
  core::SetField(record, kLastTime, last_time);
  core::SetField(record, kFiller, filler);
  return record;
}

StatusTable::StatusTable(platform::Files& files)
    : file_(files, kStatusTable, kStatusRecordLength, kMostBbses, StatusKey) {}

void StatusTable::Store(std::string_view status_record) {
  // Record numbers start at 1, so 0 means that no record has this Node ID.
  const uint64_t n = file_.Find(status_record);
  if (n != 0) {
    // Overwriting in place keeps the table in order of first arrival.
    file_.Write(n, status_record);
  } else {
    file_.Append(status_record);
  }
}

}  // namespace exchange
