/*
 * These tests fix how SequenceCounter turns the 16-bit number stored in PACKET.CTL into the next
 * three-digit text, and what it leaves in the file. One test makes a single call for each of
 * several stored contents; the other makes several calls on one counter and also counts the
 * platform's operations. In both, the returned text and the stored bytes must agree on the same
 * number.
 */
#include "exchange/sequence_counter.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support/test_platform.h"
#include "test_support/test_records.h"

namespace exchange {
namespace {

class SequenceCounterTest : public ::testing::Test {
 protected:
  test_support::TestPlatform host;
  test_support::MemoryFiles& files = host.files;
};

TEST_F(SequenceCounterTest, FirstNumber) {
  struct Row {
    const char* name;
    std::string stored;  // "-": no file
    const char* expected;
    int16_t written;
  };
  // A stored n from 1 to 998 gives n + 1, so 99 gives "100"; zero, a negative number, 999 and no
  // number at all give "001". A lone byte 7 is the low byte of the number 7.
  const Row rows[] = {
      {"missing", "-", "001", 1},
      {"empty", "", "001", 1},
      {"one byte, its high byte NUL", "\x07", "008", 8},
      {"zero", test_support::Int16Bytes(0), "001", 1},
      {"negative", test_support::Int16Bytes(-4), "001", 1},
      {"five", test_support::Int16Bytes(5), "006", 6},
      {"ninety-nine", test_support::Int16Bytes(99), "100", 100},
      {"wraps after 999", test_support::Int16Bytes(999), "001", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new platform per row keeps the file written by one row from being read by the next.
    test_support::TestPlatform fresh;
    if (row.stored != "-") fresh.files.Put("PACKET.CTL", row.stored);
    EXPECT_EQ(SequenceCounter(fresh.files).Next(), row.expected);
    EXPECT_EQ(fresh.files.Get("PACKET.CTL"),
              test_support::Int16Bytes(row.written));
  }
}

TEST_F(SequenceCounterTest, KeepsTheCounterOpenAcrossNumbers) {
  files.Put("PACKET.CTL", test_support::Int16Bytes(998));
  SequenceCounter counter(files);
  EXPECT_EQ(counter.Next(), "999");
  // Taken after the first number, so the cost of opening and reading the file stays out of the
  // count below.
  const long after_first = host.seam.operations();
  // Every later number is one write, and the file always holds the last.
  for (const char* expected : {"001", "002"}) {
    EXPECT_EQ(counter.Next(), expected);
    EXPECT_EQ(
        files.Get("PACKET.CTL"),
        test_support::Int16Bytes(static_cast<int16_t>(std::stoi(expected))));
  }
  EXPECT_EQ(host.seam.operations(), after_first + 2);
}

}  // namespace
}  // namespace exchange
