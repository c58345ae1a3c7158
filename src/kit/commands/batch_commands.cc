// The batch commands: a member's send and receive, the co-ordinator's
// cycle. Each is one Report: problems (exit 1), mail that waits for a peer
// (exit 75), else one summary line and exit 0.
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "exchange/file_names.h"
#include "exchange/packet_name.h"
#include "kit/bbs/bbs_lock.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/commands/batch_steps.h"
#include "kit/commands/commands.h"
#include "kit/commands/seasons.h"
#include "kit/league/league.h"
#include "kit/league/module_run.h"
#include "kit/league/slot_move.h"
#include "kit/mail/delivery.h"
#include "kit/mail/foreign_mail.h"
#include "kit/mail/inbound_filing.h"
#include "kit/mail/mail_programs.h"
#include "kit/mail/mail_settings.h"
#include "kit/mail/messages.h"
#include "kit/mail/outbound.h"

namespace kit {

namespace {

std::string Count(int n, const std::string& what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// What a member's result holds: the league's top ten and all-time high as
// the co-ordinator's last -IBBSOUT ranked them.
std::string TonightsResult(Bbs& bbs) {
  Context& context = bbs.context();
  return ReadIfPresent(context, platform::JoinPath(GameFolder(bbs),
                                                   exchange::kTopTenFile))
             .value_or("") +
         ReadIfPresent(context, bbs.Path(std::string("module/") +
                                         exchange::kAllTimeHighFile))
             .value_or("");
}

// Both mail programs, and the module's settings as the BBS was set up,
// before anything is done.
void NeedMailPrograms(Bbs& bbs, Report& report) {
  for (const std::string_view program :
       {TosserOf(bbs).Name(), MailerOf(bbs).Name()}) {
    const std::string name(program);
    if (bbs.context().programs.Find(name).empty())
      report.Fail(name + " is not installed (apt-get install " + name + ")");
  }
  for (const std::string& line : SettingsAtOdds(bbs))
    report.Fail(line + "; nothing was done");
}

// What came in: TOSS, the files without a password, the packets that no
// session of their sender brought, the filing order (on a member, the
// newest result alone) and -IBBSIN. Gives the packets
// filed, -1 when the module failed; `superseded` counts the older results
// set aside.
int TakeInbound(Bbs& bbs, Report& report, const std::vector<Peer>& peers,
                int* superseded = nullptr) {
  Toss(bbs, report);
  // What crashmail imported for this BBS is no message of the module's.
  SetAsideForeignMail(bbs, report.command());
  NameInsecureFiles(bbs, report, peers);
  RefuseUnauthenticated(bbs, report, peers);
  if (!bbs.IsCoordinator()) {
    const int moved = SetAsideSuperseded(bbs, report.command());
    if (superseded != nullptr) *superseded += moved;
  }
  OrderForFiling(bbs, report.command());
  return FileInbound(bbs, report, peers);
}

// The session with the hub of a receive: what waited there came only when
// it ended well.
void JudgeFetch(Report& report, const std::string& hub,
                const MailSessions& sessions, const Queue& queue) {
  const Mailer& mailer = MailerOf(report.bbs());
  const Session* session = sessions.LastWith(hub);
  if (session == nullptr) {
    const BusyFlag* busy = BusyFlagOf(queue, hub);
    report.Wait(std::string(mailer.Name()) + " made no session with the hub " +
                hub +
                (busy != nullptr ? " (the link is busy: " + busy->file + ", " +
                                       AgeText(busy->age) + ")"
                                 : std::string()) +
                ", so what waits there is not fetched; the next receive "
                "fetches it");
  } else if (session->end == SessionEnd::kPasswordRefused ||
             session->end == SessionEnd::kNotKnown) {
    report.Fail("fetching from the hub " + hub + ": " +
                SessionCause(*session, mailer.SettingsFile()));
  } else if (session->end != SessionEnd::kDelivered) {
    report.Wait("the hub " + hub + ": " +
                SessionCause(*session, mailer.SettingsFile()) +
                "; what came in before is filed, the next receive fetches the "
                "rest");
  }
}

// What a stopped or faulty run leaves is mended before anything runs: an
// entry the compiler would turn into another address or a member listed
// twice (two packets every cycle) stops the cycle; a new season a stopped
// run committed to is finished, and so is a rename, so nothing is filed
// under a name the slot has left. False when the cycle stops here.
bool ReadyToCycle(Bbs& bbs, Report& report) {
  for (const std::string& fault : NodeListFaults(ReadNodeList(bbs), bbs.root()))
    report.Fail(fault + "; nothing was done");
  if (!report.failures().empty()) return false;
  if (!FinishPendingSeason(bbs, report)) return false;
  if (const std::optional<PendingRename> rename = PendingRenameOf(bbs)) {
    const auto lock = LockModule(bbs, "cycle");
    if (FinishStoppedRename(bbs))
      Note(bbs, "cycle",
           "finished the rename of " + rename->address + " from " +
               Shown(rename->old_name) + " that a stopped run left");
  }
  return true;
}

// What the steps of a cycle share: the league's members, the packets
// filed (-1 when the module failed) and what the calls delivered.
struct Cycle {
  Bbs& bbs;
  Report& report;
  std::vector<Peer> members;
  int filed = 0;
  Delivered delivered;
};

// A member without a ROUTE line is named by RouteMessages, which keeps its
// message and packet; one without a node line here.
void NameMembersWithoutNode(Cycle& cycle) {
  Bbs& bbs = cycle.bbs;
  const std::string cfg =
      ReadIfPresent(bbs.context(), MailerSettings(bbs)).value_or("");
  for (const Peer& member : cycle.members) {
    if (!MailerOf(bbs).FindPeer(cfg, member.address))
      cycle.report.Fail("member " + member.address + " (" + member.name +
                        ") has no node line in " +
                        std::string(MailerOf(bbs).SettingsFile()) +
                        ": add it again (tlm-kit remove-member " + bbs.root() +
                        " --address " + member.address +
                        " removes it"
                        ", then add-member)");
  }
}

// A member whose call the server had refused (a busy flag a killed binkd
// left) hands its packet over in the cycle's own call: filed now, and the
// new result sent to the members whose packets came, rather than a cycle
// later. The others get it only when it differs from the one they have: a
// second call to every member for a late packet that changes nothing would
// double the cycle.
void DeliverLatePackets(Cycle& cycle) {
  Bbs& bbs = cycle.bbs;
  Report& report = cycle.report;
  std::set<std::string> senders;
  for (const ReceivedFile& f : cycle.delivered.sessions.received) {
    if (exchange::ListsPacket(f.name)) senders.insert(f.from);
  }
  if (senders.empty()) return;
  const int again = TakeInbound(bbs, report, cycle.members);
  const std::vector<std::string> before =
      MessageFiles(bbs.context(), bbs.Path("netmail"));
  const std::string result = TonightsResult(bbs);
  if (again > 0 && ModuleStep(bbs, report, "-IBBSOUT")) {
    cycle.filed += again;
    if (TonightsResult(bbs) == result)
      DropNewMessagesExcept(bbs, report.command(), before, senders);
    const int sent_before = cycle.delivered.packets_sent;
    cycle.delivered = Deliver(bbs, report);
    cycle.delivered.packets_sent += sent_before;
  }
}

}  // namespace

int RunSend(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  NeedRole(bbs, kMember, "send");
  const BbsLock bbs_lock(bbs, BbsLock::kBatch, "send");
  Report report(bbs, "send");
  NeedMailPrograms(bbs, report);
  if (!report.failures().empty()) return report.Finish();
  const std::optional<std::string> missing = ExportMissing(bbs);
  if (missing) report.Fail(*missing);
  const std::string idle = NothingToSend(bbs);
  // Mail kept from an earlier run goes out even without a new export.
  Delivered delivered;
  if (missing || ModuleStep(bbs, report, "-IBBSOUT"))
    delivered = Deliver(bbs, report);
  // What binkd refused from a peer since the last run said so.
  MailerOf(bbs).NameRefusals(bbs, report.command());
  report.Settle();
  if (report.failures().empty() && report.waits().empty())
    context.out << "send: sent " << Count(delivered.packets_sent, "packet")
                << (delivered.packets_sent == 0 ? idle : std::string())
                << ", all delivered\n";
  return report.Finish();
}

int RunReceive(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  NeedRole(bbs, kMember, "receive");
  const BbsLock bbs_lock(bbs, BbsLock::kBatch, "receive");
  Report report(bbs, "receive");
  NeedMailPrograms(bbs, report);
  if (!report.failures().empty()) return report.Finish();
  const std::string hub = HubOf(bbs);
  Queue queue = OutboundOf(bbs).Read(bbs);
  ClearBusyFlags(bbs, report, queue);
  // Fetches what waits at the hub, and sends what waits here.
  std::optional<MailSessions> sessions = MailerOf(bbs).Call(
      bbs, report,
      hub.empty() ? std::vector<std::string>{} : std::vector<std::string>{hub});
  if (sessions) JudgeFetch(report, hub, *sessions, queue);
  int superseded = 0;
  const int filed = TakeInbound(bbs, report, LeaguePeers(bbs), &superseded);
  if (sessions) {
    // crashmail's TOSS also queues mail that an earlier SCAN kept aside for
    // a busy node: it goes to the hub now, not at the next send.
    if (!hub.empty() && OutboundOf(bbs).Read(bbs).For(hub) != nullptr) {
      if (std::optional<MailSessions> again =
              MailerOf(bbs).Call(bbs, report, {})) {
        for (Session& session : again->sessions)
          sessions->sessions.push_back(std::move(session));
      }
    }
    JudgeQueue(bbs, report, *sessions, LeaguePeers(bbs));
  }
  if (const std::optional<std::string> out = arguments.Get("--ansi-out"))
    WriteStandings(bbs, report, StandingsForm::kAnsi, *out);
  // What binkd refused from a peer since the last run said so.
  MailerOf(bbs).NameRefusals(bbs, report.command());
  report.Settle();
  if (report.failures().empty() && report.waits().empty())
    context.out << "receive: fetched "
                << Count(sessions ? static_cast<int>(sessions->received.size())
                                  : 0,
                         "file")
                << ", filed " << Count(filed, "packet")
                << (superseded > 0
                        ? ", set aside " + Count(superseded, "older result")
                        : std::string())
                << ", all well\n";
  return report.Finish();
}

int RunCycle(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  NeedRole(bbs, kCoordinator, "cycle");
  const BbsLock bbs_lock(bbs, BbsLock::kBatch, "cycle");
  Report report(bbs, "cycle");
  NeedMailPrograms(bbs, report);
  if (!ReadyToCycle(bbs, report)) return report.Finish();
  Cycle cycle{bbs, report, LeaguePeers(bbs), 0, {}};
  // -IBBSIN first, so the members' latest scores are in the result.
  cycle.filed = TakeInbound(bbs, report, cycle.members);
  // Without the co-ordinator's own export -IBBSOUT sends nothing at all.
  const std::optional<std::string> missing = ExportMissing(bbs);
  if (missing) report.Fail(*missing);
  const std::string idle = NothingToSend(bbs);
  const bool ranked =
      cycle.filed >= 0 && !missing && ModuleStep(bbs, report, "-IBBSOUT");
  if (cycle.filed >= 0 && (missing || ranked)) {
    NameMembersWithoutNode(cycle);
    cycle.delivered = Deliver(bbs, report);
    DeliverLatePackets(cycle);
  }
  // Tonight's standings join the season's history before the page shows
  // them.
  if (ranked) RecordNight(bbs, report);
  if (const std::optional<std::string> out = arguments.Get("--html-out"))
    WriteStandings(bbs, report, StandingsForm::kHtml, *out);
  // What binkd refused from a peer since the last run said so.
  MailerOf(bbs).NameRefusals(bbs, report.command());
  report.Settle();
  if (report.failures().empty() && report.waits().empty())
    context.out << "cycle: filed " << Count(cycle.filed, "packet") << ", sent "
                << cycle.delivered.packets_sent
                << (cycle.delivered.packets_sent == 0 ? idle : std::string())
                << ", all delivered\n";
  return report.Finish();
}

}  // namespace kit
