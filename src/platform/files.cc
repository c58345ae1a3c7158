#include "platform/files.h"

#include "platform/failure.h"

namespace platform {

// The default for implementations that do not override it, so that a Publish on a named file fails
// loudly.
void FileImpl::Publish() {
  throw Failure("publish: the file has a name already");
}

uint64_t File::Length() {
  seam_->Step("length", name_);
  return impl_->Length();
}

std::string File::ReadAt(uint64_t offset, size_t count) {
  seam_->Step("read", name_);
  return impl_->ReadAt(offset, count);
}

void File::WriteAt(uint64_t offset, std::string_view bytes) {
  seam_->Step("write", name_);
  impl_->WriteAt(offset, bytes);
}

void File::Sync() {
  seam_->Step("sync", name_);
  impl_->Sync();
}

std::unique_ptr<File> Files::Open(const std::string& path) {
  seam_.Step("open", path);
  return std::make_unique<File>(DoOpen(path, true), seam_, path);
}

std::unique_ptr<File> Files::Open(const std::string& path, unsigned mode) {
  seam_.Step("open", path);
  return std::make_unique<File>(DoOpenWithMode(path, mode, false), seam_, path);
}

std::unique_ptr<File> Files::Create(const std::string& path, unsigned mode) {
  seam_.Step("open", path);
  return std::make_unique<File>(DoOpenWithMode(path, mode, true), seam_, path);
}

std::unique_ptr<FileImpl> Files::DoOpenWithMode(const std::string& path,
                                                unsigned mode, bool exclusive) {
  (void)mode;
  if (exclusive && DoExists(path))
    throw Failure("open " + path + ": File exists");
  return DoOpen(path, true);
}

void File::Publish() {
  seam_->Step("publish", name_);
  impl_->Publish();
}

std::unique_ptr<File> Files::OpenUnnamed(const std::string& path) {
  seam_.Step("open", path);
  // The path is kept as the File's name now, so steps before Publish already report it.
  return std::make_unique<File>(DoOpenUnnamed(path), seam_, path);
}

std::unique_ptr<File> Files::OpenExisting(const std::string& path) {
  seam_.Step("open", path);
  // Uses the same step name as Open; only the false, which forbids creating the file, differs.
  return std::make_unique<File>(DoOpen(path, false), seam_, path);
}

bool Files::Exists(const std::string& path) { return DoExists(path); }

void Files::Remove(const std::string& path) {
  seam_.Step("delete", path);
  DoRemove(path);
}

void Files::Rename(const std::string& from, const std::string& to) {
  // The step carries only the old name; the new one goes to DoRename alone.
  seam_.Step("rename", from);
  DoRename(from, to);
}

std::vector<std::string> Files::List(const std::string& directory) {
  seam_.Step("list", directory);
  return DoList(directory);
}

std::vector<ListedFile> Files::ListWithTimes(const std::string& directory) {
  seam_.Step("list", directory);
  return DoListWithTimes(directory);
}

std::string Files::HostPath(const std::string& path) {
  return DoHostPath(path);
}

}  // namespace platform
