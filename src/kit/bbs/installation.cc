#include "kit/bbs/installation.h"

#include <algorithm>

#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"

namespace kit {

const char* const kModulePrograms[2] = {"TLM-IBBS", "DIRLIST"};

namespace {

bool IsFile(Context& context, const std::string& path) {
  const auto status = context.folders.Status(path);
  return status && status->kind == platform::EntryKind::kRegular;
}

bool IsProgram(Context& context, const std::string& path) {
  const auto status = context.folders.Status(path);
  return status && status->kind == platform::EntryKind::kRegular &&
         (status->mode & 0111) != 0;
}

}  // namespace

std::string FindTemplates(Context& context,
                          const std::vector<std::string_view>& names) {
  const std::string beside = context.kit_directory;
  const std::string shared =
      context.folders.Absolute(platform::JoinPath(beside, "../share/tlm-ibbs"));
  for (const std::string& folder : {beside, shared}) {
    if (std::all_of(names.begin(), names.end(), [&](std::string_view name) {
          return IsFile(context, platform::JoinPath(folder, std::string(name)));
        }))
      return folder;
  }
  std::string named;
  for (std::string_view name : names)
    named += (named.empty() ? "" : " and ") + std::string(name);
  throw KitError("the template" + std::string(names.size() > 1 ? "s " : " ") +
                 named + (names.size() > 1 ? " are" : " is") +
                 " neither beside " + Shown(beside) + " nor in " +
                 Shown(shared));
}

std::string FindPrograms(Context& context,
                         const std::optional<std::string>& given) {
  const std::string folder =
      given ? context.folders.Absolute(*given) : context.kit_directory;
  std::string missing;
  for (const char* program : kModulePrograms) {
    if (!IsProgram(context, platform::JoinPath(folder, program)))
      missing += std::string(missing.empty() ? "" : " or ") + program;
  }
  if (!missing.empty())
    throw KitError("no " + missing + " in " + Shown(folder) +
                   ": give the folder that holds them with --programs DIR");
  return folder;
}

void CopyProgram(Context& context, const std::string& from,
                 const std::string& to) {
  WriteWhole(context, to, ReadWhole(context, from), 0755);
}

std::vector<std::string> DifferingCopies(Bbs& bbs,
                                         const std::string& programs) {
  std::vector<std::string> differing;
  for (const char* program : kModulePrograms) {
    const std::string installed = platform::JoinPath(programs, program);
    const std::string copy = bbs.Path(std::string("module/") + program);
    const auto a = bbs.context().folders.Status(installed);
    const auto b = bbs.context().folders.Status(copy);
    if (!a || !b || a->size != b->size ||
        ReadWhole(bbs.context(), installed) != ReadWhole(bbs.context(), copy))
      differing.push_back(program);
  }
  return differing;
}

}  // namespace kit
