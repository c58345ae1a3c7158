/*
 * Gives access to files by record number, by byte position and by text line, and deletes files by
 * name or wildcard. Record numbers and byte positions count from 1 and become zero-based offsets
 * just before the platform call. RecordFile reaches its handle through file(), which throws once
 * the file is closed. TextFile holds one piece at a time: ReadLine consumes it and Refill replaces
 * it when it is used up.
 */
#include "core/record_file.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/failure.h"
#include "core/fields.h"
#include "core/text.h"

namespace core {

RecordFile::RecordFile(platform::Files& files, const std::string& path,
                       size_t record_length)
    : file_(files.Open(path)), record_length_(record_length), path_(path) {}

RecordFile::RecordFile(std::unique_ptr<platform::File> file,
                       const std::string& path, size_t record_length)
    : file_(std::move(file)), record_length_(record_length), path_(path) {}

RecordFile RecordFile::OpenExisting(platform::Files& files,
                                    const std::string& path,
                                    size_t record_length) {
  return RecordFile(files.OpenExisting(path), path, record_length);
}

platform::File& RecordFile::file() {
  if (!file_) throw Failure("record file " + path_ + " is closed");
  return *file_;
}

uint64_t RecordFile::Length() { return file().Length(); }

uint64_t RecordFile::WholeRecords() { return Length() / record_length_; }

// A partial record at the end does not count against the limit: 150 bytes of 74-byte records pass
// with a limit of 2.
uint64_t RecordFile::WholeRecordsAtMost(uint64_t most) {
  const uint64_t length = Length();
  const uint64_t records = length / record_length_;
  if (records > most) {
    throw Failure(path_ + ": " + std::to_string(length) +
                  " bytes, more than the " + std::to_string(most) +
                  " records of " + std::to_string(record_length_) +
                  " bytes it can hold");
  }
  return records;
}

void RecordFile::ReadInPieces(
    uint64_t count,
    const std::function<void(uint64_t first, std::string_view records)>&
        visit) {
  // With a count of 4097 this visits records 1 to 4096, then record 4097 alone; a count of 0
  // visits nothing.
  for (uint64_t first = 1; first <= count; first += kRecordsPerPiece) {
    const uint64_t records = std::min(kRecordsPerPiece, count - first + 1);
    // The view points into a temporary string that lives only until the visitor returns, so the
    // visitor must copy what it wants to keep.
    visit(first, ReadRecords(first, records));
  }
}

std::string RecordFile::Read(uint64_t n, size_t size) {
  // The number is unsigned, so 0 would wrap to a huge offset in n - 1.
  if (n < 1) throw Failure("read " + path_ + ": record number below 1");
  if (size > record_length_) size = record_length_;
  // A record past the end of the file reads as NUL bytes.
  return Padded(file().ReadAt((n - 1) * record_length_, size), size);
}

std::string RecordFile::ReadRecords(uint64_t n, uint64_t count) {
  if (n < 1) throw Failure("read " + path_ + ": record number below 1");
  return file().ReadAt((n - 1) * record_length_,
                       static_cast<size_t>(count * record_length_));
}

void RecordFile::Write(uint64_t n, std::string_view bytes) {
  if (n < 1) throw Failure("write " + path_ + ": record number below 1");
  if (bytes.size() > record_length_) {
    throw Failure("write " + path_ + ": longer than its record");
  }
  // Only the given bytes are passed on, without padding to the record length. Record 3 of a file
  // with 4-byte records starts at offset 8.
  file().WriteAt((n - 1) * record_length_, bytes);
}

void RecordFile::WriteRecords(uint64_t n, std::string_view bytes) {
  if (n < 1) throw Failure("write " + path_ + ": record number below 1");
  file().WriteAt((n - 1) * record_length_, bytes);
}

void RecordFile::Sync() { file().Sync(); }

bool PresentOrRemoved(platform::Files& files, const std::string& path) {
  RecordFile file(files, path);
  if (file.Present()) return true;
  // The handle is released before the removal, because some hosts refuse to delete an open file.
  file.Close();
  files.Remove(path);
  return false;
}

RecordFile OpenEmpty(platform::Files& files, const std::string& path,
                     size_t record_length) {
  RecordFile file(files, path, record_length);
  // A single byte is enough to have the file replaced here, unlike the two-byte test in Present.
  if (file.Length() == 0) return file;
  file.Close();
  files.Remove(path);
  return RecordFile(files, path, record_length);
}

ByteFile::ByteFile(platform::Files& files, const std::string& path)
    : file_(files.Open(path)) {}

uint64_t ByteFile::Length() { return file_->Length(); }

void ByteFile::WriteAt(uint64_t position, std::string_view text) {
  if (position < 1) throw Failure("write: byte position below 1");
  file_->WriteAt(position - 1, text);
}

// The length is taken once, at opening, and bounds all later reads. Its initializer uses file_, so
// file_ must stay declared before length_.
TextFile::TextFile(platform::Files& files, const std::string& path)
    : file_(files.OpenExisting(path)), length_(file_->Length()) {
  Refill();
}

bool TextFile::Refill() {
  // Unread bytes are never replaced. After a true result next_ is a valid index into piece_.
  if (next_ < piece_.size()) return true;
  if (read_ >= length_) return false;
  size_t count =
      static_cast<size_t>(std::min<uint64_t>(length_ - read_, kTextPieceBytes));
  piece_ = file_->ReadAt(read_, count);
  next_ = 0;
  // A file that became shorter while it was read ends here.
  read_ = piece_.empty() ? length_ : read_ + piece_.size();
  return !piece_.empty();
}

std::string TextFile::ReadLine() {
  if (AtEnd()) throw Failure("read line: end of file");
  // A file written on this host ends its lines with LF alone; that ends a
  // line as CR LF does.
  std::string line;
  line_cut_ = false;
  ++lines_read_;
  // The loop runs once per piece the line touches. A last line without a line end stops when
  // Refill finds nothing more.
  while (Refill()) {
    size_t end = piece_.find_first_of("\r\n", next_);
    size_t stop = end == std::string::npos ? piece_.size() : end;
    // This cannot go below zero, as no more than the remaining room is ever appended. At zero the
    // loop still runs on to the line end, so the next call starts at a new line.
    const size_t room = kLongestTextLine - line.size();
    // Set only when bytes are really dropped; a line of exactly kLongestTextLine bytes is not cut.
    if (stop - next_ > room) line_cut_ = true;
    line.append(piece_, next_, std::min(stop - next_, room));
    if (end == std::string::npos) {
      next_ = piece_.size();
      continue;
    }
    next_ = end + 1;
    // CR LF counts once, also when the LF starts the next piece.
    if (piece_[end] == '\r' && Refill() && piece_[next_] == '\n') ++next_;
    break;
  }
  return line;
}

// Handles one pattern character per call and recurses on the rest. A dot is an ordinary character,
// so "*.*" needs a dot in the name. "TM?.*" fails on "TM12.1": the ? takes the 1, then the dot
// meets the 2.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  char p = pattern[0];
  if (p == '*') {
    // The bound includes the full length, so that * can also stand for nothing at the end of a
    // name.
    for (size_t skip = 0; skip <= name.size(); ++skip) {
      if (WildcardMatch(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  char a = Upper(std::string(1, p))[0];
  char b = Upper(std::string(1, name[0]))[0];
  if (p != '?' && a != b) return false;
  return WildcardMatch(pattern.substr(1), name.substr(1));
}

void DeleteFiles(platform::Files& files, const std::string& pattern) {
  size_t slash = pattern.find_last_of("\\/");
  // "D\tm*.*" splits into directory "D", prefix "D\" and last part "tm*.*". A slash in first place
  // is kept as the directory itself, since cutting it off would leave an empty name.
  std::string directory = slash == std::string::npos ? "."
                          : slash == 0               ? pattern.substr(0, 1)
                                                     : pattern.substr(0, slash);
  std::string prefix =
      slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  std::string last =
      slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  // Only the last part is searched for wildcards; without one there, the whole pattern goes to
  // Remove as a plain name.
  if (last.find_first_of("*?") == std::string::npos) {
    files.Remove(pattern);
    return;
  }
  int deleted = 0;
  for (const std::string& name : files.List(directory)) {
    if (!WildcardMatch(last, name)) continue;
    files.Remove(prefix + name);
    ++deleted;
  }
  if (deleted == 0) throw Failure("delete " + pattern + ": no file matches");
}

}  // namespace core
