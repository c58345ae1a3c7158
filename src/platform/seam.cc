/*
 * Counts and optionally records each operation, and can stop the program at a chosen one by
 * throwing.
 */
#include "platform/seam.h"

#include "platform/failure.h"

namespace platform {

void Seam::Step(std::string_view verb, std::string_view name) {
  // With crash_after_ at 2, two steps pass and the third throws uncounted, as does every later
  // one. With fail_at_ at 2, the second is counted and traced before it throws, and the third
  // passes.
  if (crash_after_ > 0 && count_ == crash_after_) throw Crash{};
  ++count_;
  if (keep_trace_) {
    std::string line(verb);
    line += ' ';
    line += name;
    trace_.push_back(std::move(line));
  }
  if (count_ == fail_at_) {
    throw Failure("injected failure of operation " + std::to_string(count_) +
                  ": " + std::string(verb) + " " + std::string(name));
  }
}

}  // namespace platform
