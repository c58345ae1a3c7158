#ifndef EXCHANGE_BBS_INDEX_H_
#define EXCHANGE_BBS_INDEX_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/record_file.h"
#include "platform/files.h"

namespace exchange {

// TLM-IBBS.IDX (current directory), the BBS index, for every caller: the
// co-ordinator's own slot and the slots of the senders it files. Held in
// memory for its lifetime, so filing many packets reads the index once:
// the first record of a name wins, and a new name goes behind the last
// whole record (over a stray partial one).
class BbsIndex {
 public:
  explicit BbsIndex(platform::Files& files) : files_(files) {}

  // The slot of the BBS: its name upper-cased, cut to 25 characters and
  // trimmed right, compared exactly with each stored name trimmed right. A
  // new name is written as the next record. Opens (creating) the index on
  // first use.
  uint64_t Lookup(std::string_view bbs_name);

 private:
  platform::Files& files_;
  std::unique_ptr<core::RecordFile> file_;
  std::unordered_map<std::string, uint64_t> slots_;
  uint64_t records_ = 0;
};

// TLM-IBBS.PKS (current directory) held in memory for one run: one status
// record per Node ID, in order of first arrival.
class StatusTable {
 public:
  explicit StatusTable(platform::Files& files) : files_(files) {}

  // Writes the status record over the first record of the same node_id
  // (all six bytes compared), or behind the last whole record. Opens
  // (creating) the table on first use.
  void Store(std::string_view status_record);

 private:
  platform::Files& files_;
  std::unique_ptr<core::RecordFile> file_;
  std::unordered_map<std::string, uint64_t> records_by_id_;
  uint64_t records_ = 0;
};

}  // namespace exchange

#endif  // EXCHANGE_BBS_INDEX_H_
