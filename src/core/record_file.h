#ifndef CORE_RECORD_FILE_H_
#define CORE_RECORD_FILE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace core {

// A file smaller than this counts as absent (the empty-file test).
inline constexpr uint64_t kPresentLength = 2;
// Records read in one operation by RecordFile::ReadInPieces.
inline constexpr uint64_t kRecordsPerPiece = 4096;
// Bytes of a text file read in one operation by TextFile.
inline constexpr size_t kTextPieceBytes = 64 * 1024;
// The longest line TextFile hands out.
inline constexpr size_t kLongestTextLine = 64 * 1024;

// A file of fixed-length records numbered from 1. Opening creates a missing
// file, empty. Bytes read beyond the end come back as NUL and are no
// failure. Closing (or destruction) never fails.
class RecordFile {
 public:
  RecordFile(platform::Files& files, const std::string& path,
             size_t record_length = 128);
  // Opens an existing file for reading only; a missing file is a failure.
  static RecordFile OpenExisting(platform::Files& files,
                                 const std::string& path, size_t record_length);

  uint64_t Length();
  // Length divided by the record length, rounded down: the whole records.
  uint64_t WholeRecords();
  // The whole records of a file that holds at most `most`; a longer file
  // (a damaged one, or one made by something else) is a failure and is
  // never read.
  uint64_t WholeRecordsAtMost(uint64_t most);
  // Records 1 to `count`, read in pieces of at most kRecordsPerPiece
  // records, one operation each, so memory does not grow with the file:
  // `visit` gets the number of each piece's first record and its bytes.
  void ReadInPieces(uint64_t count,
                    const std::function<void(uint64_t first,
                                             std::string_view records)>& visit);
  // Whether the file passes the empty-file test (at least 2 bytes).
  bool Present() { return Length() >= kPresentLength; }
  // Whole seconds since the file was last written (a query, not an
  // operation).
  uint64_t SecondsSinceWritten() { return file().SecondsSinceWritten(); }
  // `size` bytes (at most the record length) of record n, NUL-padded.
  std::string Read(uint64_t n, size_t size);
  std::string Read(uint64_t n) { return Read(n, record_length_); }
  // Records n to n + count - 1 in one operation, as consecutive bytes; only
  // the bytes the file holds (no NUL padding past its end).
  std::string ReadRecords(uint64_t n, uint64_t count);
  // Writes the bytes (at most the record length) at record n.
  void Write(uint64_t n, std::string_view bytes);
  // Writes records n, n+1, ... from consecutive bytes in one operation.
  void WriteRecords(uint64_t n, std::string_view bytes);
  void Sync();
  void Close() { file_.reset(); }
  bool open() const { return file_ != nullptr; }

  size_t record_length() const { return record_length_; }
  const std::string& path() const { return path_; }

 private:
  RecordFile(std::unique_ptr<platform::File> file, const std::string& path,
             size_t record_length);
  platform::File& file();

  std::unique_ptr<platform::File> file_;
  size_t record_length_;
  std::string path_;
};

// Whether the file passes the empty-file test. Opening creates a missing
// file, so one that does not pass is deleted again.
bool PresentOrRemoved(platform::Files& files, const std::string& path);

// Opens a file that must start empty. Opening does not empty a file, so
// one that holds bytes (left by a broken run, or an older file of the
// name) is deleted and created anew.
RecordFile OpenEmpty(platform::Files& files, const std::string& path,
                     size_t record_length = 128);

// A file addressed by byte positions from 1. Opening creates a missing file.
class ByteFile {
 public:
  ByteFile(platform::Files& files, const std::string& path);
  uint64_t Length();
  // Writes the text from position p (from 1) on, growing the file.
  void WriteAt(uint64_t position, std::string_view text);
  void Close() { file_.reset(); }

 private:
  std::unique_ptr<platform::File> file_;
};

// A text file opened for reading only; lines end with CR LF. A missing file
// is a failure.
// A text file read line by line, kTextPieceBytes at a time, so memory does
// not grow with the file: a file of any length is read to its end.
class TextFile {
 public:
  TextFile(platform::Files& files, const std::string& path);
  // The bytes up to the next CR or LF (or the end of the file); the CR and
  // an LF right after it, or a lone LF, are consumed. A line keeps its
  // first kLongestTextLine bytes; the rest of it is skipped. Reading at the
  // end is a failure.
  std::string ReadLine();
  bool AtEnd() const { return next_ >= piece_.size() && read_ >= length_; }
  // Whether the line ReadLine gave last was longer than it, and how many
  // lines it has given.
  bool line_cut() const { return line_cut_; }
  uint64_t lines_read() const { return lines_read_; }

 private:
  // Reads the next piece when the current one is used up; false at the end.
  bool Refill();

  std::unique_ptr<platform::File> file_;
  uint64_t length_ = 0;
  uint64_t read_ = 0;
  std::string piece_;
  size_t next_ = 0;
  bool line_cut_ = false;
  uint64_t lines_read_ = 0;
};

// Deletes every file matching the name; its last part may hold * and ?.
// No match is a failure.
void DeleteFiles(platform::Files& files, const std::string& pattern);

// Whether a DOS wildcard pattern (* and ?, any letter case) matches a name.
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace core

#endif  // CORE_RECORD_FILE_H_
