#ifndef CORE_ACTIVITY_LOG_H_
#define CORE_ACTIVITY_LOG_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/record_file.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace core {

// TLM-IBBS.LOG in the logs directory: a header when the log is new, then
// one status line per milestone of a run, each ended by CR LF. Only ever
// appended to; each line goes to disk in one write.
class ActivityLog {
 public:
  // Opens (creating) logs directory + "\TLM-IBBS.LOG" and writes the header
  // when the file holds fewer than 2 bytes. An empty directory text names
  // the root.
  void Open(platform::Files& files, platform::Clock& clock,
            const std::string& logs_directory);
  // ">" date " " time " TS300 " text CR LF at the write position.
  void WriteStatus(std::string_view status_text);
  void Close();
  bool open() const { return file_ != nullptr; }

 private:
  std::unique_ptr<ByteFile> file_;
  platform::Clock* clock_ = nullptr;
  uint64_t write_position_ = 0;
};

}  // namespace core

#endif  // CORE_ACTIVITY_LOG_H_
