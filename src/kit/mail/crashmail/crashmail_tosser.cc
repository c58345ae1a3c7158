#include "kit/mail/crashmail/crashmail_tosser.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/text.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/process.h"
#include "kit/mail/crashmail/crashmail_attach.h"
#include "kit/mail/crashmail/crashmail_run.h"
#include "kit/mail/crashmail/crashmail_settings.h"
#include "kit/mail/delivery.h"
#include "kit/mail/mail_settings.h"
#include "kit/mail/messages.h"
#include "kit/mail/outbound.h"

namespace kit {
namespace {

constexpr char kBadFolder[] = "fido/bad";

bool EndsWithNoCase(const std::string& name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         core::Upper(name.substr(name.size() - suffix.size())) ==
             core::Upper(suffix);
}

// Moves `names` (files of `from`, in order) into `to` under the next free
// message numbers there; gives their new names, in the same order.
std::vector<std::string> MoveMessages(Context& context, const std::string& from,
                                      const std::vector<std::string>& names,
                                      const std::string& to) {
  std::vector<std::string> moved;
  int number = NextMessageNumber(context, to);
  for (const std::string& name : names) {
    moved.push_back(std::to_string(number++) + ".msg");
    context.files().Rename(platform::JoinPath(from, name),
                           platform::JoinPath(to, moved.back()));
  }
  return moved;
}

// What the runs of one export said: the entries of nodes it met busy and
// the destinations it had no route for.
struct Said {
  std::vector<std::string> busy;
  std::vector<std::string> lost;
};

void Add(Said& all, const CrashmailRun& more) {
  all.busy.insert(all.busy.end(), more.busy.begin(), more.busy.end());
  all.lost.insert(all.lost.end(), more.lost.begin(), more.lost.end());
}

std::set<std::string> BadArea(Bbs& bbs) {
  const std::vector<std::string> names =
      MessageFiles(bbs.context(), bbs.Path(kBadFolder));
  return std::set<std::string>(names.begin(), names.end());
}

// Removes the messages crashmail exported and kept, marked Sent: a message
// without kill/sent (the Direct Flag NO) stays in netmail/ after its
// export, and crashmail never looks at it again. Its packet went out with
// the export.
void RemoveExportedMessages(Bbs& bbs, const std::string& command) {
  Context& context = bbs.context();
  const std::string netmail = bbs.Path("netmail");
  for (const std::string& name : MessageFiles(context, netmail)) {
    const std::string path = platform::JoinPath(netmail, name);
    const auto message = MessageAt(context, path);
    if (!message || !message->sent || !RemoveIfThere(context, path)) continue;
    bbs.Log(command, "netmail/" + name + " for " + message->Destination() +
                         " removed: crashmail exported it and marked it Sent");
  }
}

// The messages without a route, and all crashmail put in its bad area
// during this export (not among `before`), one problem for those.
void JudgeLost(Bbs& bbs, Report& report, const std::vector<std::string>& lost,
               const std::set<std::string>& before) {
  for (const std::string& address : lost)
    report.Fail("crashmail: no routing configured for " + address +
                ", message lost (it is in fido/bad; its packet stays in "
                "data/)");
  size_t new_bad = 0;
  for (const std::string& name : BadArea(bbs))
    new_bad += before.count(name) ? 0 : 1;
  if (new_bad > 0 && !report.FailedWith(kBadFolder))
    report.Fail("crashmail put " + std::to_string(new_bad) +
                " message(s) in its bad area fido/bad (" +
                std::string(kCrashmailLog) + ")");
}

// More messages than one run takes are exported in runs of scan_batch:
// those after the first batch wait in fido/held and come back to netmail/
// a batch at a time. A run stopped in between leaves them there as routed
// messages, which the next send or cycle routes out again.
std::optional<Said> ScanInBatches(Bbs& bbs, Report& report, size_t scan_batch) {
  Context& context = bbs.context();
  const std::string netmail = bbs.Path("netmail");
  const std::string held = bbs.Path(kHeldFolder);
  const std::vector<std::string> messages = MessageFiles(context, netmail);
  std::vector<std::string> waiting;
  if (messages.size() > scan_batch) {
    context.folders.MakeDirectories(held);
    waiting = MoveMessages(
        context, netmail,
        std::vector<std::string>(messages.begin() + scan_batch, messages.end()),
        held);
  }
  Said all;
  for (size_t next = 0;;) {
    const std::optional<CrashmailRun> said = RunCrashmail(bbs, report, "SCAN");
    if (!said) {
      // The messages not offered yet go back to netmail/, as after one
      // run of them all.
      MoveMessages(
          context, held,
          std::vector<std::string>(waiting.begin() + next, waiting.end()),
          netmail);
      return std::nullopt;
    }
    Add(all, *said);
    if (next == waiting.size()) return all;
    const size_t end = std::min(waiting.size(), next + scan_batch);
    MoveMessages(
        context, held,
        std::vector<std::string>(waiting.begin() + next, waiting.begin() + end),
        netmail);
    next = end;
  }
}

}  // namespace

// Only what was there before crashmail ran is judged after it: binkd's
// server may finish receiving a packet while crashmail works, and that one
// waits for the next toss. Also one of a name crashmail tossed meanwhile:
// two members' crashmail name their packets from the time, and binkd keeps
// the sender's file time, so only the entry's own change time (its rename
// into the inbound) tells the two apart.
std::optional<std::vector<std::string>> CrashmailTosser::Toss(
    Bbs& bbs, Report& report) const {
  Context& context = bbs.context();
  std::map<std::string, platform::EntryStatus> before;
  for (platform::Entry& entry : context.folders.ListAll(bbs.Path("inbound")))
    before.emplace(std::move(entry.name), entry.status);
  if (!RunCrashmail(bbs, report, "TOSS")) return std::nullopt;
  const auto was_there = [&before](const platform::Entry& entry) {
    const auto found = before.find(entry.name);
    if (found != before.end())
      return found->second.size == entry.status.size &&
             found->second.modified == entry.status.modified &&
             found->second.changed == entry.status.changed;
    // crashmail names a packet it cannot read NAME.bad.
    return EndsWithNoCase(entry.name, ".bad") &&
           before.count(entry.name.substr(0, entry.name.size() - 4)) != 0;
  };
  std::vector<std::string> untossed;
  for (const platform::Entry& entry :
       context.folders.ListAll(bbs.Path("inbound"))) {
    if ((EndsWithNoCase(entry.name, ".pkt") ||
         EndsWithNoCase(entry.name, ".bad")) &&
        was_there(entry))
      untossed.push_back(entry.name);
  }
  return untossed;
}

std::optional<Exported> CrashmailTosser::Scan(Bbs& bbs, Report& report) const {
  const std::set<std::string> bad_before = BadArea(bbs);
  const std::optional<Said> said = ScanInBatches(bbs, report, scan_batch_);
  if (!said) return std::nullopt;
  RemoveExportedMessages(bbs, report.command());
  JudgeLost(bbs, report, said->lost, bad_before);
  return Exported{said->busy};
}

std::vector<long> CrashmailTosser::Running(Bbs& bbs) const {
  return RunningCrashmails(bbs);
}

bool CrashmailTosser::CheckLeftovers(Bbs& bbs, Report& report) const {
  Context& context = bbs.context();
  if (const std::optional<CrashmailLock> lock = FindCrashmailLock(bbs)) {
    if (lock->owners.empty()) {
      context.folders.RemoveEntry(bbs.Path(lock->file));
      Note(bbs, report.command(),
           "removed " + lock->file + ", crashmail's lock left " +
               AgeText(lock->age) + " ago by a crashmail that has ended");
    } else if (lock->age > kBusyTooLong) {
      report.Fail("crashmail (pid " + std::to_string(lock->owners.front()) +
                  ") has held its lock " + lock->file + " for " +
                  AgeText(lock->age) +
                  ": no crashmail run lasts that long; end "
                  "it and rerun");
    }
  }
  const std::string stats = bbs.Path(kCrashmailStats);
  if (LengthOf(context, stats) == 0 && !context.folders.Status(stats))
    return false;
  const std::optional<platform::EntryStatus> status =
      context.folders.Status(stats);
  if (!status || status->kind != platform::EntryKind::kRegular ||
      CrashmailTakesStats(ReadStart(context, stats, 4)))
    return false;
  report.Fail(std::string(kCrashmailStats) +
              " is not in crashmail's format (a crashmail ended while "
              "writing it), and crashmail refuses to start with it: the next "
              "send, receive or cycle sets it aside, or mv " +
              stats + " " + bbs.Path(kCrashmailStatsAside));
  return true;
}

void CrashmailTosser::CheckSettings(Bbs& bbs, Report& report,
                                    const std::string& mend,
                                    bool refuses_start) const {
  Context& context = bbs.context();
  const std::string crashmail = context.programs.Find("crashmail");
  const std::string prefs = bbs.Path(kPrefsFile);
  if (crashmail.empty()) {
    report.Fail("crashmail is not installed: apt-get install crashmail");
  } else if (!context.folders.Status(prefs)) {
    report.Fail("no crashmail settings " + prefs + mend);
  } else if (FindCrashmailLock(bbs)) {
    // A live crashmail works on them now; reading them would wait on it.
  } else {
    const Ran ran =
        RunProgram(bbs, Invocation("crashmail SETTINGS", crashmail,
                                   {"SETTINGS", prefs}, bbs.root()));
    if (!ran.exited())
      report.Fail(ran.problem);
    else if (ran.status != 0 && !refuses_start)
      // With a stats file it refuses crashmail does not start at all, and
      // that line names the remedy already.
      report.Fail("crashmail refuses fido/crashmail.prefs: " + ran.LastWords() +
                  mend);
  }
}

std::string_view CrashmailTosser::Template() const { return kPrefsTemplate; }

std::string_view CrashmailTosser::CopiesFolder() const { return kAttachFolder; }

std::string_view CrashmailTosser::LogFile() const { return kCrashmailLog; }

std::function<bool(const Fido&)> CrashmailTosser::RoutedBy(
    std::string_view settings) const {
  return [routes = ReadRoutes(settings)](const Fido& address) {
    return Routed(routes, address);
  };
}

bool CrashmailTosser::HasRouteOf(std::string_view settings,
                                 const std::string& address) const {
  const std::vector<RouteLine> routes = ReadRoutes(settings);
  return std::any_of(routes.begin(), routes.end(), [&](const RouteLine& line) {
    return line.pattern == address;
  });
}

std::string CrashmailTosser::RouteFor(const std::string& address,
                                      const std::string& own) const {
  return RouteLineFor(address, own);
}

std::string CrashmailTosser::WithRoute(std::string_view settings,
                                       const std::string& address,
                                       const std::string& own) const {
  return ::kit::WithRoute(settings, address, own);
}

std::string CrashmailTosser::WithoutRoute(std::string_view settings,
                                          const std::string& address) const {
  return ::kit::WithoutRoute(settings, address);
}

}  // namespace kit
