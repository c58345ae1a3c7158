#include "exchange/bbs_index.h"

#include "core/fields.h"
#include "core/text.h"
#include "exchange/data_files.h"

namespace exchange {

namespace {

// A stored name is compared trimmed right.
std::string IndexKey(std::string_view record) {
  return core::TrimRight(record);
}

// All six bytes of the Node ID.
std::string StatusKey(std::string_view record) {
  return std::string(
      StatusRecord::kNodeId.In(core::Padded(record, kStatusRecordLength)));
}

}  // namespace

BbsIndex::BbsIndex(platform::Files& files)
    : file_(files, kBbsIndexFile, kIndexRecordLength, kMostBbses, IndexKey) {}

uint64_t BbsIndex::Lookup(std::string_view bbs_name) {
  const std::string record =
      core::Fixed(core::Upper(bbs_name), kIndexRecordLength);
  const uint64_t slot = file_.Find(record);
  return slot != 0 ? slot : file_.Append(record);
}

StatusTable::StatusTable(platform::Files& files)
    : file_(files, kStatusTable, kStatusRecordLength, kMostBbses, StatusKey) {}

void StatusTable::Store(std::string_view status_record) {
  const uint64_t n = file_.Find(status_record);
  if (n != 0) {
    file_.Write(n, status_record);
  } else {
    file_.Append(status_record);
  }
}

}  // namespace exchange
