#ifndef TEST_SUPPORT_MEMORY_FOLDERS_H_
#define TEST_SUPPORT_MEMORY_FOLDERS_H_

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/folders.h"
#include "test_support/memory_files.h"

namespace test_support {

// Folders on the same in-memory disk as a MemoryFiles: what one writes,
// the other lists. Modes are 0644 for files and 0755 for folders until set;
// times are the disk's (SetModified sets the file's stamp, Now is the
// disk's clock). Symlinks and FIFOs are made by the test (AddSpecial).
// Processes live while the test says so.
class MemoryFolders : public platform::Folders {
 public:
  MemoryFolders(platform::Seam& seam, MemoryFiles& files)
      : platform::Folders(seam), files_(files) {}

  // Test vocabulary.
  void AddSpecial(const std::string& path, platform::EntryKind kind,
                  const std::string& link_target = "");
  void SetAlive(long pid, bool alive);
  // Runs `then` the next time the run asks whether `pid` lives: another
  // process acting meanwhile.
  void WhenAsked(long pid, std::function<void()> then) {
    when_asked_[pid] = std::move(then);
  }
  // Runs `then` during the run's next pause: another process acting while
  // the run waits.
  void DuringNextPause(std::function<void()> then) {
    during_pause_ = std::move(then);
  }
  // The processes Processes gives (each also alive).
  void AddProcess(long pid, std::vector<std::string> argv) {
    processes_.push_back({pid, std::move(argv)});
    SetAlive(pid, true);
  }
  unsigned ModeOf(const std::string& path) const;
  // Another process holds the run lock of every folder.
  void SetLockBusy(bool busy) { lock_busy_ = busy; }
  // Another process (pid) holds a LockFile lock of that file, or lets go
  // of it (kind nullopt).
  void HoldLock(const std::string& path, long pid,
                std::optional<LockKind> kind);
  std::vector<long> LockHolders(const std::string& path) override;
  // Paths are one file when their keys are; a process's age is what the
  // test set (SetProcessAge), else unknown.
  bool SameFile(const std::string& a, const std::string& b) override;
  void SetProcessAge(long pid, uint64_t seconds) { ages_[pid] = seconds; }
  std::optional<uint64_t> ProcessAge(long pid) override {
    const auto found = ages_.find(pid);
    if (found == ages_.end()) return std::nullopt;
    return found->second;
  }
  // The signals sent, as (pid, number).
  const std::vector<std::pair<long, int>>& signals() const { return signals_; }

  bool ProcessAlive(long pid) override;
  long OwnPid() override { return 4242; }
  // Every file belongs to user 1000, "sysop", and group 1000.
  std::string UserName(unsigned uid) override {
    return uid == 1000 ? "sysop" : "";
  }
  // The run acts as the sysop (1000) until the test says otherwise (0: as
  // root).
  unsigned OwnUser() override { return own_user_; }
  void SetOwnUser(unsigned uid) { own_user_ = uid; }
  // No port is taken but those a test takes.
  bool PortTaken(const std::string& host, int port) override {
    return taken_ports_.count(host + ":" + std::to_string(port)) != 0;
  }
  void TakePort(const std::string& host, int port) {
    taken_ports_.insert(host + ":" + std::to_string(port));
  }
  platform::FileTime Now() override { return {files_.disk_->now, 0}; }
  std::vector<platform::RunningProcess> Processes() override {
    return processes_;
  }
  std::string Absolute(const std::string& path) override;
  void Pause(std::chrono::milliseconds) override {
    if (auto then = std::exchange(during_pause_, nullptr)) then();
  }

 protected:
  std::optional<platform::EntryStatus> DoStatus(
      const std::string& path) override;
  std::vector<platform::Entry> DoListAll(const std::string& folder) override;
  void DoMakeDirectories(const std::string& folder) override;
  void DoSetMode(const std::string& path, unsigned mode) override;
  void DoSetModified(const std::string& path, platform::FileTime when) override;
  void DoRenameOver(const std::string& from, const std::string& to) override;
  void DoRemoveEntry(const std::string& path) override;
  std::string DoReadLink(const std::string& path) override;
  std::unique_ptr<platform::FolderLock> DoLockFolder(
      const std::string& folder, std::chrono::milliseconds wait) override;
  std::unique_ptr<platform::FolderLock> DoLockFile(
      const std::string& path, LockKind kind,
      std::chrono::milliseconds wait) override;
  void DoSignal(long pid, int number) override {
    signals_.emplace_back(pid, number);
  }

 private:
  std::set<std::string> taken_ports_;
  struct Special {
    std::string name;
    platform::EntryKind kind;
    std::string target;
  };

  MemoryFiles& files_;
  std::map<std::string, unsigned> modes_;  // by key
  std::map<std::string, Special> specials_;
  std::map<long, bool> alive_;
  std::map<long, uint64_t> ages_;
  std::map<long, std::function<void()>> when_asked_;
  std::function<void()> during_pause_;
  bool lock_busy_ = false;
  // The LockFile locks held, by key: (holder's number, pid, kind). This
  // process's own are numbered from 1, others' 0.
  struct Holder {
    long number;
    long pid;
    LockKind kind;
  };
  std::map<std::string, std::vector<Holder>> file_locks_;
  long lock_numbers_ = 0;
  unsigned own_user_ = 1000;
  std::vector<std::pair<long, int>> signals_;
  std::vector<platform::RunningProcess> processes_;
};

}  // namespace test_support

#endif  // TEST_SUPPORT_MEMORY_FOLDERS_H_
