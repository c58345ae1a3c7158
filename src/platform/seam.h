#ifndef PLATFORM_SEAM_H_
#define PLATFORM_SEAM_H_

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Thrown by the seam to stop a run abruptly, as if the process had been
// killed after an operation: no error exit, no clean-up. Only tests ask
// for it; nothing in the programs catches it.
struct Crash {};

// Every file and process operation of a run passes through one Seam, which
// counts them. A test can make the k-th operation fail (it throws Failure
// instead of running) or stop the run right after operation k (Crash), and
// can keep a trace of what ran, to sweep every step of a flow.
class Seam {
 public:
  // Counts one operation; `verb` and `name` describe it for the trace.
  // Throws Failure or Crash when the test has chosen this operation.
  void Step(std::string_view verb, std::string_view name);

  // Operation k (counted from 1, from the start of the run) fails.
  void FailAt(long k) { fail_at_ = k; }
  // The run stops abruptly after operation k has completed.
  void CrashAfter(long k) { crash_after_ = k; }
  // Keeps "verb name" of every operation from now on.
  void KeepTrace() { keep_trace_ = true; }

  long operations() const { return count_; }
  const std::vector<std::string>& trace() const { return trace_; }

 private:
  long count_ = 0;
  long fail_at_ = 0;
  long crash_after_ = 0;
  bool keep_trace_ = false;
  std::vector<std::string> trace_;
};

}  // namespace platform

#endif  // PLATFORM_SEAM_H_
