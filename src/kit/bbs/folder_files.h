#ifndef KIT_BBS_FOLDER_FILES_H_
#define KIT_BBS_FOLDER_FILES_H_

// The files of one folder as a program that works in its current folder
// sees them: a relative path is taken relative to `folder`, an absolute one
// as it stands. For the owners of the module's formats (the standings
// reader), which read "TLM-IBBS.CFG" and its neighbours from the module's
// folder, while the kit works on whole BBS folders. Every operation goes
// through the files it wraps, and counts once on their seam.

#include <memory>
#include <string>

#include "platform/files.h"

namespace kit {

class FolderFiles : public platform::Files {
 public:
  FolderFiles(platform::Files& inner, std::string folder)
      : platform::Files(own_seam_), inner_(inner), folder_(std::move(folder)) {}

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
  std::string In(const std::string& path) const;

  // Steps are counted by the wrapped files' seam, not here.
  platform::Seam own_seam_;
  platform::Files& inner_;
  std::string folder_;
};

}  // namespace kit

#endif  // KIT_BBS_FOLDER_FILES_H_
