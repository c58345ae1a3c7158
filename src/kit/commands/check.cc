// tlm-kit check: the health of one BBS, each problem on one line with what
// to do, exit 0 only when all is well. Each probe stands alone: a file it
// cannot read is a problem of its own, and the probes after it still run.
#include <algorithm>
#include <functional>
#include <ostream>
#include <set>

#include "core/node_record.h"
#include "core/text.h"
#include "exchange/bbs_index.h"
#include "exchange/packet.h"
#include "exchange/packet_name.h"
#include "kit/bbs/bbs_lock.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/bbs/installation.h"
#include "kit/bbs/process.h"
#include "kit/commands/batch_steps.h"
#include "kit/commands/commands.h"
#include "kit/commands/seasons.h"
#include "kit/league/bbs_names.h"
#include "kit/league/league.h"
#include "kit/league/node_ids.h"
#include "kit/league/slot_move.h"
#include "kit/mail/delivery.h"
#include "kit/mail/foreign_mail.h"
#include "kit/mail/inbound_filing.h"
#include "kit/mail/mail_programs.h"
#include "kit/mail/mail_settings.h"
#include "kit/mail/messages.h"
#include "kit/mail/outbound.h"
#include "kit/mail/sessions.h"
#include "platform/failure.h"
#include "upgrade/config_upgrade.h"

namespace kit {

namespace {

constexpr uint64_t kInboundDays = 2;
constexpr uint64_t kPartialAge = 86400;

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : ", ") + name;
  return text;
}

class Check {
 public:
  Check(Context& context, const Arguments& arguments)
      : context_(context),
        arguments_(arguments),
        bbs_(context, arguments.bbs),
        report_(bbs_, "check") {}

  int Run();

 private:
  // Runs one probe; a host operation that fails in it is a problem line
  // of its own, and the check goes on.
  void Probe(const std::string& what, const std::function<void()>& probe);
  void Problem(const std::string& text) { report_.Fail(text); }
  uint64_t Age(const platform::FileTime& modified) {
    const int64_t now = context_.folders.Now().seconds;
    return now > modified.seconds ? now - modified.seconds : 0;
  }
  std::vector<platform::Entry> Entries(const std::string& folder) {
    const std::string path = bbs_.Path(folder);
    if (!context_.folders.Status(path)) return {};
    return context_.folders.ListAll(path);
  }

  void ProbeSetUp();
  void ProbeMail();
  void ProbeLeague();
  int Verdict();
  void Configuration();
  void Folders();
  void Symlinks();
  void Programs();
  // The remedy for a node line gone wrong: the member added again, or on
  // a member the BBS set up again.
  std::string AddAgain(const std::string& address);
  // Node lines binkd reads otherwise than the kit wrote them.
  void NodeOptions(const std::string& cfg);
  void MailSettings();
  void Peers();
  void Messages();
  void Inbound();
  // One entry of inbound/ that nothing will take, or that waited too
  // long; `next` is the command that files it, `senders` read once when
  // first needed.
  void InboundFile(const platform::Entry& entry, const std::string& next,
                   std::optional<std::map<std::string, std::string>>& senders);
  // A file binkd began to receive and never finished.
  void Partial();
  // A packet copy that no flow file names, so binkd never sends it.
  void AttachCopies();
  void Refused();
  void Orphans();
  void Insecure();
  void Queue();
  void Server();
  void InstalledCopies();

  Context& context_;
  const Arguments& arguments_;
  Bbs bbs_;
  Report report_;
  std::vector<Peer> peers_;
  bool tosser_refuses_start_ = false;  // a file of its own it cannot read
  // The configuration disagrees with the set-up: a member's hub by the
  // configuration is then no peer the mail programs know.
  bool at_odds_ = false;
};

void Check::Probe(const std::string& what, const std::function<void()>& probe) {
  try {
    probe();
  } catch (const platform::Failure& failure) {
    Problem("could not check " + what + ": " + failure.what());
  } catch (const BusyError&) {
    throw;
  } catch (const KitError& error) {
    // A mail program the probe would run, refused (a symlinked log).
    Problem("could not check " + what + ": " + error.what());
  }
}

int Check::Run() {
  if (!bbs_.SetUp()) {
    context_.out << bbs_.root()
                 << " is not a BBS folder set up by tlm-kit init (no "
                 << kStateFile << "): run tlm-kit init\n";
    return kExitFail;
  }
  bbs_.Require();  // the passwords, before anything is shown
  const BbsLock bbs_lock(bbs_, BbsLock::kBatch, "check");
  ProbeSetUp();
  ProbeMail();
  ProbeLeague();
  Probe("the module's programs", [&] { InstalledCopies(); });
  return Verdict();
}

// The BBS as init set it up: its settings, folders and programs, the
// league's node list and the routes to its peers.
void Check::ProbeSetUp() {
  Probe("the league's peers", [&] { peers_ = LeaguePeers(bbs_); });
  Probe("the configuration", [&] { Configuration(); });
  Probe("the folders", [&] { Folders(); });
  Probe("the symlinks", [&] { Symlinks(); });
  Probe("the programs", [&] { Programs(); });
  const Tosser& tosser = TosserOf(bbs_);
  Probe(std::string(tosser.Name()) + "'s files",
        [&] { tosser_refuses_start_ = tosser.CheckLeftovers(bbs_, report_); });
  Probe("the mail programs' settings", [&] { MailSettings(); });
  if (bbs_.IsCoordinator())
    Probe("the node list", [&] {
      for (const std::string& fault :
           NodeListFaults(ReadNodeList(bbs_), bbs_.root()))
        Problem(fault);
    });
  Probe("the routes and node lines", [&] {
    if (bbs_.IsCoordinator() || !at_odds_) Peers();
  });
}

// The mail on its way: messages, what came in, what was refused or set
// aside, the outbound, the game's export and the server.
void Check::ProbeMail() {
  Probe("the messages", [&] {
    SetAsideForeignMail(bbs_, "check");
    Messages();
  });
  Probe("the inbound", [&] {
    MailerOf(bbs_).NameRefusals(bbs_, "check");
    Inbound();
  });
  Probe("fido/refused", [&] { Refused(); });
  Probe("data/", [&] { Orphans(); });
  Probe("fido/insecure", [&] { Insecure(); });
  Probe("the outbound", [&] { Queue(); });
  Probe("the game's export", [&] {
    if (bbs_.Config())
      if (const std::optional<std::string> missing = ExportMissing(bbs_))
        Problem(*missing);
  });
  Probe("the server", [&] { Server(); });
}

// The league's own records: Node IDs and names shared, a rename stopped
// midway, the seasons.
void Check::ProbeLeague() {
  if (bbs_.IsCoordinator())
    Probe("the node list's Node IDs", [&] {
      for (const NodeIdPair& pair : SharedNodeIds(bbs_))
        Problem(NodeIdPairText(pair, bbs_.Address()) +
                "; give one of them another address (tlm-kit remove-member, "
                "then add-member)");
    });
  if (bbs_.IsCoordinator())
    Probe("the node list's names", [&] {
      for (const NamePair& pair : SharedNames(bbs_))
        Problem(NamePairText(pair, bbs_.Address()) +
                "; give one of them another name (tlm-kit rename-member " +
                bbs_.root() + " --address " + pair.second + " --name NEW)");
    });
  if (bbs_.IsCoordinator())
    Probe("a rename", [&] {
      if (const std::optional<PendingRename> rename = PendingRenameOf(bbs_))
        Problem("the rename of " + rename->address + " from \"" +
                Shown(rename->old_name) +
                "\" stopped midway (its slot in the league's database may "
                "not have moved yet): run the same tlm-kit rename-member (or "
                "config) again; the next cycle finishes it too");
    });
  if (!bbs_.IsCoordinator() && !bbs_.RegisteredName().empty())
    Probe("the BBS's name", [&] {
      const std::string name = OwnName(bbs_);
      if (exchange::SlotKey(name) != exchange::SlotKey(bbs_.RegisteredName()))
        Problem(RenamePendingText(bbs_, name, bbs_.RegisteredName()));
    });
  if (bbs_.IsCoordinator())
    Probe("seasons/", [&] {
      for (const std::string& problem : SeasonProblems(bbs_)) Problem(problem);
    });
}

// The problems found, one a line, else that all is well.
int Check::Verdict() {
  report_.Settle();
  for (const std::string& line : report_.failures())
    context_.out << line << "\n";
  bbs_.Log("check", std::to_string(report_.failures().size()) + " problem(s)");
  if (!report_.failures().empty()) return kExitFail;
  context_.out << (bbs_.IsCoordinator() ? "Co-ordinator " : "Member ")
               << bbs_.Address() << ": all is well\n";
  return kExitOk;
}

void Check::Configuration() {
  const std::optional<core::Configuration> config = bbs_.Config();
  if (!config) {
    Problem("no TLM-IBBS.CFG in " + bbs_.Path("module") +
            ": run tlm-kit init again in an empty folder, or TLM-IBBS -SETUP "
            "in that folder");
    return;
  }
  const uint64_t length =
      LengthOf(context_, bbs_.ModulePath(core::kConfigurationFile));
  if (length == upgrade::kOldConfigurationLength) {
    // The earlier layout: no Node ID, and the module refuses to run on it.
    Problem("TLM-IBBS.CFG is in the " +
            std::to_string(upgrade::kOldConfigurationLength) +
            "-byte layout of the versions before 3.0.0, which TLM-IBBS does "
            "not run on: convert it with CFGUPG in " +
            bbs_.Path("module") + " (cd there, then run CFGUPG)");
    return;
  }
  for (const std::string& line : SettingsAtOdds(bbs_)) {
    Problem(line);
    at_odds_ = true;
  }
  if (core::Trim(config->node_id).empty())
    Problem(
        "TLM-IBBS.CFG holds no Node ID: save it once in TLM-IBBS -SETUP, "
        "C (or run CFGUPG for an old one)");
  for (const PathSetting& setting : kPathSettings) {
    const std::string stored = FieldText((*config).*setting.field);
    const std::string host = context_.files().HostPath(stored);
    const std::string folder = bbs_.Path(setting.folder);
    const std::string remedy =
        ": tlm-kit config " + bbs_.root() + " " + setting.name + "=" + folder;
    if (!context_.folders.Status(host)) {
      Problem("the configuration names the folder " + Shown(stored) +
              ", which does not exist" + remedy);
    } else if (host != folder) {
      Problem("the configuration names " + Shown(stored) + " for " +
              setting.folder + "/, not " + folder + remedy);
    }
  }
}

void Check::Folders() {
  for (const char* folder : kBbsFolders) {
    const std::optional<platform::EntryStatus> status =
        context_.folders.Status(bbs_.Path(folder));
    if (!status || status->kind != platform::EntryKind::kDirectory)
      Problem("folder " + bbs_.Path(folder) + " is missing: mkdir -p " +
              bbs_.Path(folder));
  }
}

void Check::Symlinks() {
  for (const std::string& relative : bbs_.Symlinks()) {
    const std::string path = bbs_.Path(relative);
    const bool folder =
        relative == kRefusedFolder ||
        std::find(std::begin(kBbsFolders), std::end(kBbsFolders), relative) !=
            std::end(kBbsFolders);
    Problem(relative + " is a symlink (to " +
            Shown(context_.folders.ReadLink(path)) +
            "): the kit never follows a symlink in the BBS folder and stops "
            "where it meets one; rm " +
            path + (folder ? " && mkdir " + path : std::string()));
  }
}

void Check::Programs() {
  for (const char* program : {"TLM-IBBS", "DIRLIST"}) {
    if (!context_.folders.Status(bbs_.Path(std::string("module/") + program)))
      Problem(std::string("no ") + program + " in " + bbs_.Path("module") +
              ": tlm-kit upgrade " + bbs_.root() + " puts it there");
  }
}

void Check::MailSettings() {
  // Settings the kit wrote and someone changed or removed.
  const std::string mend =
      ": mend what it names (or put your copy back), or set this BBS up "
      "again with tlm-kit init in an empty folder";
  TosserOf(bbs_).CheckSettings(bbs_, report_, mend, tosser_refuses_start_);
  MailerOf(bbs_).CheckSettings(bbs_, report_, mend);
}

void Check::Peers() {
  const std::string prefs =
      ReadIfPresent(context_, TosserSettings(bbs_)).value_or("");
  const std::string cfg =
      ReadIfPresent(context_, MailerSettings(bbs_)).value_or("");
  const std::function<bool(const Fido&)> routed =
      TosserOf(bbs_).RoutedBy(prefs);
  for (const Peer& peer : peers_) {
    const std::string name = peer.address + " (" + Shown(peer.name) + ")";
    const std::optional<Fido> address = ParseFido(peer.address);
    if (!address) continue;  // named with its remedy by the node list's probe
    if (!routed(*address))
      Problem(name + " has no ROUTE line in " +
              std::string(TosserOf(bbs_).SettingsFile()) +
              ": its mail would be lost; " + RouteAdvice(bbs_, peer.address));
    if (!MailerOf(bbs_).FindPeer(cfg, peer.address))
      Problem(name + " has no node line in " +
              std::string(MailerOf(bbs_).SettingsFile()) + ": " +
              std::string(MailerOf(bbs_).Name()) + " cannot call it; " +
              AddAgain(peer.address));
  }
  NodeOptions(cfg);
}

std::string Check::AddAgain(const std::string& address) {
  return bbs_.IsCoordinator()
             ? "add the member again (tlm-kit remove-member " + bbs_.root() +
                   " --address " + address + " removes it, then add-member)"
             : std::string(
                   "set this BBS up again with tlm-kit init in an empty "
                   "folder");
}

void Check::NodeOptions(const std::string& cfg) {
  for (const PeerFault& fault : MailerOf(bbs_).PeerFaults(cfg))
    Problem(fault.fault + "; " + AddAgain(fault.address) + fault.mend);
}

void Check::Messages() {
  const std::string tosser(TosserOf(bbs_).Name());
  const struct {
    const char* folder;
    std::string what;
  } folders[] = {
      {"netmail", "not exported by " + tosser + " (run send or cycle; see " +
                      std::string(TosserOf(bbs_).LogFile()) + ")"},
      {kHeldFolder,
       "held for want of a route, or left by a run stopped between two "
       "of " +
           tosser +
           "'s batches (add the route if it is missing, rerun send or "
           "cycle)"},
      {"fido/bad",
       "in " + tosser + "'s bad area (lost: look at it, then remove it)"},
  };
  for (const auto& f : folders) {
    const std::string folder = bbs_.Path(f.folder);
    for (const std::string& name : MessageFiles(context_, folder)) {
      const std::optional<std::string> bytes =
          ReadIfPresent(context_, platform::JoinPath(folder, name));
      const std::optional<MessageInfo> message =
          bytes ? ReadMessage(*bytes) : std::nullopt;
      // Exported and kept (no kill/sent): the next run removes it.
      if (message && message->sent) continue;
      Problem("message " + std::string(f.folder) + "/" + name +
              (message ? " for " + message->Destination() : "") + " is " +
              f.what);
    }
  }
}

void Check::Inbound() {
  const std::string next = bbs_.IsCoordinator() ? "cycle" : "receive";
  std::optional<std::map<std::string, std::string>> senders;
  for (const platform::Entry& entry : Entries("inbound"))
    InboundFile(entry, next, senders);
  Partial();
  AttachCopies();
}

void Check::InboundFile(
    const platform::Entry& entry, const std::string& next,
    std::optional<std::map<std::string, std::string>>& senders) {
  const std::string shown = "inbound/" + Shown(entry.name);
  const std::string upper = core::Upper(entry.name);
  const bool netmail =
      upper.size() > 4 && (upper.ends_with(".PKT") || upper.ends_with(".BAD"));
  if (netmail && upper.ends_with(".BAD")) {
    Problem(shown + " is a netmail packet " +
            std::string(TosserOf(bbs_).Name()) +
            " could not toss (not a mail packet it reads): look at it, then "
            "remove it");
  } else if (entry.status.kind != platform::EntryKind::kRegular) {
    Problem(shown +
            " is not a file the league can use: look at it, then "
            "remove it");
  } else if (!netmail && !exchange::ListsPacket(entry.name)) {
    // binkd's skip lines refuse such files; one came before they were
    // there, or by hand.
    if (!senders) senders = Senders(bbs_);
    const auto sender = senders->find(entry.name);
    Problem(shown +
            (sender != senders->end() ? " (from " + sender->second + ")"
                                      : std::string()) +
            " is no file of the league (its packets are TM*, its netmail "
            "packets *.pkt), and nothing takes it: look at it, then remove "
            "it");
  } else if (Age(entry.status.modified) >= kInboundDays * 86400) {
    const std::string waited =
        shown + " has waited " +
        std::to_string(Age(entry.status.modified) / 86400) + " days";
    // The module files only the league's packets; anything else stays.
    if (exchange::ListsPacket(entry.name))
      Problem(waited + ": run " + next +
              "; if it stays, it is addressed to no BBS this one knows "
              "(look at it, then remove it)");
    else
      Problem(waited +
              " and is no packet of the league, which the module never "
              "takes: look at it, then remove it");
  }
}

void Check::Partial() {
  for (const platform::Entry& entry : Entries("fido/partial")) {
    if (Age(entry.status.modified) > kPartialAge)
      Problem("fido/partial/" + Shown(entry.name) + " is a file " +
              std::string(MailerOf(bbs_).Name()) + " began to receive " +
              AgeText(Age(entry.status.modified)) +
              " ago and never finished: the sender sends it anew; remove it");
  }
}

void Check::AttachCopies() {
  const ::kit::Queue queue = OutboundOf(bbs_).Read(bbs_);
  std::vector<std::string> unqueued =
      TosserOf(bbs_).UnqueuedCopies(bbs_, queue);
  if (!unqueued.empty()) {
    // One binkd sent before it was stopped: the next run removes it.
    const std::set<std::string> sent = SentCopies(bbs_);
    std::erase_if(unqueued, [&](const std::string& copy) {
      return sent.count(copy) != 0;
    });
  }
  const std::string tosser(TosserOf(bbs_).Name());
  for (const std::string& copy : unqueued)
    Problem(std::string(TosserOf(bbs_).CopiesFolder()) + "/" + Shown(copy) +
            " is a packet copy that no flow file names, so " +
            std::string(MailerOf(bbs_).Name()) + " never sends it (" + tosser +
            " writes none when the disk is full): remove it; the next send "
            "or cycle sends anew");
}

void Check::Refused() {
  for (const platform::Entry& entry : Entries(kRefusedFolder)) {
    if (entry.name.ends_with(kWhySuffix)) continue;
    const std::string path =
        bbs_.Path(std::string(kRefusedFolder) + "/" + entry.name);
    const std::string why =
        ReadIfPresent(context_, path + kWhySuffix).value_or("refused");
    // The note begins "from ADDR: " when binkd's log named the sender.
    std::string sender;
    if (why.rfind("from ", 0) == 0 && why.find(": ") != std::string::npos)
      sender = why.substr(5, why.find(": ") - 5);
    if (bbs_.IsCoordinator() && arguments_.Flag("--remove-orphans") &&
        ParseFido(sender) && !IsPeer(peers_, sender)) {
      context_.folders.RemoveEntry(path);
      RemoveIfThere(context_, path + kWhySuffix);
      context_.out << "removed " << kRefusedFolder << "/" << Shown(entry.name)
                   << " (from " << sender
                   << ", no longer a member of the league)\n";
      bbs_.Log("check", "removed " + std::string(kRefusedFolder) + "/" +
                            entry.name + " from " + sender +
                            ", no longer a member");
      continue;
    }
    Problem(std::string(kRefusedFolder) + "/" + Shown(entry.name) + ": " +
            OneLine(why) + "; look at it, then remove it");
  }
}

void Check::Orphans() {
  std::set<std::string> named;
  for (const char* folder : {"netmail", kHeldFolder}) {
    const std::string path = bbs_.Path(folder);
    for (const std::string& name : MessageFiles(context_, path)) {
      const std::optional<std::string> bytes =
          ReadIfPresent(context_, platform::JoinPath(path, name));
      if (const std::optional<MessageInfo> message =
              bytes ? ReadMessage(*bytes) : std::nullopt)
        named.insert(core::Upper(message->packet));
    }
  }
  for (const platform::Entry& entry : Entries("data")) {
    if (!exchange::ListsPacket(entry.name) ||
        named.count(core::Upper(entry.name)))
      continue;
    if (arguments_.Flag("--remove-orphans")) {
      context_.folders.RemoveEntry(bbs_.Path("data/" + entry.name));
      context_.out << "removed data/" << Shown(entry.name) << "\n";
      bbs_.Log("check", "orphan packet data/" + entry.name + " removed");
    } else {
      Problem("data/" + Shown(entry.name) +
              " is a packet that no message names (a run stopped between the "
              "two): remove it with: tlm-kit check " +
              bbs_.root() + " --remove-orphans");
    }
  }
}

void Check::Insecure() {
  const std::vector<platform::Entry> entries = Entries(kInsecureFolder);
  if (entries.empty()) return;
  const std::map<std::string, std::string> senders = Senders(bbs_);
  for (const platform::Entry& entry : entries) {
    const auto it = senders.find(entry.name);
    const std::string sender = it == senders.end() ? "" : it->second;
    const std::string shown =
        std::string(kInsecureFolder) + "/" + Shown(entry.name);
    const bool stranger =
        bbs_.IsCoordinator() && !sender.empty() && !IsPeer(peers_, sender);
    if (stranger && arguments_.Flag("--remove-orphans")) {
      context_.folders.RemoveEntry(
          bbs_.Path(std::string(kInsecureFolder) + "/" + entry.name));
      context_.out << "removed " << shown << " (from " << sender
                   << ", no longer a member of the league)\n";
      bbs_.Log("check", "removed " + std::string(kInsecureFolder) + "/" +
                            entry.name + " from " + sender +
                            ", no longer a member");
    } else if (stranger) {
      Problem(shown + " came from " + sender +
              ", which is no longer a member of the league: tlm-kit check " +
              bbs_.root() + " --remove-orphans removes it");
    } else {
      Problem(shown + " came in without a session password" +
              (sender.empty() ? " from a BBS " +
                                    std::string(MailerOf(bbs_).SettingsFile()) +
                                    " does not know"
                              : " from " + sender) +
              ": " + InsecureRemedy(entry.name));
    }
  }
}

void Check::Queue() {
  ::kit::Queue queue = OutboundOf(bbs_).Read(bbs_);
  ClearBusyFlags(bbs_, report_, queue);
  const MailSessions sessions = MailerOf(bbs_).Recent(bbs_, true);
  const std::string next = bbs_.IsCoordinator() ? "cycle" : "send";
  for (const Waiting& waiting : queue.waiting) {
    const std::string files = Joined(waiting.files);
    const WaitVerdict verdict = JudgeWaiting(waiting, queue, sessions, peers_);
    std::string cause;
    switch (verdict.cause) {
      case WaitCause::kStranger:
        Problem(
            "mail for " + waiting.address + " waits in the outbound (" + files +
            ") and is never sent: " + StrangerAdvice(bbs_, waiting.address));
        continue;
      case WaitCause::kRefused:
      case WaitCause::kSessionFailed:
        cause = "the last session with it (" + verdict.session->stamp +
                ") showed: " +
                SessionCause(*verdict.session, MailerOf(bbs_).SettingsFile());
        break;
      case WaitCause::kBusy:
        cause = "the link is busy (" + verdict.busy->file + ", " +
                AgeText(verdict.busy->age) + ")";
        break;
      case WaitCause::kHold:
      case WaitCause::kRetry:
        cause = std::string(MailerOf(bbs_).LogFile()) +
                " shows no failed session with it: is its server up?";
        break;
    }
    Problem("mail for " + waiting.address + " has waited " +
            AgeText(waiting.oldest) + " in the outbound (" + files +
            "): " + cause + "; the next " + next + " retries");
  }
  for (const KeptAside& kept : TosserOf(bbs_).KeptAsideCopies(bbs_))
    Problem("mail for " + (kept.address.empty() ? "?" : kept.address) +
            " has been kept aside by " + std::string(TosserOf(bbs_).Name()) +
            " for " + AgeText(kept.age) + " (" + Shown(kept.copy) +
            ": the link was busy); the next " + next + " queues it");
  // A refused password shows on both sides, also when nothing waits here.
  for (const Peer& peer : peers_) {
    if (queue.For(peer.address)) continue;
    const Session* session = sessions.LastWith(peer.address);
    if (session && (session->end == SessionEnd::kPasswordRefused ||
                    session->end == SessionEnd::kNotKnown ||
                    session->end == SessionEnd::kStranger))
      Problem(
          "the last session with " + peer.address + " (" + session->stamp +
          ") showed: " + SessionCause(*session, MailerOf(bbs_).SettingsFile()));
  }
}

void Check::Server() {
  const Mailer& mailer = MailerOf(bbs_);
  const std::string name(mailer.Name());
  if (context_.programs.Find(name).empty()) return;
  if (mailer.ServerPid(bbs_) == 0)
    Problem("this BBS's " + name +
            " server is not running, so mail sent to it waits: start it with "
            "tlm-kit serve " +
            bbs_.root() + " (or its unit, tlm-kit units)");
}

void Check::InstalledCopies() {
  std::string installed;
  try {
    installed = FindPrograms(context_, std::nullopt);
  } catch (const KitError&) {
    return;  // a kit without programs beside it: nothing to compare with
  }
  for (const std::string& program : DifferingCopies(bbs_, installed))
    Problem("module/" + program + " is not the installed " + program + " of " +
            installed + ": tlm-kit upgrade " + bbs_.root() +
            " puts the installed programs in place");
}

}  // namespace

int RunCheck(Context& context, const Arguments& arguments) {
  Check check(context, arguments);
  return check.Run();
}

}  // namespace kit
