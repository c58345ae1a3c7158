#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace platform {

RunLock::~RunLock() { Release(); }

RunLock::Outcome RunLock::Try() {
  if (held_) return Outcome::kHeld;
  if (fd_ < 0) {
    // Close-on-exec: a DIRLIST still running after this process has gone
    // must not keep the directory locked.
    fd_ = on_file_
              ? open(directory_.c_str(),
                     O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY |
                         O_CLOEXEC,
                     0600)
              : open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      reason_ = "open " + directory_ + ": " + std::strerror(errno);
      return Outcome::kUnavailable;
    }
    struct stat st;
    if (on_file_ && (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
      reason_ = "open " + directory_ + ": not a regular file";
      Release();
      return Outcome::kUnavailable;
    }
    // Made by root (a command run as root in a folder of the BBS's user):
    // the file is the folder's owner's, or that user's every later command
    // could not open it.
    const size_t slash = directory_.rfind('/');
    struct stat folder;
    if (on_file_ && geteuid() == 0 && slash != std::string::npos &&
        stat(slash == 0 ? "/" : directory_.substr(0, slash).c_str(), &folder) ==
            0 &&
        (st.st_uid != folder.st_uid || st.st_gid != folder.st_gid) &&
        fchown(fd_, folder.st_uid, folder.st_gid) != 0) {
      reason_ = "chown " + directory_ + ": " + std::strerror(errno);
      Release();
      return Outcome::kUnavailable;
    }
  }
  const int kind = on_file_ && on_file_->shared ? LOCK_SH : LOCK_EX;
  int result;
  do {
    result = flock(fd_, kind | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    held_ = true;
    return Outcome::kHeld;
  }
  if (errno == EWOULDBLOCK) return Outcome::kBusy;
  reason_ = "lock " + directory_ + ": " + std::strerror(errno);
  return Outcome::kUnavailable;
}

RunLock::Outcome RunLock::Acquire(std::chrono::milliseconds wait,
                                  std::chrono::milliseconds poll) {
  // The steady clock keeps the wait right when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const Outcome outcome = Try();
    if (outcome != Outcome::kBusy) return outcome;
    const auto now = std::chrono::steady_clock::now();
    // Tested after an attempt, so a wait of 0 still tries once.
    if (now >= deadline) return Outcome::kBusy;
    // The last sleep is cut to the deadline: waiting 250 ms with a poll of 100 tries at about 0,
    // 100, 200 and 250.
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(poll, deadline - now));
  }
}

void RunLock::Release() {
  if (fd_ < 0) return;
  // Closing the descriptor drops the lock with it.
  close(fd_);
  fd_ = -1;
  held_ = false;
}

}  // namespace platform
