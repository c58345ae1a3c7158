#ifndef KIT_BBS_BBS_H_
#define KIT_BBS_BBS_H_

// One BBS folder as tlm-kit lays it out, and what the kit keeps about it:
//
//   module/   TLM-IBBS, DIRLIST, TLM-IBBS.CFG; the co-ordinator's node list
//   game/     the game's export, send flag and top-ten file
//   data/     outgoing packets until crashmail holds its own copy
//   netmail/  the module's N.msg messages until crashmail exports them
//   inbound/  files binkd received
//   outbound/ binkd's queue (outbound.ZZZ for other zones)
//   log/      every log; the kit's own is log/tlm-kit.log (mode 600)
//   fido/     crashmail.prefs, binkd.cfg (mode 600), tlm-kit.conf (the
//             kit's state: role, address, listen) and the mail programs'
//             working folders
//
// Paths are host paths below the folder's absolute path. The module's
// configuration is read through core::Configuration only. Every message
// the kit logs passes the redaction of the BBS's session passwords.

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/configuration.h"
#include "exchange/mail_program.h"
#include "exchange/packet_name.h"
#include "kit/bbs/context.h"

namespace kit {

// Every folder of a BBS, relative to it, parents first. The mail programs
// need all of theirs: binkd stops "error in configuration files" without
// fido/insecure or fido/partial, crashmail fails quietly without fido/tmp,
// fido/attach or fido/bad.
extern const char* const kBbsFolders[14];
// One of the configuration's six path settings: the editor's name for it,
// its field, and the BBS folder it names.
struct PathSetting {
  const char* name;
  std::string core::Configuration::*field;
  const char* folder;
};
// The six, in field order.
inline constexpr PathSetting kPathSettings[6] = {
    {"game-path", &core::Configuration::game_path, "game"},
    {"ibbs-path", &core::Configuration::ibbs_path, "module"},
    {"data-path", &core::Configuration::data_path, "data"},
    {"msg-path", &core::Configuration::msg_path, "netmail"},
    {"inbound-path", &core::Configuration::inbound_path, "inbound"},
    {"logs-path", &core::Configuration::logs_path, "log"},
};

inline constexpr char kStateFile[] = "fido/tlm-kit.conf";
inline constexpr char kKitLog[] = "log/tlm-kit.log";
// The logs KeepLogsPrivate keeps at mode 600.
extern const char* const kPrivateLogs[3];
inline constexpr char kCoordinator[] = "coordinator";
inline constexpr char kMember[] = "member";
// The longest BBS folder path: every path setting's folder fits the bytes
// of its configuration field, and the data folder's path with "/" and a
// packet name the subject of a message (one byte of which ends it).
constexpr size_t LongestRoot() {
  size_t folder = 0;
  for (const PathSetting& setting : kPathSettings)
    folder = std::max(folder, std::string_view(setting.folder).size());
  // The folder's path: the BBS folder, "/" and the folder's name.
  const size_t in_field = core::Configuration::kGamePath.width - 1 - folder;
  const size_t in_subject = exchange::StoredMessage::kSubject.width - 1 -
                            std::string_view("/data/").size() -
                            exchange::kPacketNameLength;
  return std::min(in_field, in_subject);
}
inline constexpr size_t kLongestRoot = LongestRoot();
static_assert(kLongestRoot == 52, "the sysop's guide names the limit");

// What stands in place of a secret in every line the kit shows or logs.
inline constexpr char kRedactionMask[] = "********";

// `text` with every place a secret stands in it, overlapping places
// included, as one kRedactionMask per run of covered bytes. The result
// holds none of the secrets unless a secret holds the mask's own "*".
std::string RedactSecrets(std::string_view text,
                          const std::vector<std::string>& secrets);

class Bbs {
 public:
  // `folder` as given on the command line; made absolute. An empty one is
  // a UsageError (an unset shell variable must not mean "here").
  Bbs(Context& context, const std::string& folder);

  Context& context() const { return context_; }
  const std::string& root() const { return root_; }
  // The host path of a path relative to the folder ("" : the folder).
  std::string Path(std::string_view relative) const;
  // The host path of one of the module's files (core::kConfigurationFile,
  // core::kNodeFile, setup::kNodeListFile) in its folder module/.
  std::string ModulePath(std::string_view name) const;

  // Whether the kit's state file is there; Require throws KitError when not,
  // and when fido/binkd.cfg is there but cannot be read: a run that cannot
  // know the session passwords stops before it shows anything.
  bool SetUp();
  void Require();
  // The state file's KEY=VALUE lines (read once).
  const std::map<std::string, std::string>& State();
  // Sets (or, with "", removes) one KEY=VALUE line of the state file,
  // which is written whole; the other lines stay as they were.
  void SetState(const std::string& key, const std::string& value);
  std::string Role() { return StateValue("role"); }
  std::string Address() { return StateValue("address"); }
  std::string Listen() { return StateValue("listen"); }
  bool IsCoordinator() { return Role() == kCoordinator; }
  // A member renamed with tlm-kit config: the name its co-ordinator knows
  // it by, until the co-ordinator has renamed it too ("" when the two
  // agree).
  std::string RegisteredName() { return StateValue("registered-name"); }

  // The module's configuration record, or nullopt when TLM-IBBS.CFG is
  // missing or shorter than 2 bytes (the module's own test). Read anew on
  // each call.
  std::optional<core::Configuration> Config();

  // One line "YYYY-MM-DD HH:MM:SS COMMAND: MESSAGE" in log/tlm-kit.log,
  // passwords redacted, control bytes as glyphs. A log that cannot be
  // written loses the line: it never stops a run.
  void Log(std::string_view command, std::string_view message);

  // Run as root, a KitError when the folder, log/, fido/ or module/ can be
  // written by users other than its owner and root: they could put a
  // symlink where the kit or a mail program expects its own file. The line
  // names the folder, its mode and owner and the chmod that mends it.
  // Missing folders pass (init makes them).
  void RefuseSharedFolders();

  // Every symlink among the kit's entries: a folder of kBbsFolders or
  // fido/refused that is one, or an entry of the BBS folder or of those
  // folders. Each is a path relative to the folder; the kit never follows
  // one and a run that meets one stops there.
  std::vector<std::string> Symlinks();

  // A KitError when a file the mail programs write in the folder (their
  // logs, binkd's pid file, crashmail's stats and dupes), log/, fido/,
  // module/ or the module's programs is a symlink: run by the kit, perhaps
  // as root, they would write (or run) where it points. Called before each
  // program is run.
  void RefuseSymlinkedMailFiles();

  // The logs a password or a session's digest can stand in (binkd's,
  // crashmail's, the kit's own) made private: mode 600, each made empty
  // beforehand when missing, so that a mail program appends to a private
  // file. A failure is the caller's (platform::Failure).
  void KeepLogsPrivate();

  // The session passwords in fido/binkd.cfg (read once), and any that the
  // running command is about to write (AddSecret), each replaced by
  // kRedactionMask in Redact (RedactSecrets). A binkd.cfg that cannot be
  // read is a KitError, never an empty list.
  void AddSecret(const std::string& secret);
  std::string Redact(std::string_view text);

 private:
  std::string StateValue(const std::string& key);
  void LoadSecrets();

  Context& context_;
  std::string root_;
  std::optional<std::map<std::string, std::string>> state_;
  std::optional<std::vector<std::string>> secrets_;
  std::vector<std::string> added_secrets_;
};

// The module's run lock of the BBS's module folder, held while the
// returned object lives, so no TLM-IBBS run of a schedule reads half a
// change; KitError saying `what` to do later when a run held it 30 s.
std::unique_ptr<platform::FolderLock> LockModule(Bbs& bbs,
                                                 const std::string& what);

// Trimmed right of blanks and NULs, as the kit reads a fixed field.
std::string FieldText(std::string_view field);

}  // namespace kit

#endif  // KIT_BBS_BBS_H_
