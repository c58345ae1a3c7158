#include "kit/mail/inbound_filing.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "core/text.h"
#include "exchange/bbs_index.h"
#include "exchange/packet.h"
#include "exchange/packet_name.h"
#include "exchange/score_record.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/league/filing_order.h"
#include "kit/league/module_run.h"
#include "kit/mail/mail_programs.h"
#include "kit/mail/sessions.h"
#include "platform/failure.h"

namespace kit {

namespace {

// How long binkd is given to log a file it has put in the inbound.
constexpr std::chrono::milliseconds kLateLogLine{2000};

std::string KindText(platform::EntryKind kind) {
  switch (kind) {
    case platform::EntryKind::kDirectory:
      return "a folder";
    case platform::EntryKind::kSymlink:
      return "a symbolic link";
    case platform::EntryKind::kFifo:
      return "a FIFO";
    default:
      return "a special file";
  }
}

std::string SenderText(const std::string& sender) {
  return sender.empty() ? "" : " (from " + sender + ")";
}

// The member of the league whose Node ID names the packet, or nullptr.
const Peer* ClaimedMember(const std::vector<Peer>& peers,
                          const std::string& name) {
  const std::string owner =
      exchange::ParsePacketName(core::Upper(name)).owner();
  for (const Peer& peer : peers) {
    if (!peer.node_id.empty() && exchange::NamesAPacket(peer.node_id) &&
        exchange::PacketPrefix(peer.node_id) == owner)
      return &peer;
  }
  return nullptr;
}

// Why the module left a packet in the inbound, told from what the kit sees
// of it: the module itself refuses files that are not whole packets and
// packets whose records disagree, and passes over names of no member or,
// on a member, of another BBS.
std::string WhyLeft(Bbs& bbs, const platform::Entry& entry,
                    const std::vector<Peer>& peers, const std::string& sender) {
  if (entry.status.kind != platform::EntryKind::kRegular)
    return "it is " + KindText(entry.status.kind) + ", not a packet file";
  if (entry.status.size != exchange::kPacketLength)
    return "its " + std::to_string(entry.status.size) + " bytes are not the " +
           std::to_string(exchange::kPacketLength) + " of a packet";
  const std::optional<core::Configuration> config = bbs.Config();
  const std::string own_id = config ? core::Trim(config->node_id) : "";
  const exchange::PacketNameParts parts =
      exchange::ParsePacketName(core::Upper(entry.name));
  if (!bbs.IsCoordinator()) {
    if (!exchange::IsPacketFor(entry.name, own_id))
      return "it is not addressed to this BBS (its Node ID " +
             Shown(parts.node_id) + ", this BBS's " + own_id + ")";
    return "the module did not take it (log/TLM-IBBS.LOG)";
  }
  if (const Peer* peer = ClaimedMember(peers, entry.name)) {
    const std::string carried =
        core::TrimRight(exchange::ScoreRecord::kBbsName.In(
            ReadIfPresent(bbs.context(), bbs.Path("inbound/" + entry.name))
                .value_or("")));
    if (exchange::SlotKey(carried) != exchange::SlotKey(peer->name))
      return "it is sent as \"" + Shown(carried) + "\", but " + peer->address +
             " is in the node list as \"" + Shown(peer->name) +
             "\"; nothing of it is filed: if that member changed its BBS "
             "name, rename it here too (tlm-kit rename-member " +
             bbs.root() + " --address " + peer->address + " --name '" +
             Shown(carried) +
             "'), or its sysop sets bbs-name back with tlm-kit config; then "
             "it sends again";
    return "its records disagree about who sent it (the packet of " +
           peer->address + " names another BBS inside)";
  }
  std::string why = "its Node ID " + Shown(parts.node_id) + " is no member's";
  if (!sender.empty() && !IsPeer(peers, sender))
    why += ": its sender " + sender + " is no longer a member of the league";
  return why;
}

// Refuse, and the problem that says so. An entry that cannot be moved
// (its folder not writable, the disk full) is a problem of its own; the
// others are still moved.
void MoveRefused(Bbs& bbs, Report& report, const std::string& name,
                 const std::string& note, const std::string& said) {
  try {
    const std::string target = Refuse(bbs, report.command(), name, note);
    report.Fail(said + "; moved to " + kRefusedFolder + "/" + Shown(target));
  } catch (const platform::Failure& failure) {
    report.Fail(said + "; it could not be moved to " + kRefusedFolder + " (" +
                failure.what() + ")");
  }
}

// The files binkd received, oldest first, from the recent part of its log.
std::vector<ReceivedFile> RecentlyReceived(Bbs& bbs) {
  return MailerOf(bbs).Recent(bbs, false).received;
}

}  // namespace

namespace {

// Each file binkd received, by the name it was saved under; the last
// arrival of a name counts.
std::map<std::string, ReceivedFile> Arrivals(Bbs& bbs) {
  std::map<std::string, ReceivedFile> arrivals;
  for (ReceivedFile& file : RecentlyReceived(bbs))
    arrivals[file.saved] = std::move(file);
  return arrivals;
}

// The whole packets in the inbound, each with the peer its name claims as
// its sender: a member takes only its own results, all from the hub; the
// hub the packets of its members, each from that member.
std::vector<std::pair<std::string, const Peer*>> ClaimedPackets(
    Bbs& bbs, const std::vector<Peer>& peers) {
  const std::optional<core::Configuration> config = bbs.Config();
  const std::string own_id = config ? core::Trim(config->node_id) : "";
  std::vector<std::pair<std::string, const Peer*>> packets;
  for (const platform::Entry& entry :
       bbs.context().folders.ListAll(bbs.Path("inbound"))) {
    // Only a whole packet can be filed; the module refuses the others.
    if (entry.status.kind != platform::EntryKind::kRegular ||
        entry.status.size != exchange::kPacketLength ||
        !exchange::ListsPacket(entry.name))
      continue;
    const Peer* sender = nullptr;
    if (!bbs.IsCoordinator()) {
      if (!peers.empty() && exchange::IsPacketFor(entry.name, own_id))
        sender = &peers.front();
    } else {
      sender = ClaimedMember(peers, entry.name);
    }
    if (sender != nullptr) packets.emplace_back(entry.name, sender);
  }
  return packets;
}

// Why a packet no session of its sender brought is refused, and what the
// sysop can do; `from` is the address binkd logged, as shown.
std::string RefusalReason(Bbs& bbs, const Peer& sender,
                          const ReceivedFile* arrival,
                          const std::string& from) {
  const std::string claimed =
      bbs.IsCoordinator()
          ? "member " + sender.address + " (" + Shown(sender.name) + ")"
          : "the hub " + sender.address;
  std::string why;
  if (arrival == nullptr) {
    const Mailer& mailer = MailerOf(bbs);
    why = std::string(mailer.Name()) + "'s log (" +
          std::string(mailer.LogFile()) +
          ") names no session that brought it, so nothing shows that " +
          claimed + " sent it";
  } else if (arrival->from != sender.address) {
    why = "it is named as a packet of " + claimed +
          ", but came in the session of " + from;
  } else {
    why = "it came from " + from +
          " in a session its password did not protect, so nothing shows "
          "that " +
          claimed + " sent it";
  }
  why += "; nothing of it is filed";
  if (!bbs.IsCoordinator())
    why += ": the next receive fetches the hub's own result";
  else if (arrival != nullptr && arrival->from != sender.address)
    why += ": ask the sysop of " + from + " why it sent it";
  else
    why += ": if " + sender.address +
           " did send it, its next send brings it in its own session";
  return why;
}

}  // namespace

std::map<std::string, std::string> Senders(Bbs& bbs) {
  std::map<std::string, std::string> senders;
  for (const auto& [saved, file] : Arrivals(bbs)) senders[saved] = file.from;
  return senders;
}

void RefuseUnauthenticated(Bbs& bbs, Report& report,
                           const std::vector<Peer>& peers) {
  // Listed before the log is read: binkd logs a file just after it puts it
  // in the inbound.
  const std::vector<std::pair<std::string, const Peer*>> packets =
      ClaimedPackets(bbs, peers);
  if (packets.empty()) return;
  std::map<std::string, ReceivedFile> arrivals = Arrivals(bbs);
  // binkd puts a file in the inbound and then logs it: a server slowed
  // down between the two must not make its sender's packet look like one
  // that no session brought. The log is read once more, a moment later.
  const bool unlogged = std::any_of(
      packets.begin(), packets.end(),
      [&](const auto& packet) { return arrivals.count(packet.first) == 0; });
  if (unlogged) {
    bbs.context().folders.Pause(kLateLogLine);
    arrivals = Arrivals(bbs);
  }
  for (const auto& [name, sender] : packets) {
    const auto it = arrivals.find(name);
    const ReceivedFile* arrival = it == arrivals.end() ? nullptr : &it->second;
    if (arrival != nullptr && arrival->authenticated &&
        arrival->from == sender->address)
      continue;
    // The address binkd logged, as another BBS's text.
    const std::string from = arrival == nullptr ? "" : Shown(arrival->from);
    const std::string why = RefusalReason(bbs, *sender, arrival, from);
    MoveRefused(
        bbs, report, name, (from.empty() ? "" : "from " + from + ": ") + why,
        "inbound/" + Shown(name) + SenderText(from) + " was refused: " + why);
  }
}

std::string Refuse(Bbs& bbs, const std::string& command,
                   const std::string& name, const std::string& why) {
  Context& context = bbs.context();
  const std::string folder = bbs.Path(kRefusedFolder);
  context.folders.MakeDirectories(folder);
  // A name refused before keeps its file: the new one gets ".1", ".2"...
  std::string target = name;
  for (int n = 1;
       context.folders.Status(platform::JoinPath(folder, target)) ||
       context.folders.Status(platform::JoinPath(folder, target + kWhySuffix));
       ++n)
    target = name + "." + std::to_string(n);
  // The note first: a packet in fido/refused is never without its reason.
  WriteWhole(context, platform::JoinPath(folder, target + kWhySuffix),
             why + "\n", 0644);
  context.folders.RenameOver(bbs.Path("inbound/" + name),
                             platform::JoinPath(folder, target));
  bbs.Log(command, "inbound/" + name + " refused, moved to " +
                       std::string(kRefusedFolder) + "/" + target + ": " + why);
  return target;
}

void Toss(Bbs& bbs, Report& report) {
  const Tosser& tosser = TosserOf(bbs);
  const std::optional<std::vector<std::string>> untossed =
      tosser.Toss(bbs, report);
  if (!untossed) return;
  for (const std::string& name : *untossed) {
    const std::string why = std::string(tosser.Name()) +
                            " could not toss it: not a mail packet it reads (" +
                            std::string(tosser.LogFile()) + ")";
    MoveRefused(bbs, report, name, why,
                "inbound/" + Shown(name) + " was refused: " + why);
  }
}

std::string InsecureRemedy(const std::string& name) {
  if (exchange::ListsPacket(name))
    return "a packet counts only in its sender's own session with its "
           "password, so this one is never filed: remove it; the sender's "
           "next send brings its packet again";
  return "move it to inbound/ if it is expected, else remove it";
}

void NameInsecureFiles(Bbs& bbs, Report& report,
                       const std::vector<Peer>& peers) {
  Context& context = bbs.context();
  const std::string folder = bbs.Path(kInsecureFolder);
  if (!context.folders.Status(folder)) return;
  const std::vector<platform::Entry> entries = context.folders.ListAll(folder);
  if (entries.empty()) return;
  const std::map<std::string, std::string> senders = Senders(bbs);
  for (const platform::Entry& entry : entries) {
    const auto it = senders.find(entry.name);
    const std::string sender = it == senders.end() ? "" : it->second;
    const std::string shown =
        std::string(kInsecureFolder) + "/" + Shown(entry.name);
    if (!sender.empty() && !IsPeer(peers, sender) && bbs.IsCoordinator()) {
      report.Fail(
          shown + " came from " + sender +
          ", which is no longer a member of the league: tlm-kit check " +
          bbs.root() + " --remove-orphans removes it");
    } else if (!sender.empty()) {
      report.Fail(shown + " came from " + sender +
                  " without a session password (before its node line was "
                  "read?): " +
                  InsecureRemedy(entry.name));
    } else {
      report.Fail(shown + " came in without a session password (from a BBS " +
                  std::string(MailerOf(bbs).SettingsFile()) +
                  " does not know): " + InsecureRemedy(entry.name));
    }
  }
}

int SetAsideSuperseded(Bbs& bbs, const std::string& command) {
  Context& context = bbs.context();
  const std::optional<core::Configuration> config = bbs.Config();
  if (!config) return 0;
  const std::string own_id = core::Trim(config->node_id);
  // Only whole results count: a damaged one is the module's to refuse,
  // and must not cost the game the last good one.
  std::vector<std::string> results;
  for (const platform::Entry& entry :
       context.folders.ListAll(bbs.Path("inbound"))) {
    if (entry.status.kind == platform::EntryKind::kRegular &&
        entry.status.size == exchange::kPacketLength &&
        exchange::IsPacketFor(entry.name, own_id))
      results.push_back(entry.name);
  }
  if (results.size() < 2) return 0;
  std::vector<std::string> received;
  for (ReceivedFile& file : RecentlyReceived(bbs))
    received.push_back(std::move(file.name));
  std::vector<std::string> ordered = ArrivalOrder(results, received);
  const std::string newest = ordered.back();
  ordered.pop_back();
  const std::string folder = bbs.Path(kSupersededFolder);
  context.folders.MakeDirectories(folder);
  for (const std::string& name : ordered) {
    context.folders.RenameOver(bbs.Path("inbound/" + name),
                               platform::JoinPath(folder, name));
    bbs.Log(command, "inbound/" + name + " set aside in " +
                         std::string(kSupersededFolder) + ": inbound/" +
                         newest + " came after it and replaces the top-ten");
  }
  return static_cast<int>(ordered.size());
}

void OrderForFiling(Bbs& bbs, const std::string& command) {
  Context& context = bbs.context();
  std::vector<platform::ListedFile> listed;
  for (const platform::Entry& entry :
       context.folders.ListAll(bbs.Path("inbound"))) {
    if (entry.status.kind == platform::EntryKind::kRegular)
      listed.push_back({entry.name, entry.status.modified});
  }
  for (const Restamp& restamp : FilingTimes(listed)) {
    context.folders.SetModified(bbs.Path("inbound/" + restamp.name),
                                restamp.modified);
    bbs.Log(command, "inbound/" + restamp.name +
                         " dated in its sender's numbered order");
  }
}

int FileInbound(Bbs& bbs, Report& report, const std::vector<Peer>& peers) {
  Context& context = bbs.context();
  const std::string inbound = bbs.Path("inbound");
  std::vector<platform::Entry> before;
  for (platform::Entry& entry : context.folders.ListAll(inbound)) {
    if (exchange::ListsPacket(entry.name)) before.push_back(std::move(entry));
  }
  if (!ModuleStep(bbs, report, "-IBBSIN")) return -1;
  std::set<std::string> after;
  for (const platform::Entry& entry : context.folders.ListAll(inbound))
    after.insert(entry.name);
  int filed = 0;
  std::map<std::string, std::string> senders;
  for (const platform::Entry& entry : before) {
    if (!after.count(entry.name)) {
      ++filed;
      continue;
    }
    if (senders.empty()) senders = Senders(bbs);
    const auto it = senders.find(entry.name);
    const std::string sender = it == senders.end() ? "" : it->second;
    const std::string why = WhyLeft(bbs, entry, peers, sender);
    const std::string said = "inbound/" + Shown(entry.name) +
                             SenderText(sender) +
                             " was refused by TLM-IBBS -IBBSIN: " + why;
    MoveRefused(bbs, report, entry.name,
                (sender.empty() ? "" : "from " + sender + ": ") + why, said);
  }
  return filed;
}

}  // namespace kit
