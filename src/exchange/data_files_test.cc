/*
 * Checks the bytes of the exchange's small record files and the rules for counting and looking up
 * in them. The record tests write out the expected bytes by hand and compare them with what
 * ToBytes gives and FromBytes reads. The counter and index tests start from a prepared or missing
 * file in memory, take numbers or slots, and then look at both the answer and the bytes left in
 * the file.
 */
#include "exchange/data_files.h"

#include <gtest/gtest.h>

#include <string_view>

#include "core/text.h"
#include "exchange/bbs_index.h"
#include "test_support/test_platform.h"
#include "test_support/test_records.h"

namespace exchange {
namespace {

// The widths 10 + 25 + 35 + 4 must add up to the record length, 74. Reading back keeps the blank
// padding, so the strings are compared with slices of the padded bytes and not with the short
// names set above.
TEST(ScoreRecordTest, LayoutByteForByte) {
  ScoreRecord score;
  // The length 7 is needed because the second byte is NUL: built from the literal alone, the
  // string would end after one byte.
  score.game_data = std::string("\x01\x00GAME\xFF", 7);
  score.bbs_name = "Tolm BBS";
  score.player_name = "Ann";
  score.score = 0x01020304;
  const std::string expected =
      std::string("\x01\x00GAME\xFF", 7) + "   "  // game_data, padded to 10
      + "Tolm BBS" + std::string(17, ' ')         // bbs_name, 25
      + "Ann" + std::string(32, ' ')              // player_name, 35
      + "\x04\x03\x02\x01";                       // score, little-endian
  ASSERT_EQ(expected.size(), kScoreRecordLength);
  EXPECT_EQ(score.ToBytes(), expected);

  ScoreRecord back = ScoreRecord::FromBytes(expected);
  EXPECT_EQ(back.game_data, expected.substr(0, 10));
  EXPECT_EQ(back.bbs_name, expected.substr(10, 25));
  EXPECT_EQ(back.score, 0x01020304);
  // A record read past the end of a file is NULs: score 0.
  EXPECT_EQ(ScoreRecord::FromBytes(std::string(10, 'x')).score, 0);
}

// The fields take 6 + 35 + 6 + 6 + 10 + 8 bytes and 3 blanks of filler, 74 in all. The BBS name is
// 35 wide here but 25 in a score record.
TEST(StatusRecordTest, LayoutByteForByte) {
  StatusRecord status;
  status.node_id = "767844";
  status.bbs_name = "Tolm BBS";
  status.door_version = {1, 5, 0};
  status.ibbs_version = {3, 0, 0};
  status.last_date = "03-05-2004";
  status.last_time = "14:05:09";
  const std::string expected =
      std::string("767844")                            // node_id, 6
      + "Tolm BBS" + std::string(27, ' ')              // bbs_name, 35
      + Int16Bytes(1) + Int16Bytes(5) + Int16Bytes(0)  // door_version
      + Int16Bytes(3) + Int16Bytes(0) + Int16Bytes(0)  // ibbs_version
      + "03-05-2004"                                   // last_date
      + "14:05:09"                                     // last_time
      + "   ";                                         // filler
  ASSERT_EQ(expected.size(), kStatusRecordLength);
  EXPECT_EQ(status.ToBytes(), expected);
  StatusRecord back = StatusRecord::FromBytes(expected);
  EXPECT_EQ(back.door_version[1], 5);
  EXPECT_EQ(back.last_time, "14:05:09");
  EXPECT_EQ(back.ToBytes(), expected);
}

// Text read from no bytes comes back as NULs at full width, neither blanks nor an empty string.
TEST(AllTimeHighTest, LayoutAndMissingFile) {
  AllTimeHigh high{"Hub", "Bo", -2};
  const std::string expected = "Hub" + std::string(22, ' ') + "Bo" +
                               std::string(33, ' ') + "\xFE\xFF\xFF\xFF";
  EXPECT_EQ(high.ToBytes(), expected);
  AllTimeHigh missing = AllTimeHigh::FromBytes("");
  EXPECT_EQ(missing.score, 0);
  EXPECT_EQ(missing.bbs_name, std::string(25, '\0'));
}

class DataFilesTest : public ::testing::Test {
 protected:
  platform::TestPlatform host;
  // Bound to host.files, so host has to stay declared before it.
  platform::MemoryFiles& files = host.files;
};

// Each row gives the stored number, the text of the next one and the number then left in the file.
// A lone byte 07 counts as 7 and gives 008; zero, negative numbers and 999 all lead to 001.
TEST_F(DataFilesTest, SequenceCounterFirstNumber) {
  struct Row {
    const char* name;
    std::string stored;  // "-": no file
    const char* expected;
    int16_t written;
  };
  const Row rows[] = {
      {"missing", "-", "001", 1},
      {"empty", "", "001", 1},
      {"one byte, its high byte NUL", "\x07", "008", 8},
      {"zero", Int16Bytes(0), "001", 1},
      {"negative", Int16Bytes(-4), "001", 1},
      {"five", Int16Bytes(5), "006", 6},
      {"ninety-nine", Int16Bytes(99), "100", 100},
      {"wraps after 999", Int16Bytes(999), "001", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    platform::TestPlatform fresh;
    if (row.stored != "-") fresh.files.Put("PACKET.CTL", row.stored);
    EXPECT_EQ(SequenceCounter(fresh.files).Next(), row.expected);
    EXPECT_EQ(fresh.files.Get("PACKET.CTL"), Int16Bytes(row.written));
  }
}

TEST_F(DataFilesTest, SequenceCounterKeepsTheCounterOpenAcrossNumbers) {
  files.Put("PACKET.CTL", Int16Bytes(998));
  SequenceCounter counter(files);
  EXPECT_EQ(counter.Next(), "999");
  const long after_first = host.seam.operations();
  // Every later number is one write, and the file always holds the last.
  for (const char* expected : {"001", "002"}) {
    EXPECT_EQ(counter.Next(), expected);
    EXPECT_EQ(files.Get("PACKET.CTL"),
              Int16Bytes(static_cast<int16_t>(std::stoi(expected))));
  }
  // Two numbers for two operations: reopening or rereading the file for each would cost more.
  EXPECT_EQ(host.seam.operations(), after_first + 2);
}

// A lookup of its own each time: the index as the file holds it.
uint64_t SlotLookup(platform::Files& files, std::string_view name) {
  return BbsIndex(files).Lookup(name);
}

TEST_F(DataFilesTest, BbsIndexCreatesAMissingIndex) {
  EXPECT_EQ(SlotLookup(files, "My Bbs"), 1u);
  EXPECT_EQ(files.Get("TLM-IBBS.IDX"), "MY BBS" + std::string(19, ' '));
}

// Slot 1 differs only by its leading blank, so the match is slot 2. The size staying at 50 shows
// that nothing was appended.
TEST_F(DataFilesTest, BbsIndexMatchesUpperCaseButNotLeadingBlanks) {
  files.Put("TLM-IBBS.IDX",
            core::Fixed(" MY BBS", 25) + core::Fixed("MY BBS", 25));
  EXPECT_EQ(SlotLookup(files, "My Bbs"), 2u);
  EXPECT_EQ(files.Get("TLM-IBBS.IDX").size(), 50u);
}

// The name is cut to 25 bytes before it is compared. Compared whole, it would never equal its
// stored form, and each lookup would add another slot.
TEST_F(DataFilesTest, BbsIndexKeepsOneSlotForALongName) {
  const std::string long_name = "The Very Long Name Of A Bulletin Board";
  BbsIndex index(files);
  EXPECT_EQ(index.Lookup("Other"), 1u);
  EXPECT_EQ(index.Lookup(long_name), 2u);
  EXPECT_EQ(index.Lookup(long_name), 2u);
  EXPECT_EQ(SlotLookup(files, long_name), 2u);  // read back from the file
  EXPECT_EQ(files.Get("TLM-IBBS.IDX").substr(25), "THE VERY LONG NAME OF A B");
}

// Only whole records count: 60 bytes hold two, so the third starts at byte 50 and covers the 10
// stray bytes.
TEST_F(DataFilesTest, BbsIndexAppendsOverStrayBytes) {
  files.Put("TLM-IBBS.IDX",
            core::Fixed("ONE", 25) + core::Fixed("TWO", 25) + "0123456789");
  EXPECT_EQ(SlotLookup(files, "three"), 3u);
  EXPECT_EQ(files.Get("TLM-IBBS.IDX").substr(50), core::Fixed("THREE", 25));
}

}  // namespace
}  // namespace exchange
