#ifndef CORE_KEYED_RECORD_FILE_H_
#define CORE_KEYED_RECORD_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/record_file.h"
#include "platform/files.h"

namespace core {

// A record file whose records are found by a key taken from their bytes,
// held in memory from its first use: the file is opened (created if
// missing) and read once, in pieces, and the first record of a key wins.
// A file of more than `most_records` whole records is a failure and is
// never read. For a file one run looks up many times, such as the BBS
// index and the status table of a co-ordinator filing many packets.
class KeyedRecordFile {
 public:
  // The key under which a whole record is found.
  using KeyOf = std::string (*)(std::string_view record);

  KeyedRecordFile(platform::Files& files, std::string path,
                  size_t record_length, uint64_t most_records, KeyOf key_of)
      : files_(files),
        path_(std::move(path)),
        record_length_(record_length),
        most_records_(most_records),
        key_of_(key_of) {}

  // The number (from 1) of the first record with the key of `record`; 0
  // when there is none.
  uint64_t Find(std::string_view record);
  // Writes the record behind the last whole record (over a stray partial
  // one, as an append at the whole-record count does) and gives its number.
  uint64_t Append(std::string_view record);
  // Writes the record as record n, which keeps its key.
  void Write(uint64_t n, std::string_view record);

 private:
  RecordFile& file();

  platform::Files& files_;
  std::string path_;
  size_t record_length_;
  uint64_t most_records_;
  KeyOf key_of_;
  std::unique_ptr<RecordFile> file_;
  std::unordered_map<std::string, uint64_t> numbers_;
  uint64_t records_ = 0;
};

}  // namespace core

#endif  // CORE_KEYED_RECORD_FILE_H_
