/*
 * Keeps a map from key to record number beside a record file, filled on first use and extended by
 * appends, so later lookups need no further reads.
 */
#include "core/keyed_record_file.h"

#include "core/fields.h"

namespace core {

RecordFile& KeyedRecordFile::file() {
  if (file_) return *file_;
  file_ = std::make_unique<RecordFile>(files_, path_, record_length_);
  records_ = file_->WholeRecordsAtMost(most_records_);
  file_->ReadInPieces(records_, [&](uint64_t first, std::string_view bytes) {
    for (uint64_t n = 0; n * record_length_ < bytes.size(); ++n) {
      // emplace leaves an existing entry alone, which is how the first record of a key wins.
      numbers_.emplace(key_of_(RecordIn(bytes, n + 1, record_length_)),
                       first + n);
    }
  });
  return *file_;
}

uint64_t KeyedRecordFile::Find(std::string_view record) {
  file();
  const auto found = numbers_.find(key_of_(record));
  return found == numbers_.end() ? 0 : found->second;
}

uint64_t KeyedRecordFile::Append(std::string_view record) {
  RecordFile& records = file();
  const uint64_t n = ++records_;
  records.Write(n, record);
  // A key already present keeps its earlier number, so Find does not give n for such a record.
  numbers_.emplace(key_of_(record), n);
  return n;
}

void KeyedRecordFile::Write(uint64_t n, std::string_view record) {
  // The map is not touched: a record written with another key would still be found under the old
  // one.
  file().Write(n, record);
}

}  // namespace core
