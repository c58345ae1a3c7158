#include "platform/folders.h"

namespace platform {

std::vector<Entry> Folders::ListAll(const std::string& folder) {
  seam_.Step("list", folder);
  return DoListAll(folder);
}

void Folders::MakeDirectories(const std::string& folder) {
  seam_.Step("mkdir", folder);
  DoMakeDirectories(folder);
}

void Folders::SetMode(const std::string& path, unsigned mode) {
  seam_.Step("chmod", path);
  DoSetMode(path, mode);
}

void Folders::SetModified(const std::string& path, FileTime when) {
  seam_.Step("touch", path);
  DoSetModified(path, when);
}

void Folders::RenameOver(const std::string& from, const std::string& to) {
  seam_.Step("rename", to);
  DoRenameOver(from, to);
}

void Folders::RemoveEntry(const std::string& path) {
  seam_.Step("delete", path);
  DoRemoveEntry(path);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace platform
