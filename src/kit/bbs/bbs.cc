#include "kit/bbs/bbs.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/text.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/mail/inbound_filing.h"
#include "kit/mail/mail_programs.h"
#include "kit/mail/mail_settings.h"
#include "platform/failure.h"

namespace kit {

const char* const kBbsFolders[14] = {
    "module",   "game",          "data",         "netmail",  "inbound",
    "outbound", "log",           "fido",         "fido/tmp", "fido/attach",
    "fido/bad", "fido/insecure", "fido/partial", "fido/held"};
const char* const kPrivateLogs[3] = {"log/binkd.log", "log/crashmail.log",
                                     kKitLog};

// How long a command waits for a running TLM-IBBS to let go of its
// module folder.
constexpr std::chrono::seconds kLockWait{30};

std::unique_ptr<platform::FolderLock> LockModule(Bbs& bbs,
                                                 const std::string& what) {
  auto lock = bbs.context().folders.LockFolder(bbs.Path("module"), kLockWait);
  if (!lock)
    throw KitError("TLM-IBBS has run in " + Shown(bbs.Path("module")) +
                   " for " + std::to_string(kLockWait.count()) +
                   " s (its run lock is held): " + what + " when it has ended");
  return lock;
}

std::string FieldText(std::string_view field) {
  size_t end = field.size();
  while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == '\0')) --end;
  return std::string(field.substr(0, end));
}

Bbs::Bbs(Context& context, const std::string& folder) : context_(context) {
  if (folder.empty())
    throw UsageError(
        "the BBS folder is empty (an unset variable?): give its path");
  root_ = context.folders.Absolute(folder);
  // Nothing the kit reaches below the folder follows a symlink: run as
  // root in a folder its sysop owns, the kit touches only that folder's
  // own files.
  context.folders.Confine(root_);
  context.files().Confine(root_);
  RefuseSharedFolders();
}

void Bbs::RefuseSharedFolders() {
  if (context_.folders.OwnUser() != 0) return;
  for (const char* folder : {"", "log", "fido", "module"}) {
    const std::string path = Path(folder);
    // "/." is the folder itself, wherever a symlink to the BBS leads.
    const auto status = context_.folders.Status(
        *folder == '\0' ? platform::JoinPath(path, ".") : path);
    if (!status || status->kind != platform::EntryKind::kDirectory ||
        (status->mode & 022) == 0)
      continue;
    char mode[16];
    std::snprintf(mode, sizeof mode, "%03o", status->mode & 0777u);
    std::string owner = context_.folders.UserName(status->owner);
    if (owner.empty()) owner = "user " + std::to_string(status->owner);
    throw KitError("refused to run as root: " + Shown(path) + " is mode " +
                   mode + ", owner " + owner +
                   ": users other than its owner and root can write it and "
                   "could make the kit change files outside it; mend it: "
                   "chmod go-w " +
                   Shown(path));
  }
}

void Bbs::RefuseSymlinkedMailFiles() {
  for (const char* file :
       {"log/binkd.log", "log/crashmail.log", "fido/binkd.pid",
        "fido/crashmail.stats", "fido/dupes", "log", "fido", "module",
        "module/TLM-IBBS", "module/DIRLIST"}) {
    const auto status = context_.folders.Status(Path(file));
    if (status && status->kind == platform::EntryKind::kSymlink)
      throw KitError(std::string(file) + " is a symlink (to " +
                     Shown(context_.folders.ReadLink(Path(file))) +
                     "): the programs the kit runs would write (or run) where "
                     "it points, so none is run; rm " +
                     Path(file));
  }
}

std::vector<std::string> Bbs::Symlinks() {
  std::vector<std::string> found;
  std::vector<std::string> folders = {""};
  for (const char* folder : kBbsFolders) folders.push_back(folder);
  folders.push_back(kRefusedFolder);
  for (const std::string& folder : folders) {
    const auto status = context_.folders.Status(Path(folder));
    if (status && status->kind == platform::EntryKind::kSymlink) {
      found.push_back(folder);
      continue;
    }
    if (!status || status->kind != platform::EntryKind::kDirectory) continue;
    for (const platform::Entry& entry :
         context_.folders.ListAll(Path(folder))) {
      const std::string relative =
          folder.empty() ? entry.name : folder + "/" + entry.name;
      if (entry.status.kind == platform::EntryKind::kSymlink &&
          std::find(found.begin(), found.end(), relative) == found.end() &&
          std::find(folders.begin(), folders.end(), relative) == folders.end())
        found.push_back(relative);
    }
  }
  return found;
}

std::string Bbs::Path(std::string_view relative) const {
  return relative.empty() ? root_
                          : platform::JoinPath(root_, std::string(relative));
}

std::string Bbs::ModulePath(std::string_view name) const {
  return platform::JoinPath(Path("module"), std::string(name));
}

bool Bbs::SetUp() {
  const auto status = context_.folders.Status(Path(kStateFile));
  return status && status->kind == platform::EntryKind::kRegular;
}

void Bbs::Require() {
  if (!SetUp())
    throw KitError(Shown(root_) +
                   " is not a BBS folder set up by tlm-kit init (no " +
                   kStateFile + ")");
  LoadSecrets();
}

const std::map<std::string, std::string>& Bbs::State() {
  if (state_) return *state_;
  std::optional<std::string> text;
  try {
    text = ReadIfPresent(context_, Path(kStateFile));
  } catch (const platform::Failure& failure) {
    // Going on without the state would take this BBS for one of no role,
    // and a SetState would write the file again without its other lines.
    throw KitError(std::string(kStateFile) + " cannot be read (" +
                   OneLine(failure.what()) + "): nothing was done");
  }
  state_.emplace();
  if (!text) return *state_;
  for (const std::string& line : SplitLines(*text)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    auto trim = [](std::string_view s) {
      const size_t a = s.find_first_not_of(" \t");
      if (a == std::string_view::npos) return std::string();
      const size_t b = s.find_last_not_of(" \t");
      return std::string(s.substr(a, b - a + 1));
    };
    (*state_)[trim(std::string_view(line).substr(0, equals))] =
        trim(std::string_view(line).substr(equals + 1));
  }
  return *state_;
}

void Bbs::SetState(const std::string& key, const std::string& value) {
  const std::string path = Path(kStateFile);
  const std::string text = ReadIfPresent(context_, path).value_or("");
  std::string written;
  bool set = false;
  for (const std::string& line : SplitLines(text)) {
    const size_t equals = line.find('=');
    const bool this_key =
        line.empty() || line[0] == '#' || equals == std::string::npos
            ? false
            : core::Trim(line.substr(0, equals)) == key;
    if (!this_key) {
      written += line + "\n";
    } else if (!set && !value.empty()) {
      written += key + "=" + value + "\n";
      set = true;
    }
  }
  if (!set && !value.empty()) written += key + "=" + value + "\n";
  const auto status = context_.folders.Status(path);
  WriteWhole(context_, path, written, status ? status->mode & 07777 : 0644);
  // What was written is what a reading would give.
  State();
  if (value.empty())
    state_->erase(key);
  else
    (*state_)[key] = value;
}

std::string Bbs::StateValue(const std::string& key) {
  const auto& state = State();
  const auto found = state.find(key);
  return found == state.end() ? "" : found->second;
}

std::optional<core::Configuration> Bbs::Config() {
  const std::optional<std::string> bytes =
      ReadIfPresent(context_, ModulePath(core::kConfigurationFile));
  if (!bytes || bytes->size() < 2) return std::nullopt;
  return core::Configuration::FromBytes(*bytes);
}

void Bbs::Log(std::string_view command, std::string_view message) {
  const platform::DateTime now = context_.platform.clock.Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", now.year,
                now.month, now.day, now.hour, now.minute, now.second);
  std::string line = std::string(stamp) + " " + std::string(command) + ": " +
                     OneLine(Redact(message)) + "\n";
  try {
    Append(context_, Path(kKitLog), line, 0600);
  } catch (const platform::Failure&) {
    // The kit's log is the sysop's record of what ran; what the run says on
    // its standard streams does not depend on it, so a log that cannot be
    // written (a full disk) fails no run. The run's own file operations
    // meet the same disk and say so.
  }
}

void Bbs::KeepLogsPrivate() {
  for (const char* log : kPrivateLogs) {
    const std::string path = Path(log);
    const auto status = context_.folders.Status(path);
    if (!status) context_.files().Open(path, 0600);
    if (!status || status->mode != 0600) context_.folders.SetMode(path, 0600);
  }
}

void Bbs::AddSecret(const std::string& secret) {
  if (!secret.empty()) added_secrets_.push_back(secret);
}

void Bbs::LoadSecrets() {
  if (secrets_) return;
  std::optional<std::string> text;
  try {
    text = ReadIfPresent(context_, MailerSettings(*this));
  } catch (const platform::Failure& failure) {
    // Without the passwords nothing the run shows or logs can be redacted:
    // it stops here, and the next run reads them again.
    throw KitError(std::string(MailerOf(*this).SettingsFile()) +
                   " cannot be read (" + OneLine(failure.what()) +
                   "), so the session passwords it holds could not be kept "
                   "out of what this run shows: nothing was done");
  }
  secrets_.emplace();
  if (!text) return;
  for (const MailPeer& peer : MailerOf(*this).Peers(*text)) {
    if (!peer.password.empty() && peer.password != "-")
      secrets_->push_back(peer.password);
  }
}

std::string Bbs::Redact(std::string_view text) {
  LoadSecrets();
  std::vector<std::string> all = *secrets_;
  all.insert(all.end(), added_secrets_.begin(), added_secrets_.end());
  return RedactSecrets(text, all);
}

std::string RedactSecrets(std::string_view text,
                          const std::vector<std::string>& secrets) {
  // Every byte of every place a secret stands in the text as given is
  // covered, overlapping places included, before anything is replaced: a
  // mask put in for one secret never hides part of another that is left
  // showing, nor joins with the text beside it into one.
  std::vector<bool> covered(text.size(), false);
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    for (size_t at = text.find(secret); at != std::string_view::npos;
         at = text.find(secret, at + 1))
      std::fill_n(covered.begin() + static_cast<std::ptrdiff_t>(at),
                  secret.size(), true);
  }
  std::string redacted;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!covered[i]) {
      redacted += text[i];
    } else if (i == 0 || !covered[i - 1]) {
      redacted += kRedactionMask;
    }
  }
  return redacted;
}

}  // namespace kit
