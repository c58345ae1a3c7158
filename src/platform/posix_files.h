#ifndef PLATFORM_POSIX_FILES_H_
#define PLATFORM_POSIX_FILES_H_

#include <memory>
#include <string>

#include "platform/files.h"

namespace platform {

class Beneath;
class HostDirectories;

// The host's file system behind DOS paths. "\" and "/" both separate, a
// drive prefix ("C:") names the host root, and each part of a path is
// matched against what is on disk whatever its letter case. The exact name
// is tried first, so a directory is only read when the case differs. An OS
// error throws Failure with a note such as "open X: No such file".
class PosixFiles : public Files {
 public:
  explicit PosixFiles(Seam& seam);
  ~PosixFiles() override;

  // The host path of a DOS path: parts that exist in their case on disk,
  // the rest as given. Relative paths stay relative to the current directory.
  static std::string Resolve(const std::string& path);

 protected:
  std::unique_ptr<FileImpl> DoOpen(const std::string& path,
                                   bool create) override;
  std::unique_ptr<FileImpl> DoOpenUnnamed(const std::string& path) override;
  bool DoExists(const std::string& path) override;
  void DoRemove(const std::string& path) override;
  void DoRename(const std::string& from, const std::string& to) override;
  std::vector<std::string> DoList(const std::string& directory) override;
  std::vector<ListedFile> DoListWithTimes(
      const std::string& directory) override;
  std::string DoHostPath(const std::string& path) override;
  bool DoHold(const std::string& directory, bool held) override;
  void DoConfine(const std::string& root) override;
  std::unique_ptr<FileImpl> DoOpenWithMode(const std::string& path,
                                           unsigned mode,
                                           bool exclusive) override;

 private:
  // Every look-up's knowledge of the directories, this object's own.
  std::unique_ptr<HostDirectories> directories_;
  // The folder below which no symlink is followed (Files::Confine).
  std::unique_ptr<Beneath> beneath_;
  std::unique_ptr<FileImpl> OpenAs(const std::string& path, bool create,
                                   unsigned mode, bool exclusive);
};

}  // namespace platform

#endif  // PLATFORM_POSIX_FILES_H_
