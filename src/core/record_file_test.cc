#include "core/record_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "test_support/test_platform.h"

namespace core {
namespace {

class RecordFileTest : public ::testing::Test {
 protected:
  test_support::TestPlatform host;
  test_support::MemoryFiles& files = host.files;
};

TEST_F(RecordFileTest, ReadsPastTheEndAsNul) {
  files.Put("A.DAT", std::string(100, 'x'));
  RecordFile file(files, "A.DAT", 74);
  EXPECT_EQ(file.Read(2), std::string(26, 'x') + std::string(48, '\0'));
  EXPECT_EQ(file.Read(5), std::string(74, '\0'));
  EXPECT_EQ(file.Read(1, 10), std::string(10, 'x'));
  EXPECT_THROW(file.Read(0), Failure);
}

TEST_F(RecordFileTest, ReadsConsecutiveRecordsInOneOperation) {
  files.Put("A.DAT", "aaaabbbbccccdd");
  RecordFile file(files, "A.DAT", 4);
  long before = host.seam.operations();
  EXPECT_EQ(file.ReadRecords(2, 2), "bbbbcccc");
  EXPECT_EQ(host.seam.operations(), before + 1);
  // Only what the file holds: no NUL padding behind its end.
  EXPECT_EQ(file.ReadRecords(3, 5), "ccccdd");
  EXPECT_THROW(file.ReadRecords(0, 1), Failure);
}

TEST_F(RecordFileTest, ReadsInBoundedPiecesUpToACap) {
  // Two-byte records numbered by their own bytes, one more than a piece.
  std::string bytes;
  for (uint64_t n = 1; n <= kRecordsPerPiece + 1; ++n)
    bytes +=
        std::string{static_cast<char>(n % 251), static_cast<char>(n / 251)};
  files.Put("A.DAT", bytes + "x");  // and a stray byte
  RecordFile file(files, "A.DAT", 2);
  EXPECT_THROW(file.WholeRecordsAtMost(kRecordsPerPiece), Failure);
  const uint64_t count = file.WholeRecordsAtMost(kRecordsPerPiece + 1);
  std::vector<std::pair<uint64_t, size_t>> pieces;
  std::string read;
  file.ReadInPieces(count, [&](uint64_t first, std::string_view records) {
    pieces.emplace_back(first, records.size());
    read += records;
  });
  EXPECT_EQ(pieces, (std::vector<std::pair<uint64_t, size_t>>{
                        {1, 2 * kRecordsPerPiece}, {kRecordsPerPiece + 1, 2}}));
  EXPECT_EQ(read, bytes);
}

TEST_F(RecordFileTest, WritesAtRecordOffsetsAndGrows) {
  RecordFile file(files, "B.DAT", 4);
  file.Write(3, "ab");
  EXPECT_EQ(files.Get("B.DAT"), std::string(8, '\0') + "ab");
  EXPECT_THROW(file.Write(1, "abcde"), Failure);
  EXPECT_THROW(file.Write(0, "a"), Failure);
}

TEST_F(RecordFileTest, OpeningCreatesAnEmptyFileThatStays) {
  { RecordFile file(files, "NEW.DAT", 74); }
  EXPECT_TRUE(files.Has("new.dat"));
  EXPECT_EQ(files.Get("NEW.DAT"), "");
}

TEST_F(RecordFileTest, EmptyFileTestAndWholeRecords) {
  struct Row {
    size_t length;
    bool present;
    uint64_t whole;
  } rows[] = {{0, false, 0},
              {1, false, 0},
              {2, true, 0},
              {150, true, 2},
              {148, true, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    files.Put("F.DAT", std::string(row.length, 'z'));
    RecordFile file(files, "F.DAT", 74);
    EXPECT_EQ(file.Present(), row.present);
    EXPECT_EQ(file.WholeRecords(), row.whole);
  }
}

TEST_F(RecordFileTest, TextFileLines) {
  // CR LF, a lone CR and a lone LF (as written on this host) each end a line.
  files.Put("L.TXT", "one\r\ntwo\rthree\r\n\r\nfour\nfive\n\nlast");
  TextFile text(files, "L.TXT");
  for (const char* want :
       {"one", "two", "three", "", "four", "five", "", "last"}) {
    ASSERT_FALSE(text.AtEnd());
    EXPECT_EQ(text.ReadLine(), want);
  }
  EXPECT_TRUE(text.AtEnd());
  EXPECT_THROW(text.ReadLine(), Failure);
  EXPECT_THROW(TextFile(files, "MISSING.TXT"), Failure);
}

TEST_F(RecordFileTest, TextFileReadInPiecesAcrossTheirEdges) {
  // A line that spans two pieces, a CR LF split between two pieces, and a
  // line longer than any line handed out (kept to its first bytes).
  static_assert(kLongestTextLine == kTextPieceBytes);
  std::string spanning(kLongestTextLine - 1, 'a');  // from byte 2
  std::string before_cr(2 * kTextPieceBytes - 1 - (2 + spanning.size() + 1),
                        'b');  // its CR is a piece's last byte
  std::string huge(3 * kLongestTextLine, 'c');
  files.Put("P.TXT", "x\n" + spanning + "\n" + before_cr + "\r\nnext\n" + huge +
                         "\nend");
  TextFile text(files, "P.TXT");
  for (const std::string& want :
       {std::string("x"), spanning, before_cr, std::string("next"),
        huge.substr(0, kLongestTextLine), std::string("end")}) {
    ASSERT_FALSE(text.AtEnd());
    std::string line = text.ReadLine();
    EXPECT_EQ(line.size(), want.size());
    EXPECT_TRUE(line == want);
    // Only the huge line is said to be cut; a line that fits is not.
    EXPECT_EQ(text.line_cut(), text.lines_read() == 5);
  }
  EXPECT_TRUE(text.AtEnd());
  EXPECT_EQ(text.lines_read(), 6u);
}

TEST_F(RecordFileTest, WildcardDelete) {
  files.Put("D\\TM1.001", "x");
  files.Put("D\\TM2.002", "x");
  files.Put("D\\OTHER.001", "x");
  DeleteFiles(files, "D\\tm*.*");
  EXPECT_FALSE(files.Has("D\\TM1.001"));
  EXPECT_FALSE(files.Has("D\\TM2.002"));
  EXPECT_TRUE(files.Has("D\\OTHER.001"));
  EXPECT_THROW(DeleteFiles(files, "D\\TM*.*"), Failure);
  EXPECT_THROW(DeleteFiles(files, "D\\NONE.DAT"), Failure);
  EXPECT_TRUE(WildcardMatch("TM??????.0?1", "tm123456.001"));
  EXPECT_FALSE(WildcardMatch("TM?.*", "TM12.1"));
}

}  // namespace
}  // namespace core
