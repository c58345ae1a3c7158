#ifndef EXCHANGE_BBS_INDEX_H_
#define EXCHANGE_BBS_INDEX_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "core/keyed_record_file.h"
#include "platform/files.h"

namespace exchange {

// A BBS index record, 25 bytes: a bbs_name, upper case, blank-padded; its
// record number is the BBS's slot in the score database.
inline constexpr size_t kIndexRecordLength = 25;

// The text a BBS name is known by in the index: upper-cased, cut to 25
// characters and trimmed right (leading blanks count). Two names with the
// same key share one slot.
std::string SlotKey(std::string_view bbs_name);

// TLM-IBBS.IDX (current directory), the BBS index, for every caller: the
// co-ordinator's own slot and the slots of the senders it files. Held in
// memory for its lifetime, so filing many packets reads the index once:
// the first record of a name wins, and a new name goes behind the last
// whole record (over a stray partial one).
class BbsIndex {
 public:
  explicit BbsIndex(platform::Files& files);

  // The slot of the BBS: its name upper-cased, cut to 25 characters and
  // trimmed right, compared exactly with each stored name trimmed right. A
  // new name is written as the next record. Opens (creating) the index on
  // first use.
  uint64_t Lookup(std::string_view bbs_name);

 private:
  core::KeyedRecordFile file_;
};

}  // namespace exchange

#endif  // EXCHANGE_BBS_INDEX_H_
