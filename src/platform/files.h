#ifndef PLATFORM_FILES_H_
#define PLATFORM_FILES_H_

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/seam.h"

namespace platform {

// When a file's contents last changed, as the host stamps it.
struct FileTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  friend auto operator<=>(const FileTime&, const FileTime&) = default;
};

// A regular file of a directory listing, with when it was last written.
struct ListedFile {
  std::string name;
  FileTime modified;
};

// An open file, read and written at byte offsets. Closing is destruction
// and never fails. Every call is one operation of the seam.
class FileImpl {
 public:
  virtual ~FileImpl() = default;
  virtual uint64_t Length() = 0;
  // Up to `count` bytes from `offset`; fewer (or none) at the end of file.
  virtual std::string ReadAt(uint64_t offset, size_t count) = 0;
  // Writes all of `bytes` at `offset`, growing the file as needed.
  virtual void WriteAt(uint64_t offset, std::string_view bytes) = 0;
  // Makes what was written durable before a rename relies on it.
  virtual void Sync() {}
  // Gives a file opened without a name (Files::OpenUnnamed) its name.
  virtual void Publish();
  // Whole seconds between the file's last write and now, by the host's
  // clock; a time stamp in the future counts as that far in the past. A
  // file whose time cannot be told is old.
  virtual uint64_t SecondsSinceWritten() { return UINT64_MAX; }
};

class File {
 public:
  File(std::unique_ptr<FileImpl> impl, Seam& seam, std::string name)
      : impl_(std::move(impl)), seam_(&seam), name_(std::move(name)) {}

  uint64_t Length();
  std::string ReadAt(uint64_t offset, size_t count);
  void WriteAt(uint64_t offset, std::string_view bytes);
  void Sync();
  // A file from Files::OpenUnnamed appears under its name, complete with
  // what was written; an existing file of that name (in any case) is a
  // failure and keeps its bytes.
  void Publish();
  // A query, not an operation: see FileImpl::SecondsSinceWritten.
  uint64_t SecondsSinceWritten() { return impl_->SecondsSinceWritten(); }
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<FileImpl> impl_;
  Seam* seam_;
  std::string name_;
};

// The file system, addressed with DOS paths: "\" and "/" both separate, a
// drive prefix such as "C:" names the root, and every part of a path is
// found whatever its letter case. A new file gets its name as given.
// Each operation is one step of the seam; a failing one throws Failure.
class Files {
 public:
  explicit Files(Seam& seam) : seam_(seam) {}
  virtual ~Files() = default;

  // Opens for reading and writing; a missing file is created empty.
  std::unique_ptr<File> Open(const std::string& path);
  // The same, a missing file made with `mode` (less the umask) in the very
  // call that makes it: a file for a password is never open to others.
  std::unique_ptr<File> Open(const std::string& path, unsigned mode);
  // A new file made with `mode` (less the umask) in the call that makes
  // it; any entry of that name already there is a failure.
  std::unique_ptr<File> Create(const std::string& path, unsigned mode);
  // Opens an existing file for reading; a missing file is a failure.
  std::unique_ptr<File> OpenExisting(const std::string& path);
  // A new file that is not in its directory yet: written whole and then
  // published under `path`, it is never seen there incomplete (a mail
  // program scanning the directory meanwhile finds nothing). Left
  // unpublished, nothing of it stays.
  std::unique_ptr<File> OpenUnnamed(const std::string& path);
  // Whether a regular file is there. A query, not an operation.
  bool Exists(const std::string& path);
  // Removes one file; a missing file is a failure.
  void Remove(const std::string& path);
  // Renames; a missing old file or an existing new name is a failure.
  void Rename(const std::string& from, const std::string& to);
  // The names of the regular files in a directory, as they are stored.
  std::vector<std::string> List(const std::string& directory);
  // The same names, each with when it was last written; a file gone before
  // its time was read is left out. One operation, like List.
  std::vector<ListedFile> ListWithTimes(const std::string& directory);
  // The host's own absolute path of a file, in its letter case on disk
  // (parts that do not exist yet keep the case given), without "." or ".."
  // parts. Not an operation.
  std::string HostPath(const std::string& path);

  Seam& seam() { return seam_; }

  // From now on no symlink below the host folder `root` (absolute, without
  // "." or ".." parts) is followed: every file reached below it is reached
  // part by part, and a symlink on the way or as the file itself makes the
  // operation fail ("X is a symlink, never followed"); a symlink is not a
  // file there for Exists or List. "" ends it. Not an operation.
  void Confine(const std::string& root) { DoConfine(root); }

 protected:
  friend class DirectoryHold;
  virtual void DoConfine(const std::string& root) { (void)root; }
  // Opens (`exclusive`: makes) the file with `mode` when it is missing. By
  // default through DoOpen, which keeps its own modes.
  virtual std::unique_ptr<FileImpl> DoOpenWithMode(const std::string& path,
                                                   unsigned mode,
                                                   bool exclusive);
  // Starts (held) or ends a DirectoryHold; holds of one directory nest.
  // Gives whether a hold started took effect (only those are ended).
  virtual bool DoHold(const std::string& directory, bool held) {
    (void)directory;
    return held;
  }
  virtual std::unique_ptr<FileImpl> DoOpen(const std::string& path,
                                           bool create) = 0;
  virtual std::unique_ptr<FileImpl> DoOpenUnnamed(const std::string& path) = 0;
  virtual bool DoExists(const std::string& path) = 0;
  virtual void DoRemove(const std::string& path) = 0;
  virtual void DoRename(const std::string& from, const std::string& to) = 0;
  virtual std::vector<std::string> DoList(const std::string& directory) = 0;
  virtual std::vector<ListedFile> DoListWithTimes(
      const std::string& directory) = 0;
  virtual std::string DoHostPath(const std::string& path) = 0;

 private:
  Seam& seam_;
};

// While a hold lives, names in its directory are found in what the
// directory held when the hold began, followed by this run's own changes
// there, without asking the file system again for each name. For a
// directory that one run fills with many files of its own making, such as
// the co-ordinator's packets and messages: every new file is still made
// exclusively, so a file another program puts there under the same name
// meanwhile makes that step fail instead of being overwritten. Not an
// operation; without a hold every look-up checks the directory anew.
class DirectoryHold {
 public:
  DirectoryHold(Files& files, std::string directory)
      : files_(files),
        directory_(std::move(directory)),
        held_(files_.DoHold(directory_, true)) {}
  ~DirectoryHold() {
    if (held_) files_.DoHold(directory_, false);
  }
  DirectoryHold(const DirectoryHold&) = delete;
  DirectoryHold& operator=(const DirectoryHold&) = delete;

 private:
  Files& files_;
  std::string directory_;
  bool held_;
};

}  // namespace platform

#endif  // PLATFORM_FILES_H_
