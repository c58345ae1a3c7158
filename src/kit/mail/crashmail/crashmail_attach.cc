#include "kit/mail/crashmail/crashmail_attach.h"

#include <algorithm>
#include <map>
#include <set>

#include "kit/bbs/file_ops.h"
#include "kit/mail/crashmail/crashmail_tosser.h"
#include "kit/mail/delivery.h"

namespace kit {

std::vector<std::string> UnnamedCopies(const std::vector<std::string>& listed,
                                       std::string_view attach,
                                       const std::vector<std::string>& named) {
  std::string folder(attach);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::set<std::string> kept;
  for (const std::string& path : named) {
    if (path.compare(0, folder.size(), folder) == 0)
      kept.insert(path.substr(folder.size()));
  }
  const std::set<std::string> present(listed.begin(), listed.end());
  std::vector<std::string> unnamed;
  for (const std::string& name : listed) {
    // crashmail's own files for a retry, and the copies they keep.
    if (name.ends_with(".orphan") || name.ends_with(".pkttmp")) continue;
    if (kept.count(name) || present.count(name + ".orphan")) continue;
    unnamed.push_back(name);
  }
  std::sort(unnamed.begin(), unnamed.end());
  return unnamed;
}

std::string OrphanAddress(std::string_view contents) {
  const size_t blank = contents.find(' ');
  if (blank == contents.npos) return "";
  std::string_view address = contents.substr(blank + 1);
  address = address.substr(0, address.find_first_of(" \r\n"));
  if (address.size() > 2 && address.substr(address.size() - 2) == ".0")
    address.remove_suffix(2);
  if (address.find(':') == address.npos || address.find('/') == address.npos)
    return "";
  return std::string(address);
}

std::vector<KeptAside> CrashmailTosser::KeptAsideCopies(Bbs& bbs) const {
  Context& context = bbs.context();
  std::vector<KeptAside> kept;
  const std::string folder = bbs.Path(kAttachFolder);
  if (!context.folders.Status(folder)) return kept;
  const int64_t now = context.folders.Now().seconds;
  for (const platform::Entry& entry : context.folders.ListAll(folder)) {
    if (!entry.name.ends_with(".orphan")) continue;
    const std::string copy = entry.name.substr(0, entry.name.size() - 7);
    const std::optional<std::string> record =
        ReadIfPresent(context, platform::JoinPath(folder, entry.name));
    const int64_t at = entry.status.modified.seconds;
    kept.push_back({std::string(kAttachFolder) + "/" + copy,
                    OrphanAddress(record.value_or("")),
                    now > at ? static_cast<uint64_t>(now - at) : 0});
  }
  return kept;
}

std::vector<std::string> CrashmailTosser::UnqueuedCopies(
    Bbs& bbs, const Queue& queue) const {
  const std::string attach = bbs.Path(kAttachFolder);
  // crashmail names its copies by the folder its settings give: this one
  // under another spelling when the BBS was reached through a symlink.
  std::map<std::string, bool> is_attach;
  std::vector<std::string> named;
  for (const std::string& path : queue.named) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 &&
        path.compare(0, slash, attach) != 0) {
      const std::string folder = path.substr(0, slash);
      auto [known, fresh] = is_attach.try_emplace(folder, false);
      if (fresh) known->second = bbs.context().folders.SameFile(folder, attach);
      if (known->second) {
        named.push_back(attach + path.substr(slash));
        continue;
      }
    }
    named.push_back(path);
  }
  return UnnamedCopies(RegularFiles(bbs.context(), attach), attach, named);
}

}  // namespace kit
