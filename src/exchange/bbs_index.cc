#include "exchange/bbs_index.h"

#include "core/fields.h"
#include "core/text.h"
#include "exchange/data_files.h"

namespace exchange {

namespace {

constexpr core::Field kNodeId = StatusRecord::kNodeId;

}  // namespace

uint64_t BbsIndex::Lookup(std::string_view bbs_name) {
  if (!file_) {
    file_ = std::make_unique<core::RecordFile>(files_, kBbsIndexFile,
                                               kIndexRecordLength);
    records_ = file_->WholeRecordsAtMost(kMostBbses);
    file_->ReadInPieces(records_, [&](uint64_t first, std::string_view bytes) {
      for (uint64_t n = 0; n * kIndexRecordLength < bytes.size(); ++n) {
        std::string name =
            core::TrimRight(core::RecordIn(bytes, n + 1, kIndexRecordLength));
        slots_.emplace(std::move(name),
                       first + n);  // the first record of a name wins
      }
    });
  }
  std::string key =
      core::TrimRight(core::Upper(bbs_name).substr(0, kIndexRecordLength));
  auto found = slots_.find(key);
  if (found != slots_.end()) return found->second;
  // A stray partial record at the end is written over, as an append at the
  // whole-record count would do.
  uint64_t slot = ++records_;
  file_->Write(slot, core::Fixed(key, kIndexRecordLength));
  slots_.emplace(std::move(key), slot);
  return slot;
}

void StatusTable::Store(std::string_view status_record) {
  if (!file_) {
    file_ = std::make_unique<core::RecordFile>(files_, kStatusTable,
                                               kStatusRecordLength);
    records_ = file_->WholeRecordsAtMost(kMostBbses);
    file_->ReadInPieces(records_, [&](uint64_t first, std::string_view bytes) {
      for (uint64_t n = 0; n * kStatusRecordLength < bytes.size(); ++n) {
        records_by_id_.emplace(
            std::string(kNodeId.In(
                bytes.substr(n * kStatusRecordLength, kStatusRecordLength))),
            first + n);
      }
    });
  }
  std::string node_id(status_record.substr(kNodeId.offset, kNodeId.width));
  node_id.resize(kNodeId.width, '\0');
  auto found = records_by_id_.find(node_id);
  if (found != records_by_id_.end()) {
    file_->Write(found->second, status_record);
    return;
  }
  uint64_t n = ++records_;
  file_->Write(n, status_record);
  records_by_id_.emplace(std::move(node_id), n);
}

}  // namespace exchange
