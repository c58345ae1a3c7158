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

std::unique_ptr<FolderLock> Folders::LockFolder(
    const std::string& folder, std::chrono::milliseconds wait) {
  seam_.Step("lock", folder);
  return DoLockFolder(folder, wait);
}

std::unique_ptr<FolderLock> Folders::LockFile(const std::string& path,
                                              LockKind kind,
                                              std::chrono::milliseconds wait) {
  seam_.Step("lock", path);
  return DoLockFile(path, kind, wait);
}

void Folders::Signal(long pid, int number) {
  seam_.Step("signal", std::to_string(pid));
  DoSignal(pid, number);
}

// Keeps the parts as a stack, so "/a/./b//../c" becomes "/a/c"; a relative argument also comes out
// starting with "/".
std::string NormalPath(const std::string& joined) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (from <= joined.size()) {
    size_t slash = joined.find('/', from);
    if (slash == std::string::npos) slash = joined.size();
    std::string part = joined.substr(from, slash - from);
    if (part == "..") {
      // A ".." with nothing left to drop stays at the root.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    from = slash + 1;
  }
  std::string absolute;
  for (const std::string& part : parts) absolute += "/" + part;
  return absolute.empty() ? "/" : absolute;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Adding "/" here would turn a relative name into an absolute path.
  if (folder.empty()) return name;
  if (name.empty()) return folder;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace platform
