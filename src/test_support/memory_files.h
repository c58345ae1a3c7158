#ifndef TEST_SUPPORT_MEMORY_FILES_H_
#define TEST_SUPPORT_MEMORY_FILES_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"

namespace test_support {

// Files held in memory, for tests. Paths are keyed by their DOS form
// upper-cased with "/" turned into "\", so letter case never matters.
// Directories exist once a file lies in them or AddDirectory named them;
// opening a file in a missing directory fails, as on a disk. The disk has
// a clock of its own, which stands still until PassSeconds moves it on.
// Every write (and every Put) stamps the file with that clock's second and
// the next of its ticks: a file just written is 0 seconds old, and files
// list their modification times in the order they were last written. A
// rename keeps the stamp.
class MemoryFiles : public platform::Files {
 public:
  explicit MemoryFiles(platform::Seam& seam)
      : platform::Files(seam), disk_(std::make_shared<Disk>()) {}
  // The same files seen by another program, whose operations go through a
  // seam of its own: what one writes, the other finds.
  MemoryFiles(platform::Seam& seam, const MemoryFiles& same_disk)
      : platform::Files(seam), disk_(same_disk.disk_) {}

  // Test vocabulary: put, get and inspect files without counting steps.
  void Put(const std::string& path, const std::string& bytes);
  std::string Get(const std::string& path) const;
  bool Has(const std::string& path) const;
  void AddDirectory(const std::string& path);
  // Every file, keyed by normalised path.
  const std::map<std::string, std::shared_ptr<std::string>>& all() const {
    return disk_->files;
  }
  // Writes beyond this total size fail midway, as on a full disk.
  void SetCapacity(size_t bytes) { disk_->capacity = bytes; }
  // Moves the disk's clock on: every file grows that much older.
  void PassSeconds(uint64_t seconds) { disk_->now += seconds; }
  // Dates the file's last write `seconds` before the clock's now.
  void SetSecondsSinceWritten(const std::string& path, uint64_t seconds);

  static std::string Key(const std::string& path);
  // The key of the folder a key lies in ("" for the root), and the last
  // part of a path.
  static std::string ParentKey(const std::string& key);
  static std::string BaseName(const std::string& path);

 protected:
  std::unique_ptr<platform::FileImpl> DoOpen(const std::string& path,
                                             bool create) override;
  std::unique_ptr<platform::FileImpl> DoOpenUnnamed(
      const std::string& path) override;
  bool DoExists(const std::string& path) override;
  void DoRemove(const std::string& path) override;
  void DoRename(const std::string& from, const std::string& to) override;
  std::vector<std::string> DoList(const std::string& directory) override;
  std::vector<platform::ListedFile> DoListWithTimes(
      const std::string& directory) override;
  std::string DoHostPath(const std::string& path) override;

 private:
  friend class MemoryFile;
  friend class MemoryFolders;
  friend class UnnamedMemoryFile;
  struct Disk {
    std::map<std::string, std::shared_ptr<std::string>> files;
    std::map<std::string, std::string> names;  // key -> name as first given
    std::set<std::string> directories;
    // Bytes of files opened without a name and not yet published: on a
    // full disk they take room as any file does.
    std::vector<std::weak_ptr<std::string>> unnamed;
    size_t capacity = static_cast<size_t>(-1);
    // The second and tick of each file's last write, by its bytes (which
    // a rename carries along); the clock's second and its last tick.
    std::map<const std::string*, platform::FileTime> written;
    int64_t now = 0;
    int64_t tick = 0;

    void Stamp(const std::string* bytes) { written[bytes] = {now, ++tick}; }
  };

  bool DirectoryExists(const std::string& key) const;
  size_t used() const;
  void Forget(const std::string& key);

  std::shared_ptr<Disk> disk_;
};

}  // namespace test_support

#endif  // TEST_SUPPORT_MEMORY_FILES_H_
