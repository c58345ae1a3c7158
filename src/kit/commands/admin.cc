// tlm-kit config and upgrade: the module's files of a BBS changed without
// its setup's keys. Both hold the module's run lock while they write, so
// no TLM-IBBS run of a schedule reads half a change.
#include <algorithm>
#include <chrono>
#include <ostream>

#include "core/configuration.h"
#include "core/text.h"
#include "exchange/bbs_index.h"
#include "kit/bbs/bbs.h"
#include "kit/bbs/bbs_lock.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/bbs/installation.h"
#include "kit/bbs/values.h"
#include "kit/commands/commands.h"
#include "kit/commands/units.h"
#include "kit/league/bbs_names.h"
#include "kit/league/slot_move.h"
#include "kit/mail/mail_programs.h"
#include "platform/failure.h"
#include "setup/config_editor.h"
#include "setup/nodelist_compiler.h"

namespace kit {

namespace {

// The co-ordinator's own name changed in `config` (or a change of it
// stopped midway): its slot in the league's database goes with it, as a
// member's does with rename-member, and no member's name may be taken.
// Gives the rename to finish once the configuration is written.
std::optional<PendingRename> RenamingCoordinator(
    Bbs& bbs, const core::Configuration& config, const std::string& old_name) {
  if (!bbs.IsCoordinator()) return std::nullopt;
  std::optional<PendingRename> pending = PendingRenameOf(bbs);
  if (pending && pending->address != bbs.Address()) pending.reset();
  const std::string name = FieldText(config.bbs_name);
  if (exchange::SlotKey(name) == exchange::SlotKey(old_name)) return pending;
  std::vector<setup::NodeListEntry> entries;
  try {
    if (bbs.context().folders.Status(bbs.ModulePath(setup::kNodeListFile)))
      entries = setup::ReadNodeList(bbs.context().files(),
                                    bbs.ModulePath(setup::kNodeListFile));
  } catch (const platform::Failure&) {
  }
  for (const NamePair& pair : NamePairs(bbs.Address(), name, entries)) {
    if (pair.first == bbs.Address())
      throw KitError("bbs-name \"" + Shown(name) +
                     "\" is refused: " + NamePairText(pair, bbs.Address()) +
                     "; choose another; nothing was changed");
  }
  if (pending) return pending;
  MoveSlot(bbs, core::Trim(config.node_id), old_name, name, Moving::kCheckOnly);
  const PendingRename rename{bbs.Address(), old_name};
  BeginRename(bbs, rename);
  return rename;
}

// The words of a config run: the KEY=VALUE changes, the bare KEYs whose
// settings are shown, and a member's registered-name=, the kit's own: the
// name the co-ordinator has renamed it to. Each is checked before
// anything is written.
struct ConfigWords {
  std::vector<std::pair<std::string, std::string>> changes;
  std::vector<std::string> asked;
  std::optional<std::string> registered;
};

ConfigWords ReadConfigWords(Bbs& bbs,
                            const std::vector<setup::NamedSetting>& named,
                            const std::vector<std::string>& words) {
  ConfigWords read;
  for (const std::string& word : words) {
    const size_t equals = word.find('=');
    const std::string key = word.substr(0, equals);
    if (key == kRegisteredNameKey && equals != std::string::npos) {
      if (bbs.IsCoordinator())
        throw UsageError(std::string(kRegisteredNameKey) +
                         " is a member's: the co-ordinator registers the "
                         "names itself (tlm-kit rename-member)");
      read.registered =
          CheckText(word.substr(equals + 1), kRegisteredNameKey, 35);
      continue;
    }
    bool known = false;
    for (const setup::NamedSetting& setting : named)
      known |= setting.name == key;
    if (!known)
      throw UsageError("\"" + OneLine(key) +
                       "\" is no setting's name (tlm-kit config " +
                       Shown(bbs.root()) + " lists them)");
    if (equals == std::string::npos)
      read.asked.push_back(key);
    else
      read.changes.emplace_back(key, word.substr(equals + 1));
  }
  return read;
}

// The changed configuration written with the tail of the file kept, the
// change logged, and a renamed co-ordinator's slot moved to its new name.
void SaveChanges(Context& context, Bbs& bbs, core::Configuration& config,
                 const ConfigWords& words, const std::string& old_name) {
  if (!setup::SaveableConfiguration(config))
    throw KitError(
        "network-address \"" + Shown(FieldText(config.network_address)) +
        "\" is not an address the setup can save; nothing was changed");
  setup::DeriveSavedFields(config);
  const std::optional<PendingRename> own_rename =
      RenamingCoordinator(bbs, config, old_name);
  const std::string path = bbs.ModulePath(core::kConfigurationFile);
  const auto status = context.folders.Status(path);
  WriteWhole(context, path,
             core::ConfigurationFileBytes(
                 config, ReadIfPresent(context, path).value_or("")),
             status ? status->mode : 0644);
  std::string list;
  for (const auto& [key, value] : words.changes)
    list += (list.empty() ? "" : ", ") + key + "=" +
            setup::SettingValue(config, key);
  bbs.Log("config", "set " + list);
  if (own_rename) {
    const SlotMove moved =
        FinishRename(bbs, *own_rename, FieldText(config.bbs_name),
                     core::Trim(config.node_id));
    if (moved.slot != 0)
      context.out << "The co-ordinator's slot " << moved.slot << " with "
                  << moved.scores
                  << " score(s) goes by its new name; the next cycle sends "
                     "the standings with it.\n";
  }
}

// The co-ordinator files a member's packets under the name it registered:
// a member renamed here waits for its rename there.
void SettleRegisteredName(Context& context, Bbs& bbs,
                          const core::Configuration& config,
                          const ConfigWords& words,
                          const std::string& old_name) {
  const std::string name = FieldText(config.bbs_name);
  const std::string known =
      words.registered
          ? *words.registered
          : (bbs.RegisteredName().empty() ? old_name : bbs.RegisteredName());
  const std::string pending =
      exchange::SlotKey(known) == exchange::SlotKey(name) ? "" : known;
  if (pending != bbs.RegisteredName()) {
    bbs.SetState(kRegisteredNameKey, pending);
    bbs.Log("config", pending.empty()
                          ? "the co-ordinator knows this BBS by its name"
                          : "renamed; the co-ordinator knows it as " + pending);
  }
  if (!pending.empty())
    context.out << RenamePendingText(bbs, name, pending) << "\n";
  else if (!bbs.RegisteredName().empty() || words.registered)
    context.out << kRegisteredNameKey << "=" << Shown(name) << "\n";
}

}  // namespace

int RunConfig(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  bbs.Require();
  // Listing the settings changes nothing and waits for nothing.
  std::optional<BbsLock> bbs_lock;
  const bool changing =
      std::any_of(arguments.words.begin(), arguments.words.end(),
                  [](const std::string& word) {
                    return word.find('=') != std::string::npos;
                  });
  if (changing) bbs_lock.emplace(bbs, BbsLock::kSettings, "config");
  // What a change does depends on the role (a renamed co-ordinator's slot
  // moves, a member's name waits for its co-ordinator): never guessed.
  if (changing && bbs.Role() != kCoordinator && bbs.Role() != kMember)
    throw KitError(std::string(kStateFile) + " of " + Shown(bbs.root()) +
                   " names no role it can be read for: nothing was changed");
  const std::vector<setup::NamedSetting> named = setup::NamedSettings();
  const ConfigWords words = ReadConfigWords(bbs, named, arguments.words);
  std::unique_ptr<platform::FolderLock> lock;
  if (!words.changes.empty()) lock = LockModule(bbs, "set them");
  const auto read = bbs.Config();
  if (!read)
    throw KitError("no TLM-IBBS.CFG in " + Shown(bbs.Path("module")) +
                   ": run tlm-kit init in an empty folder");
  core::Configuration config = *read;
  const std::string old_name = FieldText(config.bbs_name);
  for (const auto& [key, value] : words.changes) {
    const std::string refused = setup::ApplySetting(config, key, value);
    if (!refused.empty())
      throw KitError(key + " \"" + OneLine(value) + "\" " + refused +
                     "; nothing was changed");
  }
  if (!words.changes.empty())
    SaveChanges(context, bbs, config, words, old_name);
  for (const setup::NamedSetting& setting : named) {
    if (!words.asked.empty() &&
        std::find(words.asked.begin(), words.asked.end(), setting.name) ==
            words.asked.end())
      continue;
    context.out << setting.name << "="
                << Shown(setup::SettingValue(config, setting.name)) << "\n";
  }
  if (!bbs.IsCoordinator())
    SettleRegisteredName(context, bbs, config, words, old_name);
  return kExitOk;
}

int RunUpgrade(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  bbs.Require();
  const BbsLock bbs_lock(bbs, BbsLock::kSettings, "upgrade");
  const std::string programs =
      FindPrograms(context, arguments.Get("--programs"));
  const auto lock = LockModule(bbs, "upgrade");
  // A BBS of an earlier kit has its mail programs' logs readable by all,
  // and a binkd that takes any file from its peers.
  bbs.KeepLogsPrivate();
  const std::string cfg = ReadWhole(context, MailerSettings(bbs));
  std::vector<std::string> limits;
  const std::string upgraded = MailerOf(bbs).Upgraded(context, cfg, limits);
  if (!limits.empty()) {
    WriteWhole(context, MailerSettings(bbs), upgraded, 0600);
    const Mailer& mailer = MailerOf(bbs);
    const std::string settings(mailer.SettingsFile());
    bbs.Log("upgrade", settings + ": the limits on what " +
                           std::string(mailer.Name()) + " takes added");
    context.out << settings << ": " << mailer.Name()
                << " now takes only the league's files (added: "
                << limits.size() << " line(s) of the kit's template)\n";
  }
  const std::vector<std::string> differing = DifferingCopies(bbs, programs);
  for (const std::string& program : differing) {
    CopyProgram(context, platform::JoinPath(programs, program),
                bbs.Path("module/" + program));
    bbs.Log("upgrade", "module/" + program + " replaced by " +
                           platform::JoinPath(programs, program));
    context.out << "module/" << program << ": now the installed "
                << Shown(platform::JoinPath(programs, program)) << "\n";
  }
  if (differing.empty())
    context.out << "module/ holds the installed TLM-IBBS and DIRLIST of "
                << Shown(programs) << " already\n";
  // The batch commands start anew each time; the server goes on running the
  // tlm-kit that started it, also after a new package replaced that one.
  if (const long pid = MailerOf(bbs).ServerPid(bbs))
    context.out << "The " << MailerOf(bbs).Name()
                << " server of this BBS runs (" << MailerOf(bbs).Name()
                << " pid " << pid
                << ") under the tlm-kit serve that started it: restart it so "
                   "it runs the installed one: systemctl restart '"
                << ServerUnit(bbs.root())
                << "' (without the units: stop tlm-kit serve, start it "
                   "again)\n";
  return kExitOk;
}

}  // namespace kit
