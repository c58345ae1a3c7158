/*
 * Reads and replaces whole files through the context's file and folder services. WriteWhole is the
 * centre of the writing side: it fills a neighbour file and renames it over the target, and
 * WriteNew adds an existence check before it. Append alone writes into the file in place.
 */
#include "kit/file_ops.h"

#include "platform/failure.h"

namespace kit {

std::string AsideName(const std::string& path) { return path + ".tlm-kit-new"; }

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
  // The length is taken again from the open file, because a log may have changed since Status
  // looked at it.
  const uint64_t length = file->Length();
  if (length <= offset) return "";
  return file->ReadAt(offset, static_cast<size_t>(length - offset));
}

uint64_t LengthOf(Context& context, const std::string& path) {
  const auto status = context.folders.Status(path);
  if (!status || status->kind != platform::EntryKind::kRegular) return 0;
  return status->size;
}

void WriteWhole(Context& context, const std::string& path,
                const std::string& bytes, unsigned mode) {
  const std::string aside = AsideName(path);
  // Open keeps existing content, as Append relies on, so a longer leftover would keep its tail
  // behind the new bytes.
  if (context.folders.Status(aside)) context.folders.RemoveEntry(aside);
  {
    auto file = context.files().Open(aside);
    context.folders.SetMode(aside, mode);
    if (!bytes.empty()) file->WriteAt(0, bytes);
    // The bytes are synced and the handle goes out of scope before the rename, so the target's
    // name never passes to content still unwritten.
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
  auto file = context.files().Open(path);
  const auto status = context.folders.Status(path);
  // The mode is corrected before the new bytes go in, so they are not readable under a wider one.
  if (status && status->mode != mode) context.folders.SetMode(path, mode);
  file->WriteAt(file->Length(), bytes);
}

}  // namespace kit
