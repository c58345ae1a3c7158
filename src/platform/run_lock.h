#ifndef PLATFORM_RUN_LOCK_H_
#define PLATFORM_RUN_LOCK_H_

#include <chrono>
#include <optional>
#include <string>

namespace platform {

// Keeps a second run of TLM-IBBS out of a module directory while one runs:
// a scheduler may start "-IBBSIN" while "-IBBSOUT" still works there, and
// interleaved runs would mix their writes to the score database or lose a
// packet.
//
// The lock is an advisory flock(2) on the directory itself, so there is no
// lock file to leave behind, to delete, or to mistake for one of the
// system's files. The kernel lets go of it when the process ends, however
// it ends, so a killed run never leaves the directory locked. Helper
// programs do not inherit it.
class RunLock {
 public:
  enum class Outcome {
    kHeld,         // this process holds the lock
    kBusy,         // another process holds it
    kUnavailable,  // the directory cannot be opened or locked at all
  };

  explicit RunLock(std::string directory) : directory_(std::move(directory)) {}
  // The same lock on a file instead: made (mode 0600) when missing, a
  // symlink or anything but a regular file there refused, never followed;
  // as root, the file given to its folder's owner; `shared` holders keep
  // out exclusive ones only.
  struct OnFile {
    bool shared = false;
  };
  RunLock(std::string file, OnFile on_file)
      : directory_(std::move(file)), on_file_(on_file) {}
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // One attempt, without waiting.
  Outcome Try();
  // Attempts every `poll` until `wait` has passed; kBusy if another process
  // held the lock all that time.
  Outcome Acquire(
      std::chrono::milliseconds wait,
      std::chrono::milliseconds poll = std::chrono::milliseconds(100));
  // Lets go of the lock (also done by the destructor).
  void Release();

  // What went wrong when the outcome was kUnavailable.
  const std::string& reason() const { return reason_; }

 private:
  std::string directory_;
  std::optional<OnFile> on_file_;
  int fd_ = -1;
  bool held_ = false;
  std::string reason_;
};

}  // namespace platform

#endif  // PLATFORM_RUN_LOCK_H_
