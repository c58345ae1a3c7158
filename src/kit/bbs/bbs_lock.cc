#include "kit/bbs/bbs_lock.h"

#include "kit/bbs/glyphs.h"

namespace kit {

namespace {

// The command word of a tlm-kit process ("tlm-kit add-member /srv/hub
// ..."), "" when its arguments say none.
std::string CommandWord(const std::vector<std::string>& argv) {
  for (size_t i = 1; i < argv.size(); ++i) {
    if (!argv[i].empty() && argv[i][0] != '-') return argv[i];
  }
  return "";
}

}  // namespace

std::string LockHoldersText(Bbs& bbs, const std::string& path) {
  platform::Folders& folders = bbs.context().folders;
  const std::vector<long> holders = folders.LockHolders(path);
  if (holders.empty()) return "another tlm-kit command";
  const std::vector<platform::RunningProcess> running = folders.Processes();
  std::string text;
  for (long pid : holders) {
    std::string word;
    for (const platform::RunningProcess& process : running) {
      if (process.pid == pid) word = CommandWord(process.argv);
    }
    text +=
        (text.empty() ? "" : ", ") +
        (word.empty() ? std::string("a process") : "tlm-kit " + Shown(word)) +
        " (pid " + std::to_string(pid) + ")";
  }
  return text;
}

BbsLock::BbsLock(Bbs& bbs, Access access, std::string_view command) {
  const std::string path = bbs.Path(kBbsLockFile);
  held_ = bbs.context().folders.LockFile(
      path,
      access == kSettings ? platform::Folders::LockKind::kExclusive
                          : platform::Folders::LockKind::kShared,
      kBbsLockWait);
  if (held_) return;
  throw BusyError(LockHoldersText(bbs, path) + " works on " +
                  Shown(bbs.root()) + " and " + std::string(command) +
                  " waited " + std::to_string(kBbsLockWait.count()) +
                  " s for it: nothing was changed; run it again when that "
                  "has ended (one tlm-kit command at a time)");
}

std::unique_ptr<platform::FolderLock> LockServer(Bbs& bbs) {
  // A server that is being restarted lets go within moments.
  return bbs.context().folders.LockFile(bbs.Path(kServeLockFile),
                                        platform::Folders::LockKind::kExclusive,
                                        std::chrono::seconds(3));
}

}  // namespace kit
