/*
 * Checks how names become slots in the index file, looking at both the number given and the bytes
 * left on disk. Most lookups go through a new BbsIndex, so they depend on the file and not on
 * names kept in memory.
 */
#include "exchange/bbs_index.h"

#include <gtest/gtest.h>

#include <string_view>

#include "core/text.h"
#include "test_support/test_platform.h"

namespace exchange {
namespace {

class BbsIndexTest : public ::testing::Test {
 protected:
  test_support::TestPlatform host;
  test_support::MemoryFiles& files = host.files;
};

// A lookup of its own each time: the index as the file holds it.
uint64_t SlotLookup(platform::Files& files, std::string_view name) {
  return BbsIndex(files).Lookup(name);
}

TEST_F(BbsIndexTest, CreatesAMissingIndex) {
  EXPECT_EQ(SlotLookup(files, "My Bbs"), 1u);
  // 6 name bytes and 19 blanks make one 25-byte record.
  EXPECT_EQ(files.Get("TLM-IBBS.IDX"), "MY BBS" + std::string(19, ' '));
}

TEST_F(BbsIndexTest, MatchesUpperCaseButNotLeadingBlanks) {
  files.Put("TLM-IBBS.IDX",
            core::Fixed(" MY BBS", 25) + core::Fixed("MY BBS", 25));
  // Record 1 keeps its leading blank and so differs; the size of 50 shows nothing was appended.
  EXPECT_EQ(SlotLookup(files, "My Bbs"), 2u);
  EXPECT_EQ(files.Get("TLM-IBBS.IDX").size(), 50u);
}

TEST_F(BbsIndexTest, KeepsOneSlotForALongName) {
  const std::string long_name = "The Very Long Name Of A Bulletin Board";
  BbsIndex index(files);
  EXPECT_EQ(index.Lookup("Other"), 1u);
  EXPECT_EQ(index.Lookup(long_name), 2u);
  // The name is cut to 25 bytes before the search too, so the cut record is found again.
  EXPECT_EQ(index.Lookup(long_name), 2u);
  EXPECT_EQ(SlotLookup(files, long_name), 2u);  // read back from the file
  EXPECT_EQ(files.Get("TLM-IBBS.IDX").substr(25), "THE VERY LONG NAME OF A B");
}

TEST_F(BbsIndexTest, AppendsOverStrayBytes) {
  files.Put("TLM-IBBS.IDX",
            core::Fixed("ONE", 25) + core::Fixed("TWO", 25) + "0123456789");
  // The new record starts at byte 50, over the ten stray bytes.
  EXPECT_EQ(SlotLookup(files, "three"), 3u);
  EXPECT_EQ(files.Get("TLM-IBBS.IDX").substr(50), core::Fixed("THREE", 25));
}

}  // namespace
}  // namespace exchange
