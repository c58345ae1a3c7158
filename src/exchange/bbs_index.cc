#include "exchange/bbs_index.h"

#include "core/text.h"
#include "exchange/file_names.h"

namespace exchange {

namespace {

// A stored name is compared trimmed right.
std::string IndexKey(std::string_view record) {
  return core::TrimRight(record);
}

}  // namespace

std::string SlotKey(std::string_view bbs_name) {
  return core::TrimRight(core::Upper(bbs_name.substr(0, kIndexRecordLength)));
}

BbsIndex::BbsIndex(platform::Files& files)
    : file_(files, kBbsIndexFile, kIndexRecordLength, kMostBbses, IndexKey) {}

uint64_t BbsIndex::Lookup(std::string_view bbs_name) {
  const std::string record = core::Fixed(SlotKey(bbs_name), kIndexRecordLength);
  const uint64_t slot = file_.Find(record);
  return slot != 0 ? slot : file_.Append(record);
}

}  // namespace exchange
