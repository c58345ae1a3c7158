#include "test_support/memory_files.h"

#include <algorithm>

#include "platform/failure.h"

namespace test_support {

namespace {

std::string Parent(const std::string& key) {
  return MemoryFiles::ParentKey(key);
}

std::string BaseName(const std::string& path) {
  return MemoryFiles::BaseName(path);
}

}  // namespace

// Keys hold only backslashes, so one separator is enough. "\TOLM\NODE.DAT" gives "\TOLM", while
// "\TOLM" and "A.DAT" both give "", which ends the loops that climb through parents.
std::string MemoryFiles::ParentKey(const std::string& key) {
  size_t slash = key.rfind('\\');
  if (slash == std::string::npos) return "";
  return key.substr(0, slash);
}

std::string MemoryFiles::BaseName(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class MemoryFile : public platform::FileImpl {
 public:
  MemoryFile(MemoryFiles& owner, std::shared_ptr<std::string> bytes)
      : owner_(owner), bytes_(std::move(bytes)) {}

  uint64_t Length() override { return bytes_->size(); }

  uint64_t SecondsSinceWritten() override {
    const MemoryFiles::Disk& disk = *owner_.disk_;
    // A file opened without a name and not written yet is new.
    const auto found = disk.written.find(bytes_.get());
    if (found == disk.written.end()) return 0;
    const int64_t age = disk.now - found->second.seconds;
    // A time stamp in the future counts as that far in the past.
    return static_cast<uint64_t>(age < 0 ? -age : age);
  }

  std::string ReadAt(uint64_t offset, size_t count) override {
    // substr throws when the offset lies past the end, so that case is answered first; a count
    // that runs over the end is just cut short.
    if (offset >= bytes_->size()) return "";
    return bytes_->substr(offset, count);
  }

  void WriteAt(uint64_t offset, std::string_view bytes) override {
    size_t end = offset + bytes.size();
    size_t grow = end > bytes_->size() ? end - bytes_->size() : 0;
    if (grow > 0 && owner_.used() + grow > owner_.disk_->capacity) {
      // A full disk takes what fits and then refuses the rest.
      size_t room = owner_.disk_->capacity > owner_.used()
                        ? owner_.disk_->capacity - owner_.used()
                        : 0;
      // With 6 bytes stored, a capacity of 10 and 6 bytes written at offset 6, grow is 6 and room
      // is 4, so fits is 6 - (6 - 4) = 4.
      size_t fits = bytes.size() - (grow - std::min(grow, room));
      if (offset + fits > bytes_->size()) bytes_->resize(offset + fits, '\0');
      std::copy(bytes.begin(), bytes.begin() + fits, bytes_->begin() + offset);
      owner_.disk_->Stamp(bytes_.get());
      throw platform::Failure("write: disk full");
    }
    // A write past the end leaves zero bytes in the gap: 3 bytes stored and 2 written at offset 5
    // give a length of 7.
    if (end > bytes_->size()) bytes_->resize(end, '\0');
    std::copy(bytes.begin(), bytes.end(), bytes_->begin() + offset);
    owner_.disk_->Stamp(bytes_.get());
  }

 public:
  const std::shared_ptr<std::string>& bytes() const { return bytes_; }

 private:
  // Held by reference, so the MemoryFiles object must outlive its handles.
  MemoryFiles& owner_;
  std::shared_ptr<std::string> bytes_;
};

// Written outside the file map and entered into it when published; its
// bytes count towards the capacity only from then on.
class UnnamedMemoryFile : public MemoryFile {
 public:
  UnnamedMemoryFile(MemoryFiles& owner, std::string path)
      : MemoryFile(owner, std::make_shared<std::string>()),
        owner_(owner),
        path_(std::move(path)) {}

  void Publish() override {
    const std::string key = MemoryFiles::Key(path_);
    MemoryFiles::Disk& disk = *owner_.disk_;
    // Both checks come before any change, so a refused publish leaves the disk as it was.
    if (disk.files.count(key) != 0)
      throw platform::Failure("publish " + path_ + ": file exists");
    if (!owner_.DirectoryExists(Parent(key)))
      throw platform::Failure("publish " + path_ + ": path not found");
    disk.files[key] = bytes();
    disk.names[key] = BaseName(path_);
    disk.Stamp(bytes().get());
    auto& unnamed = disk.unnamed;
    // Once in the file map, the bytes must leave the pending list, or used() would count them
    // twice. Entries whose bytes are gone are swept out in the same pass.
    unnamed.erase(
        std::remove_if(unnamed.begin(), unnamed.end(),
                       [&](const std::weak_ptr<std::string>& pending) {
                         return pending.expired() || pending.lock() == bytes();
                       }),
        unnamed.end());
  }

 private:
  MemoryFiles& owner_;
  std::string path_;
};

// Throws std::out_of_range if the file is missing. The tick stays as it was, and the stored second
// may go negative: a clock at 630 and an age of 5000 store -4370.
void MemoryFiles::SetSecondsSinceWritten(const std::string& path,
                                         uint64_t seconds) {
  disk_->written.at(disk_->files.at(Key(path)).get()).seconds =
      disk_->now - static_cast<int64_t>(seconds);
}

std::string MemoryFiles::Key(const std::string& path) {
  std::string key;
  key.reserve(path.size());
  for (char c : path) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    key += c;
  }
  if (key.size() >= 2 && key[1] == ':') key.erase(0, 2);
  if (key == ".") return "";
  if (key.rfind(".\\", 0) == 0) key.erase(0, 2);
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  // "FOLDER\." is the folder itself.
  while (key.size() > 2 && key.compare(key.size() - 2, 2, "\\.") == 0)
    key.erase(key.size() - 2);
  return key;
}

void MemoryFiles::Put(const std::string& path, const std::string& bytes) {
  std::string key = Key(path);
  auto& stored = disk_->files[key];
  // The assignment below may free the old string, and a later one could land on the same address,
  // so the old stamp must go first.
  if (stored) disk_->written.erase(stored.get());
  stored = std::make_shared<std::string>(bytes);
  disk_->Stamp(stored.get());
  disk_->names.emplace(key, BaseName(path));
  for (std::string dir = Parent(key); !dir.empty(); dir = Parent(dir)) {
    disk_->directories.insert(dir);
  }
}

// The key is read again after the map entry is erased, so callers must not pass a reference to
// that entry's own key.
void MemoryFiles::Forget(const std::string& key) {
  auto it = disk_->files.find(key);
  if (it == disk_->files.end()) return;
  disk_->written.erase(it->second.get());
  disk_->files.erase(it);
  disk_->names.erase(key);
}

std::string MemoryFiles::Get(const std::string& path) const {
  auto it = disk_->files.find(Key(path));
  return it == disk_->files.end() ? std::string() : *it->second;
}

bool MemoryFiles::Has(const std::string& path) const {
  return disk_->files.count(Key(path)) != 0;
}

void MemoryFiles::AddDirectory(const std::string& path) {
  // Each folder keeps the name it was first given, as a disk does.
  std::string named = path;
  // Both strings climb one folder at a time: "C:\Mail\In" records "In" for "\MAIL\IN", then "Mail"
  // for "\MAIL".
  for (std::string dir = Key(path); !dir.empty(); dir = Parent(dir)) {
    disk_->directories.insert(dir);
    while (!named.empty() && (named.back() == '/' || named.back() == '\\'))
      named.pop_back();
    if (!disk_->names.count(dir)) disk_->names[dir] = BaseName(named);
    const size_t cut = named.find_last_of("/\\");
    named = cut == std::string::npos ? "" : named.substr(0, cut);
  }
}

bool MemoryFiles::DirectoryExists(const std::string& key) const {
  return key.empty() || key == "\\" || disk_->directories.count(key) != 0;
}

// Unpublished bytes count as well. Where a handle was dropped unpublished, lock() gives null and
// nothing is added.
size_t MemoryFiles::used() const {
  size_t total = 0;
  for (const auto& [key, bytes] : disk_->files) total += bytes->size();
  for (const auto& pending : disk_->unnamed) {
    if (auto bytes = pending.lock()) total += bytes->size();
  }
  return total;
}

std::unique_ptr<platform::FileImpl> MemoryFiles::DoOpen(const std::string& path,
                                                        bool create) {
  std::string key = Key(path);
  auto it = disk_->files.find(key);
  if (it == disk_->files.end()) {
    if (!create) throw platform::Failure("open " + path + ": no such file");
    if (!DirectoryExists(Parent(key)))
      throw platform::Failure("open " + path + ": path not found");
    it = disk_->files.emplace(key, std::make_shared<std::string>()).first;
    // DoListWithTimes looks stamps up with at(), so a new entry needs one even before its first
    // write. Opening an existing file leaves its stamp alone.
    disk_->Stamp(it->second.get());
    disk_->names.emplace(key, BaseName(path));
  }
  return std::make_unique<MemoryFile>(*this, it->second);
}

std::unique_ptr<platform::FileImpl> MemoryFiles::DoOpenUnnamed(
    const std::string& path) {
  if (!DirectoryExists(Parent(Key(path))))
    throw platform::Failure("open " + path + ": path not found");
  auto file = std::make_unique<UnnamedMemoryFile>(*this, path);
  disk_->unnamed.push_back(file->bytes());
  return file;
}

bool MemoryFiles::DoExists(const std::string& path) { return Has(path); }

void MemoryFiles::DoRemove(const std::string& path) {
  std::string key = Key(path);
  if (disk_->files.count(key) == 0)
    throw platform::Failure("delete " + path + ": no such file");
  Forget(key);
}

void MemoryFiles::DoRename(const std::string& from, const std::string& to) {
  std::string old_key = Key(from);
  std::string new_key = Key(to);
  auto& files = disk_->files;
  auto it = files.find(old_key);
  if (it == files.end())
    throw platform::Failure("rename " + from + ": no such file");
  // This also refuses a rename that changes only letter case, since both names give the same key.
  if (files.count(new_key) != 0)
    throw platform::Failure("rename " + to + ": file exists");
  if (!DirectoryExists(Parent(new_key)))
    throw platform::Failure("rename " + to + ": path not found");
  // The same string moves to the new key, so its address, and with it the stamp, stays valid.
  auto bytes = it->second;
  files.erase(it);
  disk_->names.erase(old_key);
  files[new_key] = bytes;
  disk_->names[new_key] = BaseName(to);
}

std::vector<std::string> MemoryFiles::DoList(const std::string& directory) {
  std::string dir = Key(directory);
  if (!DirectoryExists(dir))
    throw platform::Failure("list " + directory + ": path not found");
  std::vector<std::string> names;
  for (const auto& [key, bytes] : disk_->files) {
    // Only files directly in the folder match; subfolders are not listed. The result follows the
    // order of the keys.
    if (Parent(key) == dir) names.push_back(disk_->names[key]);
  }
  return names;
}

std::vector<platform::ListedFile> MemoryFiles::DoListWithTimes(
    const std::string& directory) {
  std::string dir = Key(directory);
  if (!DirectoryExists(dir))
    throw platform::Failure("list " + directory + ": path not found");
  std::vector<platform::ListedFile> listed;
  for (const auto& [key, bytes] : disk_->files) {
    if (Parent(key) != dir) continue;
    // The tick stands for the nanoseconds: files written in one second
    // still list in the order they were written.
    listed.push_back({disk_->names[key], disk_->written.at(bytes.get())});
  }
  return listed;
}

// Only the slashes change: "C:\Mail" becomes "C:/Mail", with drive and letter case kept.
std::string MemoryFiles::DoHostPath(const std::string& path) {
  std::string host;
  for (char c : path) host += c == '\\' ? '/' : c;
  return host;
}

}  // namespace test_support
