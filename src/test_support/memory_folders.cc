#include "test_support/memory_folders.h"

#include <algorithm>

#include "platform/failure.h"

namespace test_support {

namespace {

std::string ParentKey(const std::string& key) {
  return MemoryFiles::ParentKey(key);
}
std::string BaseName(const std::string& path) {
  return MemoryFiles::BaseName(path);
}

}  // namespace

void MemoryFolders::AddSpecial(const std::string& path,
                               platform::EntryKind kind,
                               const std::string& link_target) {
  // The key finds the entry, while the name keeps the spelling given here for listings. A second
  // call for the same key replaces the first.
  specials_[MemoryFiles::Key(path)] = {BaseName(path), kind, link_target};
}

void MemoryFolders::SetAlive(long pid, bool alive) { alive_[pid] = alive; }

bool MemoryFolders::ProcessAlive(long pid) {
  if (pid == OwnPid()) return true;
  // Taking the callback out of the map before running it makes it fire once and lets it register
  // another. It runs before alive_ is read, so its own SetAlive counts: if it marks pid 7 dead,
  // this same call already returns false.
  if (auto then = when_asked_.extract(pid)) then.mapped()();
  const auto found = alive_.find(pid);
  // A pid the test never mentioned counts as dead.
  return found != alive_.end() && found->second;
}

unsigned MemoryFolders::ModeOf(const std::string& path) const {
  const std::string key = MemoryFiles::Key(path);
  const auto found = modes_.find(key);
  if (found != modes_.end()) return found->second;
  return files_.disk_->directories.count(key) != 0 ? 0755u : 0644u;
}

std::string MemoryFolders::Absolute(const std::string& path) {
  // Relative paths hang from the root: "GAME" becomes "/GAME", and an empty path becomes "/".
  return platform::NormalPath(!path.empty() && path[0] == '/' ? path
                                                              : "/" + path);
}

std::optional<platform::EntryStatus> MemoryFolders::DoStatus(
    const std::string& path) {
  const std::string key = MemoryFiles::Key(path);
  auto& disk = *files_.disk_;
  platform::EntryStatus status;
  status.mode = ModeOf(path);
  status.owner = 1000;
  status.group = 1000;
  const auto special = specials_.find(key);
  if (special != specials_.end()) {
    status.kind = special->second.kind;
    status.modified = Now();
    status.changed = status.modified;
    return status;
  }
  const auto file = disk.files.find(key);
  if (file != disk.files.end()) {
    status.kind = platform::EntryKind::kRegular;
    status.size = file->second->size();
    status.modified = disk.written[file->second.get()];
    status.changed = status.modified;
    return status;
  }
  if (files_.DirectoryExists(key)) {
    status.kind = platform::EntryKind::kDirectory;
    status.modified = Now();
    status.changed = status.modified;
    return status;
  }
  return std::nullopt;
}

std::vector<platform::Entry> MemoryFolders::DoListAll(
    const std::string& folder) {
  const std::string dir = MemoryFiles::Key(folder);
  auto& disk = *files_.disk_;
  if (!files_.DirectoryExists(dir))
    throw platform::Failure("list " + folder + ": path not found");
  std::vector<platform::Entry> entries;
  // "IN" gives "IN/", while "IN/" and an empty folder stay as they are, so no slash is doubled or
  // put before a bare name.
  const std::string prefix =
      folder.empty() || folder.back() == '/' ? folder : folder + "/";
  for (const auto& [key, bytes] : disk.files) {
    if (ParentKey(key) != dir) continue;
    const std::string name = disk.names[key];
    // The dereference relies on prefix plus name leading back to a key that DoStatus finds.
    entries.push_back({name, *DoStatus(prefix + name)});
  }
  for (const std::string& key : disk.directories) {
    // A folder whose parent key is its own key must not list itself.
    if (ParentKey(key) != dir || key == dir) continue;
    const auto given = disk.names.find(key);
    const std::string name =
        given != disk.names.end() ? given->second : BaseName(key);
    entries.push_back({name, *DoStatus(prefix + name)});
  }
  for (const auto& [key, special] : specials_) {
    if (ParentKey(key) != dir) continue;
    entries.push_back({special.name, *DoStatus(prefix + special.name)});
  }
  // Entries come from three maps in turn, so one sort by name is needed to mix them.
  std::sort(entries.begin(), entries.end(),
            [](const platform::Entry& a, const platform::Entry& b) {
              return a.name < b.name;
            });
  return entries;
}

void MemoryFolders::DoMakeDirectories(const std::string& folder) {
  if (files_.Has(folder))
    throw platform::Failure("mkdir " + folder + ": not a folder");
  files_.AddDirectory(folder);
}

void MemoryFolders::DoSetMode(const std::string& path, unsigned mode) {
  // Going through DoStatus lets files, folders and specials all take a mode.
  if (!DoStatus(path))
    throw platform::Failure("chmod " + path + ": no such file");
  modes_[MemoryFiles::Key(path)] = mode;
}

void MemoryFolders::DoSetModified(const std::string& path,
                                  platform::FileTime when) {
  auto& disk = *files_.disk_;
  const auto file = disk.files.find(MemoryFiles::Key(path));
  // Folders and specials throw here too: they have no stamp, and DoStatus reports the current time
  // for them.
  if (file == disk.files.end())
    throw platform::Failure("touch " + path + ": no such file");
  disk.written[file->second.get()] = when;
}

void MemoryFolders::DoRenameOver(const std::string& from,
                                 const std::string& to) {
  const std::string old_key = MemoryFiles::Key(from);
  const std::string new_key = MemoryFiles::Key(to);
  auto& disk = *files_.disk_;
  // A symlink or FIFO moves as the entry it is.
  if (auto special = specials_.find(old_key); special != specials_.end()) {
    if (!files_.DirectoryExists(ParentKey(new_key)))
      throw platform::Failure("rename " + to + ": path not found");
    // Copied first, because the erase destroys the entry the iterator points to.
    Special moved = special->second;
    moved.name = BaseName(to);
    specials_.erase(special);
    files_.Forget(new_key);
    specials_[new_key] = moved;
    return;
  }
  auto it = disk.files.find(old_key);
  if (it == disk.files.end())
    throw platform::Failure("rename " + from + ": no such file");
  if (!files_.DirectoryExists(ParentKey(new_key)))
    throw platform::Failure("rename " + to + ": path not found");
  // Without this return, Forget would drop the very file being renamed. It follows the checks, so
  // a missing source still throws.
  if (old_key == new_key) return;
  auto bytes = it->second;
  files_.Forget(new_key);
  disk.files.erase(old_key);
  disk.names.erase(old_key);
  disk.files[new_key] = bytes;
  disk.names[new_key] = BaseName(to);
  const auto mode = modes_.find(old_key);
  // The replaced file's mode goes even when the source has none set, or the moved file would
  // inherit it. With 0600 on the target and nothing on the source, ModeOf gives 0644 afterwards.
  modes_.erase(new_key);
  if (mode != modes_.end()) {
    modes_[new_key] = mode->second;
    modes_.erase(old_key);
  }
}

void MemoryFolders::DoRemoveEntry(const std::string& path) {
  const std::string key = MemoryFiles::Key(path);
  if (specials_.erase(key) != 0) return;
  if (!files_.Has(path))
    throw platform::Failure("delete " + path + ": no such file");
  files_.Forget(key);
  // A later file at this path starts again from the default mode.
  modes_.erase(key);
}

std::string MemoryFolders::DoReadLink(const std::string& path) {
  const auto found = specials_.find(MemoryFiles::Key(path));
  return found == specials_.end() ? "" : found->second.target;
}

std::unique_ptr<platform::FolderLock> MemoryFolders::DoLockFolder(
    const std::string& folder, std::chrono::milliseconds) {
  if (!files_.DirectoryExists(MemoryFiles::Key(folder)))
    throw platform::Failure("lock " + folder + ": path not found");
  // Null means the lock is held elsewhere, and it comes at once, as the wait is ignored. A missing
  // folder throws even while busy.
  if (lock_busy_) return nullptr;
  return std::make_unique<platform::FolderLock>();
}

}  // namespace test_support

namespace test_support {

void MemoryFolders::HoldLock(const std::string& path, long pid,
                             std::optional<LockKind> kind) {
  auto& holders = file_locks_[MemoryFiles::Key(path)];
  std::erase_if(holders, [pid](const Holder& h) { return h.pid == pid; });
  if (kind) holders.push_back({0, pid, *kind});
}

bool MemoryFolders::SameFile(const std::string& a, const std::string& b) {
  return DoStatus(a) &&
         MemoryFiles::Key(Absolute(a)) == MemoryFiles::Key(Absolute(b));
}

std::vector<long> MemoryFolders::LockHolders(const std::string& path) {
  std::vector<long> pids;
  for (const Holder& holder : file_locks_[MemoryFiles::Key(path)])
    pids.push_back(holder.pid);
  return pids;
}

std::unique_ptr<platform::FolderLock> MemoryFolders::DoLockFile(
    const std::string& path, LockKind kind, std::chrono::milliseconds) {
  const std::string key = MemoryFiles::Key(path);
  if (specials_.count(key) != 0)
    throw platform::Failure("lock " + path + ": not a regular file");
  if (!files_.DirectoryExists(ParentKey(key)))
    throw platform::Failure("lock " + path + ": path not found");
  auto& holders = file_locks_[key];
  for (const Holder& holder : holders) {
    if (kind == LockKind::kExclusive || holder.kind == LockKind::kExclusive)
      return nullptr;
  }
  if (!files_.Has(path)) {
    files_.Put(path, "");
    modes_[key] = 0600;
  }
  const long number = ++lock_numbers_;
  holders.push_back({number, OwnPid(), kind});
  // Let go of when the run lets go of it, or ends however it ends.
  class Held : public platform::FolderLock {
   public:
    Held(std::vector<Holder>& holders, long number)
        : holders_(holders), number_(number) {}
    ~Held() override {
      std::erase_if(holders_,
                    [this](const Holder& h) { return h.number == number_; });
    }

   private:
    std::vector<Holder>& holders_;
    long number_;
  };
  return std::make_unique<Held>(holders, number);
}

}  // namespace test_support
