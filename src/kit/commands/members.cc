// tlm-kit add-member and remove-member: the co-ordinator's league. Both
// check everything first (the values, the node list as the compiler reads
// it, the Node IDs) and only then write, each file whole (aside, then
// renamed over the old one). The node list is the record of who is a
// member: add-member writes it last and remove-member first, so a run
// stopped between its writes is finished by the same command again.
#include <ostream>

#include "core/node_record.h"
#include "core/text.h"
#include "kit/bbs/bbs.h"
#include "kit/bbs/bbs_lock.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/bbs/values.h"
#include "kit/commands/commands.h"
#include "kit/league/bbs_names.h"
#include "kit/league/league.h"
#include "kit/league/node_ids.h"
#include "kit/league/slot_move.h"
#include "kit/mail/mail_programs.h"
#include "kit/mail/mail_settings.h"
#include "platform/failure.h"
#include "setup/nodelist_compiler.h"

namespace kit {

namespace {

struct League {
  std::vector<setup::NodeListEntry> entries;
  std::string tosser_settings;
  std::string mailer_settings;
};

void NeedCoordinator(Bbs& bbs) {
  bbs.Require();
  if (!bbs.IsCoordinator())
    throw KitError(Shown(bbs.root()) +
                   " is a member; only the co-ordinator keeps the league's "
                   "members");
}

League ReadLeague(Bbs& bbs) {
  Context& context = bbs.context();
  League league;
  NodeList list = ReadNodeList(bbs);
  if (!list.unreadable.empty())
    throw KitError(NodeListFaults(list, bbs.root()).front() +
                   "; nothing was changed");
  league.entries = std::move(list.entries);
  league.tosser_settings = ReadWhole(context, TosserSettings(bbs));
  league.mailer_settings = ReadWhole(context, MailerSettings(bbs));
  return league;
}

// Whether an entry is the one `address` names: by the address it holds, or
// for an entry the league cannot use, by its text as written (blanks
// around it aside), which is what check tells the sysop to give.
bool Names(const setup::NodeListEntry& entry, const std::string& address) {
  if (const std::optional<std::string> held = EntryAddress(entry))
    return *held == address;
  // " 1:234/7" and "01:234/7" go with 1:234/7 too.
  const std::string written = core::Trim(entry.address);
  const std::optional<Fido> parsed = ParseFido(written);
  return written == core::Trim(address) ||
         (parsed && parsed->Text() == address);
}

bool Listed(const League& league, const std::string& address) {
  for (const setup::NodeListEntry& entry : league.entries) {
    if (Names(entry, address)) return true;
  }
  return false;
}

// The node file of `entries` as the compiler makes it, every entry checked
// before anything is written.
std::string CompileAll(const std::vector<setup::NodeListEntry>& entries) {
  std::string bytes;
  for (size_t i = 0; i < entries.size(); ++i) {
    try {
      bytes += setup::CompileEntry(entries[i]).ToBytes();
    } catch (const platform::Failure&) {
      throw KitError("entry " + std::to_string(i + 1) +
                     " of the node list, \"" +
                     Shown(core::TrimRight(entries[i].address)) +
                     "\", is not an address the compiler can read: mend or "
                     "remove it in module/TLM-NODE.LST; nothing was changed");
    }
  }
  return bytes;
}

// The mailer's settings written anew, and a running server of this BBS
// made to read them: without that, its next session would still run under
// the old ones (a new member's mail would land in fido/insecure).
void WriteMailerSettings(Bbs& bbs, const std::string& text) {
  Context& context = bbs.context();
  const Mailer& mailer = MailerOf(bbs);
  const auto before = context.folders.Status(MailerSettings(bbs));
  WriteWhole(context, MailerSettings(bbs), text, 0600);
  const Reread reread = mailer.ReadSettingsAgain(
      bbs, before ? before->modified : platform::FileTime{});
  if (reread.pid == 0) return;
  if (reread.read) {
    bbs.Log(std::string(mailer.Name()), "the running server (pid " +
                                            std::to_string(reread.pid) +
                                            ") read its settings again");
    return;
  }
  context.err << "tlm-kit: the running " << mailer.Name() << " server (pid "
              << reread.pid
              << ") did not read its changed settings: restart it (tlm-kit "
                 "serve runs it so that it does)\n";
}

std::string Relative(Bbs& bbs, const std::string& path) {
  return path.rfind(bbs.root() + "/", 0) == 0
             ? path.substr(bbs.root().size() + 1)
             : path;
}

// A new member whose Node ID or name another entry has already.
void RefuseClashes(Bbs& bbs, const std::string& own, const League& league,
                   const std::vector<setup::NodeListEntry>& entries,
                   const std::string& address) {
  for (const NodeIdPair& pair : NodeIdPairs(own, entries)) {
    if (pair.second != address && pair.first != address) continue;
    const std::optional<std::string> near =
        NearbyFreeAddress(address, own, league.entries);
    throw KitError("not added: " + NodeIdPairText(pair, own) +
                   "; the league cannot have both: give the new member another "
                   "address" +
                   (near ? " (" + *near + " has a Node ID of its own)" : "") +
                   "; nothing was changed");
  }
  for (const NamePair& pair : NamePairs(own, OwnName(bbs), entries)) {
    if (pair.second != address) continue;
    throw KitError("not added: " + NamePairText(pair, own) +
                   "; give the new member another name (--name); nothing was "
                   "changed");
  }
}

// The member added, and the limits of the mailer raised for the league's size.
void ReportAdded(Bbs& bbs, const std::string& address, const std::string& name,
                 const std::string& node_id, size_t members,
                 const std::vector<std::string>& raised) {
  std::ostream& out = bbs.context().out;
  out << "Member " << address << " (" << name << ") added: Node ID " << node_id
      << ", " << members << " member(s) in the node list.\n";
  for (const std::string& line : raised) {
    const std::string settings(MailerOf(bbs).SettingsFile());
    bbs.Log("add-member", settings + ": " + line + ", sized for " +
                              std::to_string(members) + " member(s)");
    out << settings << ": " << line << ", sized for " << members
        << " member(s).\n";
  }
}

// What the new member's sysop runs to set its BBS up.
void TellMembersInit(Bbs& bbs, const std::string& own,
                     const std::string& address, const std::string& name,
                     const HostPort& host) {
  std::ostream& out = bbs.context().out;
  out << "Tell its sysop to run, with the same session password in FILE:\n";
  const bool local = host.host.rfind("127.", 0) == 0 ||
                     host.host == "localhost" || host.host == "[::1]";
  std::string listen = bbs.Listen();
  if (listen.empty()) listen = "HOST:PORT";
  const size_t colon = listen.rfind(':');
  const std::string listen_host =
      colon == std::string::npos ? listen : listen.substr(0, colon);
  if (listen_host == "0.0.0.0" || listen_host == "*" || listen_host == "::" ||
      listen_host == "[::]")
    listen = "THIS-HOST-NAME" + listen.substr(colon);
  out << "  tlm-kit init BBS-DIR --role member --address " << address
      << " --name '" << name << "' --sysop NAME --listen "
      << (local ? host.host : "0.0.0.0") << ":" << host.port << " --hub " << own
      << " --hub-host " << listen << " --password-file FILE\n";
  const auto config = bbs.Config();
  if (config)
    out << "(the co-ordinator is " << own << ", "
        << Shown(FieldText(config->bbs_name)) << ")\n";
}

// An entry of the node list that is no address the league can use goes
// by its text as written, which is what check names.
std::string AddressToRemove(const League& league, std::string address) {
  bool hand_written = false;
  for (const setup::NodeListEntry& entry : league.entries)
    hand_written =
        hand_written || (!EntryAddress(entry) &&
                         core::Trim(entry.address) == core::Trim(address));
  if (!hand_written) address = CheckAddress(address, "--address");
  return address;
}

// The node list without the member; what is left must compile: another
// entry the league cannot use is named with its own remedy.
std::vector<setup::NodeListEntry> EntriesLeft(Bbs& bbs, const League& league,
                                              const std::string& address) {
  std::vector<setup::NodeListEntry> entries;
  for (const setup::NodeListEntry& entry : league.entries) {
    if (!Names(entry, address)) entries.push_back(entry);
  }
  const std::vector<std::string> faults =
      NodeListFaults({entries, "", std::nullopt}, bbs.root());
  for (const std::string& fault : faults) {
    if (fault.rfind("entry ", 0) == 0)
      throw KitError("not removed: " + fault + "; nothing was changed");
  }
  return entries;
}

// Mail still waiting for a removed member would never be sent (binkd no
// longer knows the address) and would keep every later run waiting.
void RemoveWaitingMail(Bbs& bbs, const std::string& address,
                       const std::vector<std::string>& waiting) {
  Context& context = bbs.context();
  // The copies a flow file names go before it, so a run stopped between
  // them leaves the flow file to be found by the next.
  for (auto path = waiting.rbegin(); path != waiting.rend(); ++path) {
    RemoveIfThere(context, *path);
  }
  std::string removed;
  for (const std::string& path : waiting)
    removed += (removed.empty() ? "" : ", ") + Shown(Relative(bbs, path));
  if (!removed.empty()) {
    bbs.Log("remove-member",
            "mail waiting for " + address + " removed: " + removed);
    context.out << "Mail that waited for " << address << " removed: " << removed
                << "\n";
  }
}

}  // namespace

int RunAddMember(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  NeedCoordinator(bbs);
  const BbsLock bbs_lock(bbs, BbsLock::kSettings, arguments.command);
  const std::string address =
      CheckAddress(*arguments.Get("--address"), "--address");
  const std::string name = CheckText(*arguments.Get("--name"), "--name", 35);
  const HostPort host = CheckHostPort(*arguments.Get("--host"), "--host");
  const std::optional<std::string> password = ReadPassword(
      context, arguments.Get("--password"), arguments.Get("--password-file"));
  if (!password)
    throw KitError(
        "add-member needs the session password (--password-file FILE, or - "
        "for standard input)");
  bbs.AddSecret(*password);
  const std::string own = bbs.Address();
  if (address == own)
    throw KitError(address + " is the co-ordinator's own address");
  League league = ReadLeague(bbs);
  // A list the league cannot use as it stands is mended first.
  const std::vector<std::string> faults =
      NodeListFaults({league.entries, "", std::nullopt}, bbs.root());
  if (!faults.empty())
    throw KitError("not added: " + faults.front() + "; nothing was changed");
  if (Listed(league, address))
    throw KitError(address +
                   " is a member already (remove-member first to change it)");
  std::vector<setup::NodeListEntry> entries = league.entries;
  entries.push_back({address, name});
  const std::string nodes = CompileAll(entries);
  RefuseClashes(bbs, own, league, entries, address);
  // A ROUTE or node line of an add-member that stopped before its node list
  // was written is replaced by this one's.
  const std::string tosser_settings =
      TosserOf(bbs).WithRoute(league.tosser_settings, address, own);
  // The co-ordinator's mailer sized for the league it now has.
  const Mailer& mailer = MailerOf(bbs);
  std::vector<std::string> raised;
  const std::string mailer_settings = mailer.SizedFor(
      mailer.WithPeer(league.mailer_settings, address, host.Text(), *password),
      entries.size(), raised);

  WriteWhole(context, TosserSettings(bbs), tosser_settings, 0644);
  WriteMailerSettings(bbs, mailer_settings);
  WriteWhole(context, bbs.ModulePath(core::kNodeFile), nodes, 0644);
  WriteWhole(context, bbs.ModulePath(setup::kNodeListFile),
             setup::NodeListText(entries), 0644);
  const std::string node_id =
      core::TrimRight(setup::CompileEntry(entries.back()).node_id);
  bbs.Log("add-member", address + " (" + name + ") at " + host.Text() +
                            " added, Node ID " + node_id);

  ReportAdded(bbs, address, name, node_id, entries.size(), raised);
  TellMembersInit(bbs, own, address, name, host);
  return kExitOk;
}

int RunRemoveMember(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  NeedCoordinator(bbs);
  const BbsLock bbs_lock(bbs, BbsLock::kSettings, arguments.command);
  League league = ReadLeague(bbs);
  // An entry of the node list that is no address the league can use goes
  // by its text as written, which is what check names.
  const std::string address =
      AddressToRemove(league, *arguments.Get("--address"));
  const bool listed = Listed(league, address);
  const Mailer& mailer = MailerOf(bbs);
  const Tosser& tosser = TosserOf(bbs);
  const bool node_line =
      mailer.FindPeer(league.mailer_settings, address).has_value();
  const bool route = tosser.HasRouteOf(league.tosser_settings, address);
  const std::vector<std::string> waiting =
      OutboundOf(bbs).WaitingFor(bbs, address);
  if (!listed && !node_line && !route && waiting.empty())
    throw KitError(Shown(address) + " is not a member of this league");
  const std::vector<setup::NodeListEntry> entries =
      EntriesLeft(bbs, league, address);
  const std::string nodes = CompileAll(entries);

  if (listed)
    WriteWhole(context, bbs.ModulePath(setup::kNodeListFile),
               setup::NodeListText(entries), 0644);
  // Also when a run that stopped after the node list left it behind.
  if (ReadIfPresent(context, bbs.ModulePath(core::kNodeFile)) != nodes)
    WriteWhole(context, bbs.ModulePath(core::kNodeFile), nodes, 0644);
  if (node_line)
    WriteMailerSettings(bbs,
                        mailer.WithoutPeer(league.mailer_settings, address));
  if (route)
    WriteWhole(context, TosserSettings(bbs),
               tosser.WithoutRoute(league.tosser_settings, address), 0644);
  if (listed || node_line || route) {
    bbs.Log("remove-member", address + " removed");
    context.out << "Member " << address << " removed: " << entries.size()
                << " member(s) left in the node list.\n"
                << "Its scores stay in the league's database until TLM-IBBS "
                   "-RESET starts a new season.\n";
  }
  RemoveWaitingMail(bbs, address, waiting);
  return kExitOk;
}

int RunRenameMember(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  NeedCoordinator(bbs);
  const BbsLock bbs_lock(bbs, BbsLock::kSettings, arguments.command);
  const std::string address =
      CheckAddress(*arguments.Get("--address"), "--address");
  const std::string name = CheckText(*arguments.Get("--name"), "--name", 35);
  League league = ReadLeague(bbs);
  std::vector<setup::NodeListEntry> entries = league.entries;
  setup::NodeListEntry* entry = nullptr;
  for (setup::NodeListEntry& e : entries) {
    if (core::TrimRight(e.address) == address && entry == nullptr) entry = &e;
  }
  if (entry == nullptr)
    throw KitError(address + " is not a member of this league");
  // A rename of this member that stopped midway goes on from its old name.
  std::optional<PendingRename> pending = PendingRenameOf(bbs);
  if (pending && pending->address != address) pending.reset();
  const std::string old_name =
      pending ? pending->old_name : core::TrimRight(entry->bbs_name);
  if (old_name == name && !pending) {
    context.out << "Member " << address << " is named " << Shown(name)
                << " already; nothing was changed.\n";
    return kExitOk;
  }
  entry->bbs_name = name;
  const std::string own = bbs.Address();
  for (const NamePair& pair : NamePairs(own, OwnName(bbs), entries)) {
    if (pair.first != address && pair.second != address) continue;
    throw KitError("not renamed: " + NamePairText(pair, own) +
                   "; choose another name; nothing was changed");
  }
  const std::string nodes = CompileAll(entries);
  const std::string node_id = core::Trim(setup::CompileEntry(*entry).node_id);

  const auto lock = LockModule(bbs, "rename it");
  const PendingRename rename{address, old_name};
  if (!pending) {
    MoveSlot(bbs, node_id, old_name, name, Moving::kCheckOnly);
    BeginRename(bbs, rename);
  }
  // The node list first: from now on the module files the member's
  // packets only under the new name, and its slot moves to it.
  WriteWhole(context, bbs.ModulePath(core::kNodeFile), nodes, 0644);
  WriteWhole(context, bbs.ModulePath(setup::kNodeListFile),
             setup::NodeListText(entries), 0644);
  const SlotMove moved = FinishRename(bbs, rename, name, node_id);
  context.out << "Member " << address << " renamed from " << Shown(old_name)
              << " to " << Shown(name) << ": "
              << (moved.slot != 0
                      ? "its slot " + std::to_string(moved.slot) + " with " +
                            std::to_string(moved.scores) +
                            " score(s) goes by the new name"
                      : std::string("no scores of it were filed yet"))
              << ".\n"
              << "Its packets are refused until its sysop runs, with the same "
                 "name:\n  tlm-kit config BBS-DIR 'bbs-name="
              << name << "' '" << kRegisteredNameKey << "=" << name << "'\n";
  return kExitOk;
}

}  // namespace kit
