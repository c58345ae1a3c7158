#include "kit/bbs/folder_files.h"

namespace kit {

namespace {

// An open file of the wrapped files, as the wrapper hands it on.
class Forwarded : public platform::FileImpl {
 public:
  explicit Forwarded(std::unique_ptr<platform::File> file)
      : file_(std::move(file)) {}
  uint64_t Length() override { return file_->Length(); }
  std::string ReadAt(uint64_t offset, size_t count) override {
    return file_->ReadAt(offset, count);
  }
  void WriteAt(uint64_t offset, std::string_view bytes) override {
    file_->WriteAt(offset, bytes);
  }
  void Sync() override { file_->Sync(); }
  void Publish() override { file_->Publish(); }
  uint64_t SecondsSinceWritten() override {
    return file_->SecondsSinceWritten();
  }

 private:
  std::unique_ptr<platform::File> file_;
};

}  // namespace

std::string FolderFiles::In(const std::string& path) const {
  const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' ||
                                          (path.size() > 1 && path[1] == ':'));
  if (absolute) return path;
  if (path.empty() || path == ".") return folder_;
  return folder_ + "/" + path;
}

std::unique_ptr<platform::FileImpl> FolderFiles::DoOpen(const std::string& path,
                                                        bool create) {
  return std::make_unique<Forwarded>(create ? inner_.Open(In(path))
                                            : inner_.OpenExisting(In(path)));
}

std::unique_ptr<platform::FileImpl> FolderFiles::DoOpenUnnamed(
    const std::string& path) {
  return std::make_unique<Forwarded>(inner_.OpenUnnamed(In(path)));
}

bool FolderFiles::DoExists(const std::string& path) {
  return inner_.Exists(In(path));
}

void FolderFiles::DoRemove(const std::string& path) { inner_.Remove(In(path)); }

void FolderFiles::DoRename(const std::string& from, const std::string& to) {
  inner_.Rename(In(from), In(to));
}

std::vector<std::string> FolderFiles::DoList(const std::string& directory) {
  return inner_.List(In(directory));
}

std::vector<platform::ListedFile> FolderFiles::DoListWithTimes(
    const std::string& directory) {
  return inner_.ListWithTimes(In(directory));
}

std::string FolderFiles::DoHostPath(const std::string& path) {
  return inner_.HostPath(In(path));
}

}  // namespace kit
