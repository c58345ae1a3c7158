#ifndef PLATFORM_POSIX_FOLDERS_H_
#define PLATFORM_POSIX_FOLDERS_H_

// The host's folders and processes behind platform::Folders.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/beneath.h"
#include "platform/folders.h"

namespace platform {

// The host's own.
class PosixFolders : public Folders {
 public:
  explicit PosixFolders(Seam& seam) : Folders(seam) {}
  bool ProcessAlive(long pid) override;
  long OwnPid() override;
  FileTime Now() override;
  std::vector<RunningProcess> Processes() override;
  std::string UserName(unsigned uid) override;
  std::string Absolute(const std::string& path) override;
  void Pause(std::chrono::milliseconds time) override;
  std::vector<long> LockHolders(const std::string& path) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  std::optional<uint64_t> ProcessAge(long pid) override;
  unsigned OwnUser() override;
  bool PortTaken(const std::string& host, int port) override;

 protected:
  void DoConfine(const std::string& root) override { beneath_.SetRoot(root); }
  std::optional<EntryStatus> DoStatus(const std::string& path) override;
  std::vector<Entry> DoListAll(const std::string& folder) override;
  void DoMakeDirectories(const std::string& folder) override;
  void DoSetMode(const std::string& path, unsigned mode) override;
  void DoSetModified(const std::string& path, FileTime when) override;
  void DoRenameOver(const std::string& from, const std::string& to) override;
  void DoRemoveEntry(const std::string& path) override;
  std::string DoReadLink(const std::string& path) override;
  std::unique_ptr<FolderLock> DoLockFolder(
      const std::string& folder, std::chrono::milliseconds wait) override;
  std::unique_ptr<FolderLock> DoLockFile(
      const std::string& path, LockKind kind,
      std::chrono::milliseconds wait) override;
  void DoSignal(long pid, int number) override;

 private:
  Beneath beneath_;
};

}  // namespace platform

#endif  // PLATFORM_POSIX_FOLDERS_H_
