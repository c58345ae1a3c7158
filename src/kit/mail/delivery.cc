#include "kit/mail/delivery.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "core/text.h"
#include "exchange/packet_name.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/mail/foreign_mail.h"
#include "kit/mail/mail_programs.h"
#include "kit/mail/mail_settings.h"
#include "kit/mail/messages.h"
#include "platform/failure.h"

namespace kit {

namespace {

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The packet names the messages of a folder carry, upper-cased, into
// `named`; those the tosser has exported already (marked Sent) only with
// `sent_too`.
void AddPacketsNamed(Context& context, const std::string& folder, bool sent_too,
                     std::set<std::string>& named) {
  for (const std::string& name : MessageFiles(context, folder)) {
    const auto message = MessageAt(context, platform::JoinPath(folder, name));
    if (message && (sent_too || !message->sent))
      named.insert(core::Upper(message->packet));
  }
}

// The packet names the messages of a folder carry that are not exported
// yet, upper-cased.
std::set<std::string> PacketsNamed(Context& context,
                                   const std::string& folder) {
  std::set<std::string> named;
  AddPacketsNamed(context, folder, false, named);
  return named;
}

bool IsPacketName(const std::string& name) {
  return exchange::ListsPacket(name);
}

// "outbound/00ea0005.bsy, process 4711, 30 s".
std::string BusyText(const BusyFlag& busy) {
  return busy.file +
         (busy.pid > 0 ? ", process " + std::to_string(busy.pid)
                       : std::string()) +
         ", " + AgeText(busy.age);
}

// The packets in data/ whose copies the mailer sent: the scan that should
// have removed them did not get so far (the tosser failed or was killed
// after queueing the copy), and no message names them any more.
void RemoveSentOriginals(Bbs& bbs, Report& report,
                         const std::vector<std::string>& sent) {
  Context& context = bbs.context();
  const std::set<std::string> named =
      PacketsNamed(context, bbs.Path("netmail"));
  for (const std::string& name : sent) {
    const std::string source = bbs.Path("data/" + name);
    if (!IsPacketName(name) || named.count(core::Upper(name)) ||
        !RemoveIfThere(context, source))
      continue;
    bbs.Log(report.command(),
            "data/" + name + " removed: " + std::string(MailerOf(bbs).Name()) +
                " sent its copy");
  }
}

// The longest the kit waits for a session of its server to end.
constexpr auto kSessionWait = std::chrono::seconds(10);
constexpr auto kSessionPoll = std::chrono::milliseconds(200);
constexpr auto kBusyAnswerWait = std::chrono::seconds(2);

// Waits, a bounded time, until no live process holds a busy flag.
void WaitForSessionsToEnd(Bbs& bbs) {
  Context& context = bbs.context();
  for (auto waited = std::chrono::milliseconds(0); waited < kSessionWait;
       waited += kSessionPoll) {
    const Queue queue = OutboundOf(bbs).Read(bbs);
    const bool busy = std::any_of(
        queue.busy.begin(), queue.busy.end(), [&](const BusyFlag& flag) {
          return OutboundOf(bbs).HeldByItsProcess(bbs, flag);
        });
    if (!busy) return;
    context.folders.Pause(kSessionPoll);
  }
}

}  // namespace

void DropNewMessagesExcept(Bbs& bbs, const std::string& command,
                           const std::vector<std::string>& before,
                           const std::set<std::string>& keep) {
  Context& context = bbs.context();
  const std::string netmail = bbs.Path("netmail");
  const std::set<std::string> old(before.begin(), before.end());
  for (const std::string& name : MessageFiles(context, netmail)) {
    if (old.count(name)) continue;
    const std::string path = platform::JoinPath(netmail, name);
    const auto message = MessageAt(context, path);
    if (!message || keep.count(message->Destination())) continue;
    if (!message->packet.empty())
      RemoveIfThere(context, bbs.Path("data/" + message->packet));
    RemoveIfThere(context, path);
    bbs.Log(command, "netmail/" + name + " for " + message->Destination() +
                         " not sent: it has this cycle's result already");
  }
}

std::set<std::string> SentCopies(Bbs& bbs) {
  const MailSessions sessions = MailerOf(bbs).Recent(bbs, false);
  return {sessions.sent.begin(), sessions.sent.end()};
}

std::string RouteAdvice(Bbs& bbs, const std::string& address) {
  // Mail for this BBS itself is imported, never routed.
  if (address == bbs.Address())
    return address +
           " is this BBS itself, and the module never writes to it: look at "
           "the message, then remove it";
  const Tosser& tosser = TosserOf(bbs);
  const std::string line = "'" + tosser.RouteFor(address, bbs.Address()) +
                           "' " + std::string(tosser.RoutePlace()) + " in " +
                           std::string(tosser.SettingsFile());
  if (bbs.IsCoordinator())
    return "put back its line " + line +
           ", or add the member again (tlm-kit remove-member, tlm-kit "
           "add-member)";
  const std::string hub = HubOf(bbs);
  if (address == hub)
    return "put back the hub's line " + line +
           ", or set this BBS up again with tlm-kit init in an empty folder";
  return address + " is not this BBS's hub " + hub +
         ": a member sends only to its hub (TLM-IBBS -SETUP, C, B: Route To "
         "Address)";
}

std::string StrangerAdvice(Bbs& bbs, const std::string& address) {
  if (bbs.IsCoordinator())
    return address +
           " is no longer a member of the league: tlm-kit "
           "remove-member " +
           bbs.root() + " --address " + address +
           " removes it (or add the member again with tlm-kit add-member)";
  return address + " is not this BBS's hub " + HubOf(bbs) +
         ": remove its files from the outbound";
}

void RouteMessages(Bbs& bbs, Report& report) {
  Context& context = bbs.context();
  SetAsideForeignMail(bbs, report.command());
  const std::optional<std::string> prefs =
      ReadIfPresent(context, TosserSettings(bbs));
  if (!prefs) {
    report.Fail("no " + std::string(TosserOf(bbs).Name()) + " settings " +
                TosserSettings(bbs));
    return;
  }
  const std::function<bool(const Fido&)> covered =
      TosserOf(bbs).RoutedBy(*prefs);
  const std::string held = bbs.Path(kHeldFolder);
  const std::string netmail = bbs.Path("netmail");
  context.folders.MakeDirectories(held);
  auto routed = [&](const MessageInfo& message) {
    const std::optional<Fido> to = ParseFido(message.Destination());
    return to && covered(*to);
  };
  for (const std::string& name : MessageFiles(context, held)) {
    const std::string path = platform::JoinPath(held, name);
    const std::optional<MessageInfo> message = MessageAt(context, path);
    if (!message || !routed(*message)) continue;
    const std::string target =
        std::to_string(NextMessageNumber(context, netmail)) + ".msg";
    context.files().Rename(path, platform::JoinPath(netmail, target));
    bbs.Log(report.command(), "held message " + name + " for " +
                                  message->Destination() +
                                  " goes out again as netmail/" + target);
  }
  for (const std::string& name : MessageFiles(context, netmail)) {
    const std::string path = platform::JoinPath(netmail, name);
    const std::optional<MessageInfo> message = MessageAt(context, path);
    if (!message || message->sent || routed(*message)) continue;
    const std::string target =
        std::to_string(NextMessageNumber(context, held)) + ".msg";
    context.files().Rename(path, platform::JoinPath(held, target));
    const std::string address = message->Destination();
    report.Fail("no route for " + address + " in " +
                std::string(TosserOf(bbs).SettingsFile()) +
                ": its message is kept in fido/held, its packet " +
                Shown(message->packet) + " in data/; " +
                RouteAdvice(bbs, address) + ", then rerun");
    bbs.Log(report.command(), "no route for " + address + ": netmail/" + name +
                                  " held as fido/held/" + target);
  }
}

namespace {

// The packets any league message of the BBS names, sent or not: in
// netmail/, waiting in fido/held or lying in fido/bad, and the copies the
// tosser keeps aside for a busy node. Upper-cased.
std::set<std::string> PacketsAnyMessageNames(Bbs& bbs) {
  Context& context = bbs.context();
  std::set<std::string> named;
  for (const char* folder : {"netmail", kHeldFolder, "fido/bad"})
    AddPacketsNamed(context, bbs.Path(folder), true, named);
  for (const KeptAside& kept : TosserOf(bbs).KeptAsideCopies(bbs))
    named.insert(core::Upper(kept.copy.substr(kept.copy.rfind('/') + 1)));
  return named;
}

// The name under which the tosser keeps the copy `copy` ("fido/attach/X").
std::string CopyPath(Bbs& bbs, const std::string& copy) {
  return std::string(TosserOf(bbs).CopiesFolder()) + "/" + copy;
}

// Removes a copy the mailer sent but was stopped before it removed it
// (the copy was delivered), and notes it; gives whether it was there.
bool RemoveSentCopy(Bbs& bbs, const std::string& command,
                    const std::string& copy) {
  if (!RemoveIfThere(bbs.context(), bbs.Path(CopyPath(bbs, copy))))
    return false;
  Note(bbs, command,
       "removed " + CopyPath(bbs, Shown(copy)) + ": " +
           std::string(MailerOf(bbs).Name()) +
           " sent it before it was stopped");
  return true;
}

// The packet copies of the tosser that no outbound entry names: those the
// mailer sent before it was stopped are removed, the rest a problem of the
// run (or a wait while another run of the tosser on the BBS may be
// queueing them). Gives the ones left; `sent` is read once, when needed.
std::vector<std::string> JudgeUnqueuedCopies(
    Bbs& bbs, Report& report, const std::set<std::string>& offered,
    std::optional<std::set<std::string>>& sent) {
  const Tosser& tosser = TosserOf(bbs);
  const std::string tosser_name(tosser.Name());
  const Queue queue = OutboundOf(bbs).Read(bbs);
  std::vector<std::string> unqueued = tosser.UnqueuedCopies(bbs, queue);
  std::erase_if(unqueued, [&](const std::string& copy) {
    if (!sent) sent = SentCopies(bbs);
    if (!sent->count(copy)) return false;
    RemoveSentCopy(bbs, report.command(), copy);
    return true;
  });
  // A copy of no message this run offered may be another command's
  // tosser's (a receive's toss beside this send) between writing it and
  // its outbound entry: while one runs, the next run judges it.
  auto offered_here = [&](const std::string& copy) {
    return offered.count(core::Upper(copy)) != 0;
  };
  const std::vector<long> running =
      std::all_of(unqueued.begin(), unqueued.end(), offered_here)
          ? std::vector<long>{}
          : tosser.Running(bbs);
  for (const std::string& copy : unqueued) {
    if (!offered_here(copy) && !running.empty()) {
      report.Wait(CopyPath(bbs, Shown(copy)) +
                  " is a packet copy that no flow file names yet while a " +
                  tosser_name + " of this BBS runs (pid " +
                  std::to_string(running.front()) +
                  "); the next run looks again");
      continue;
    }
    report.Fail(CopyPath(bbs, Shown(copy)) +
                " is a packet copy that no flow file names, so " +
                std::string(MailerOf(bbs).Name()) + " never sends it (" +
                tosser_name +
                " writes none when the disk is full): free space, remove the "
                "copy, and the next run sends anew");
  }
  return unqueued;
}

// Judges packets no message names, under the module's run lock: taken at
// the first packet judged and held while this lives, so no TLM-IBBS runs
// and none starts and names a packet between the look at the messages and
// the removal.
class UnnamedPackets {
 public:
  explicit UnnamedPackets(Bbs& bbs) : bbs_(bbs) {}
  bool Unnamed(const std::string& name) {
    if (!named_) {
      lock_ = bbs_.context().folders.LockFolder(bbs_.Path("module"),
                                                std::chrono::milliseconds(0));
      named_ = lock_ ? PacketsAnyMessageNames(bbs_) : std::set<std::string>{};
    }
    return lock_ && !named_->count(core::Upper(name));
  }

 private:
  Bbs& bbs_;
  std::unique_ptr<platform::FolderLock> lock_;
  std::optional<std::set<std::string>> named_;
};

// A TLM-IBBS stopped after it made the packet, before its message was
// written: nothing sends it, its send flag stayed, and the next run puts
// the scores in a new packet.
void RemoveUnnamedPacket(Bbs& bbs, const std::string& command,
                         const std::string& name, bool empty) {
  bbs.context().folders.RemoveEntry(bbs.Path("data/" + name));
  bbs.Log(command,
          "data/" + name +
              (empty ? " removed: an empty packet no message names (a "
                       "TLM-IBBS run stopped as it began it)"
                     : " removed: a packet no message names (a TLM-IBBS run "
                       "stopped before it wrote its message)"));
}

// The packets of data/ after the scan: removed once the tosser holds a
// whole queued copy (or the mailer sent one), else a wait or a problem
// that says why.
void SettleDataPackets(Bbs& bbs, Report& report,
                       const std::set<std::string>& offered, bool met_busy,
                       bool kept_aside,
                       const std::vector<std::string>& unqueued,
                       std::optional<std::set<std::string>>& sent) {
  Context& context = bbs.context();
  const std::string tosser(TosserOf(bbs).Name());
  const std::set<std::string> kept = PacketsNamed(context, bbs.Path("netmail"));
  const std::string folder = bbs.Path(TosserOf(bbs).CopiesFolder());
  const std::vector<std::string> copies = RegularFiles(context, folder);
  auto present = [&](const std::string& name) {
    return std::find(copies.begin(), copies.end(), name) != copies.end();
  };
  auto sent_copy = [&](const std::string& name) {
    if (!sent) sent = SentCopies(bbs);
    return sent->count(name) != 0;
  };
  UnnamedPackets unnamed(bbs);
  for (const std::string& name : RegularFiles(context, bbs.Path("data"))) {
    if (!IsPacketName(name) || kept.count(core::Upper(name))) continue;
    const std::string source = bbs.Path("data/" + name);
    const bool queued =
        present(name) &&
        std::find(unqueued.begin(), unqueued.end(), name) == unqueued.end() &&
        LengthOf(context, platform::JoinPath(folder, name)) ==
            LengthOf(context, source);
    const bool offered_here = offered.count(core::Upper(name)) != 0;
    if (queued) {
      context.folders.RemoveEntry(source);
      bbs.Log(report.command(),
              "data/" + name + " removed: " + tosser + " holds its copy");
    } else if (offered_here && met_busy) {
      // The tosser met a node busy and keeps that node's mail for its next
      // run, under names of its own: a wait, and the packet stays.
      report.Wait(tosser + " holds the message for data/" + Shown(name) +
                  " until the link is free (it met a node busy); the packet "
                  "stays in data/ and the next run sends it");
    } else if (offered_here) {
      report.Fail(tosser + " took the message for data/" + Shown(name) +
                  " but queued no copy of it (is the disk full?): the packet "
                  "stays in data/ and is not sent");
    } else if (!present(name) && sent_copy(name)) {
      // A run stopped before it removed the packet, and the server sent
      // the copy since (to a member that called).
      context.folders.RemoveEntry(source);
      bbs.Log(report.command(), "data/" + name + " removed: " +
                                    std::string(MailerOf(bbs).Name()) +
                                    " sent its copy");
    } else if (const bool empty = LengthOf(context, source) == 0;
               !present(name) && (empty || !kept_aside) &&
               unnamed.Unnamed(name)) {
      // While the tosser keeps mail for a busy node under names of its own
      // (it met one in this scan or the one before), a packet with bytes
      // may be that mail's and stays.
      RemoveUnnamedPacket(bbs, report.command(), name, empty);
    }
  }
}

}  // namespace

Scanned Scan(Bbs& bbs, Report& report, bool met_busy_before) {
  Scanned scanned;
  Context& context = bbs.context();
  const std::string netmail = bbs.Path("netmail");
  // The packets whose messages the tosser is about to take.
  const std::set<std::string> offered = PacketsNamed(context, netmail);
  const std::optional<Exported> said = TosserOf(bbs).Scan(bbs, report);
  if (!said) return scanned;
  scanned.ran = true;
  scanned.busy = said->busy;

  std::optional<std::set<std::string>> sent;
  const std::vector<std::string> unqueued =
      JudgeUnqueuedCopies(bbs, report, offered, sent);
  SettleDataPackets(bbs, report, offered, !said->busy.empty(),
                    met_busy_before || !said->busy.empty(), unqueued, sent);
  const Tosser& tosser = TosserOf(bbs);
  for (const std::string& name : MessageFiles(context, netmail))
    report.Fail(std::string(tosser.Name()) + " did not export netmail/" + name +
                " (" + std::string(tosser.LogFile()) + ")");
  return scanned;
}

WaitVerdict JudgeWaiting(const Waiting& waiting, const Queue& queue,
                         const MailSessions& sessions,
                         const std::vector<Peer>& peers) {
  WaitVerdict verdict;
  verdict.session = sessions.LastWith(waiting.address);
  verdict.busy = BusyFlagOf(queue, waiting.address);
  const Session* session = verdict.session;
  if (!IsPeer(peers, waiting.address))
    verdict.cause = WaitCause::kStranger;
  else if (session && (session->end == SessionEnd::kPasswordRefused ||
                       session->end == SessionEnd::kNotKnown))
    verdict.cause = WaitCause::kRefused;
  else if (session && session->end != SessionEnd::kDelivered)
    verdict.cause = WaitCause::kSessionFailed;
  else if (verdict.busy)
    verdict.cause = WaitCause::kBusy;
  else if (waiting.hold_only)
    verdict.cause = WaitCause::kHold;
  else
    verdict.cause = WaitCause::kRetry;
  return verdict;
}

// A refused password or a peer that took the mail without one shows in a
// session also when nothing waits for that peer any more.
void SessionsWithNothingWaiting(Bbs& bbs, Report& report,
                                const MailSessions& sessions,
                                const Queue& queue) {
  for (const Session& session : sessions.sessions) {
    const bool waits = queue.For(session.address) != nullptr;
    if (session.end == SessionEnd::kPasswordRefused && !waits)
      report.Fail(std::string(MailerOf(bbs).Name()) + " session with " +
                  session.address + ": " +
                  SessionCause(session, MailerOf(bbs).SettingsFile()));
    if (session.end == SessionEnd::kNotKnown && !waits) {
      if (bbs.IsCoordinator()) {
        report.Fail("member " + session.address +
                    " took the mail without a session password: its " +
                    std::string(MailerOf(bbs).SettingsFile()) +
                    " has no node line for this co-ordinator");
      } else {
        report.Fail("the co-ordinator " + session.address +
                    " took this BBS's mail without a session password: it "
                    "does not know this BBS, which is no longer a member of "
                    "the league (ask the co-ordinator's sysop; the mail "
                    "lies in its fido/insecure)");
      }
    }
  }
}

void JudgeQueue(Bbs& bbs, Report& report, const MailSessions& sessions,
                const std::vector<Peer>& peers) {
  const Queue queue = OutboundOf(bbs).Read(bbs);
  for (const KeptAside& kept : TosserOf(bbs).KeptAsideCopies(bbs)) {
    const BusyFlag* busy = BusyFlagOf(queue, kept.address);
    report.Wait("mail for " + (kept.address.empty() ? "?" : kept.address) +
                " is kept aside by " + std::string(TosserOf(bbs).Name()) +
                " (" + Shown(kept.copy) + ": the link was busy" +
                (busy ? ", " + BusyText(*busy) : std::string()) +
                "); the next run queues it");
  }
  for (const Waiting& waiting : queue.waiting) {
    const std::string& address = waiting.address;
    const std::string files = Joined(waiting.files);
    const WaitVerdict verdict = JudgeWaiting(waiting, queue, sessions, peers);
    switch (verdict.cause) {
      case WaitCause::kStranger:
        report.Fail("mail for " + address + " waits in the outbound (" + files +
                    ") and is never sent: " + StrangerAdvice(bbs, address));
        break;
      case WaitCause::kRefused:
        report.Fail(
            "mail for " + address + " was not delivered: " +
            SessionCause(*verdict.session, MailerOf(bbs).SettingsFile()));
        break;
      case WaitCause::kSessionFailed:
        report.Wait(
            "mail for " + address + " waits in the outbound: " +
            SessionCause(*verdict.session, MailerOf(bbs).SettingsFile()) +
            "; the next run retries");
        break;
      case WaitCause::kBusy:
        report.Wait("mail for " + address + " waits: the link is busy (" +
                    BusyText(*verdict.busy) + "); the next run retries");
        break;
      case WaitCause::kHold:
        // The module's messages go crash or direct; hold mail is someone
        // else's, and the mailer hands it over only in a session with that
        // node.
        report.Wait("mail for " + address + " is on hold in the outbound (" +
                    files + "): " + std::string(MailerOf(bbs).Name()) +
                    " sends it when " + address + " calls");
        break;
      case WaitCause::kRetry:
        report.Wait("mail for " + address + " waits in the outbound (" + files +
                    "); the next run retries");
        break;
    }
  }
  SessionsWithNothingWaiting(bbs, report, sessions, queue);
}

Delivered Deliver(Bbs& bbs, Report& report,
                  const std::vector<std::string>& fetch_from) {
  Delivered delivered;
  RouteMessages(bbs, report);
  Scanned scanned = Scan(bbs, report);
  for (int round = 0; round < 2; ++round) {
    OutboundOf(bbs).DropTorn(bbs, report.command());
    Queue queue = OutboundOf(bbs).Read(bbs);
    ClearBusyFlags(bbs, report, queue);
    std::optional<MailSessions> sessions =
        MailerOf(bbs).Call(bbs, report, fetch_from);
    if (!sessions) return delivered;
    delivered.called = true;
    for (std::string& name : sessions->sent) {
      delivered.packets_sent += IsPacketName(name) ? 1 : 0;
      delivered.sessions.sent.push_back(std::move(name));
    }
    for (Session& session : sessions->sessions)
      delivered.sessions.sessions.push_back(std::move(session));
    for (ReceivedFile& file : sessions->received)
      delivered.sessions.received.push_back(std::move(file));
    // A peer that answered busy was still in a session with this BBS (its
    // server ending the session before, or this BBS calling it): a moment
    // later it takes the call.
    const bool answered_busy = std::any_of(
        sessions->sessions.begin(), sessions->sessions.end(),
        [](const Session& s) { return s.end == SessionEnd::kBusy; });
    if ((scanned.busy.empty() && !answered_busy) || round == 1) break;
    WaitForSessionsToEnd(bbs);
    if (answered_busy) bbs.context().folders.Pause(kBusyAnswerWait);
    if (!scanned.busy.empty()) scanned = Scan(bbs, report, true);
    if (scanned.busy.empty() && !answered_busy &&
        OutboundOf(bbs).Read(bbs).waiting.empty())
      break;
  }
  RemoveSentOriginals(bbs, report, delivered.sessions.sent);
  // A session process that was stopped after sending a copy and before
  // removing it leaves the copy (and maybe its flow file): it was
  // delivered.
  const std::set<std::string> sent(delivered.sessions.sent.begin(),
                                   delivered.sessions.sent.end());
  for (const std::string& copy :
       TosserOf(bbs).UnqueuedCopies(bbs, OutboundOf(bbs).Read(bbs)))
    if (sent.count(copy)) RemoveSentCopy(bbs, report.command(), copy);
  OutboundOf(bbs).TidySpent(bbs, report.command());
  for (const std::string& busy : scanned.busy)
    report.Wait(std::string(TosserOf(bbs).Name()) + ": " + busy +
                " (it retries on the next run)");
  JudgeQueue(bbs, report, delivered.sessions, LeaguePeers(bbs));
  return delivered;
}

}  // namespace kit
