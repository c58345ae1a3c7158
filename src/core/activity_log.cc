/*
 * Appends to the log by keeping the count of bytes before the next write in write_position_. Open
 * sets it to the file's length and each write moves it on. Open must come before WriteStatus,
 * which uses the file and the clock stored there; the clock is not owned.
 */
#include "core/activity_log.h"

#include "core/clock_text.h"
#include "core/version.h"

namespace core {

void ActivityLog::Open(platform::Files& files, platform::Clock& clock,
                       const std::string& logs_directory) {
  clock_ = &clock;
  file_ = std::make_unique<ByteFile>(files, logs_directory + "\\TLM-IBBS.LOG");
  write_position_ = file_->Length();
  if (write_position_ < kPresentLength) {
    // A log of one stray byte keeps it; the header follows behind it.
    std::string header = std::string(" << TLM_IBBS v") + kVersion +
                         " Log Created on " + DateText(clock) + " at " +
                         TimeText(clock) + " >>\r\n\r\n";
    // WriteAt counts positions from 1, so a log of one byte gets its header at position 2.
    file_->WriteAt(write_position_ + 1, header);
    write_position_ += header.size();
  }
}

void ActivityLog::WriteStatus(std::string_view status_text) {
  std::string line;
  line.reserve(30 + status_text.size());
  line += '>';
  line += DateText(*clock_);
  line += ' ';
  line += TimeText(*clock_);
  line += " TS";
  line += kVersionDigits;
  line += ' ';
  line += status_text;
  line += "\r\n";
  file_->WriteAt(write_position_ + 1, line);
  write_position_ += line.size();
}

void ActivityLog::Close() { file_.reset(); }

}  // namespace core
