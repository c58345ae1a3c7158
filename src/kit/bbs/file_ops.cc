#include "kit/bbs/file_ops.h"

#include "platform/failure.h"

namespace kit {

namespace {

constexpr char kAside[] = ".tlm-kit-new-";

// Names aside that stopped runs of other processes left beside `path`.
std::vector<std::string> LeftAside(Context& context, const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const std::string prefix = path.substr(slash + 1) + kAside;
  std::vector<std::string> left;
  for (const platform::Entry& entry : context.folders.ListAll(folder)) {
    if (entry.name.rfind(prefix, 0) != 0 ||
        entry.status.kind != platform::EntryKind::kRegular)
      continue;
    const std::string pid = entry.name.substr(prefix.size());
    if (pid.empty() || pid.size() > 9 ||
        pid.find_first_not_of("0123456789") != std::string::npos)
      continue;
    if (!context.folders.ProcessAlive(std::stol(pid)))
      left.push_back(platform::JoinPath(folder, entry.name));
  }
  return left;
}

}  // namespace

std::string AsideName(Context& context, const std::string& path) {
  return path + kAside + std::to_string(context.folders.OwnPid());
}

std::string ReadWhole(Context& context, const std::string& path) {
  auto file = context.files().OpenExisting(path);
  return file->ReadAt(0, static_cast<size_t>(file->Length()));
}

std::optional<std::string> ReadIfPresent(Context& context,
                                         const std::string& path) {
  const auto status = context.folders.Status(path);
  if (!status || status->kind != platform::EntryKind::kRegular)
    return std::nullopt;
  return ReadWhole(context, path);
}

std::string ReadStart(Context& context, const std::string& path, size_t limit) {
  auto file = context.files().OpenExisting(path);
  return file->ReadAt(0, limit);
}

std::string ReadFrom(Context& context, const std::string& path,
                     uint64_t offset) {
  const auto status = context.folders.Status(path);
  if (!status || status->kind != platform::EntryKind::kRegular ||
      status->size <= offset)
    return "";
  auto file = context.files().OpenExisting(path);
  const uint64_t length = file->Length();
  if (length <= offset) return "";
  return file->ReadAt(offset, static_cast<size_t>(length - offset));
}

uint64_t LengthOf(Context& context, const std::string& path) {
  const auto status = context.folders.Status(path);
  if (!status || status->kind != platform::EntryKind::kRegular) return 0;
  return status->size;
}

std::vector<std::string> RegularFiles(Context& context,
                                      const std::string& folder) {
  std::vector<std::string> names;
  if (!context.folders.Status(folder)) return names;
  for (const platform::Entry& entry : context.folders.ListAll(folder)) {
    if (entry.status.kind == platform::EntryKind::kRegular)
      names.push_back(entry.name);
  }
  return names;
}

bool RemoveIfThere(Context& context, const std::string& path) {
  try {
    context.folders.RemoveEntry(path);
    return true;
  } catch (const platform::Failure&) {
    if (context.folders.Status(path)) throw;
    return false;
  }
}

void WriteWhole(Context& context, const std::string& path,
                const std::string& bytes, unsigned mode) {
  const std::string aside = AsideName(context, path);
  if (context.folders.Status(aside)) context.folders.RemoveEntry(aside);
  for (const std::string& left : LeftAside(context, path))
    context.folders.RemoveEntry(left);
  {
    // Made new with its mode in one call: never open to others meanwhile.
    // The mode is set again for the bits the umask took from a wider one.
    auto file = context.files().Create(aside, mode);
    context.folders.SetMode(aside, mode);
    if (!bytes.empty()) file->WriteAt(0, bytes);
    file->Sync();
  }
  context.folders.RenameOver(aside, path);
}

void WriteNew(Context& context, const std::string& path,
              const std::string& bytes, unsigned mode) {
  if (context.folders.Status(path))
    throw KitError("not overwritten: " + path + " exists");
  WriteWhole(context, path, bytes, mode);
}

void Append(Context& context, const std::string& path, const std::string& bytes,
            unsigned mode) {
  auto file = context.files().Open(path, mode);
  const auto status = context.folders.Status(path);
  if (status && status->mode != mode) context.folders.SetMode(path, mode);
  file->WriteAt(file->Length(), bytes);
}

}  // namespace kit
