#include "kit/mail/crashmail/crashmail_run.h"

#include "kit/bbs/file_ops.h"
#include "kit/bbs/process.h"
#include "kit/mail/crashmail/crashmail_settings.h"
#include "kit/mail/mail_programs.h"

namespace kit {

namespace {

constexpr std::chrono::seconds kCrashmailLimit{120};

std::string LockName() {
  return std::string(kPrefsFile) + kCrashmailLockSuffix;
}

std::string OwnersText(const std::vector<long>& owners) {
  std::string text;
  for (long pid : owners) {
    text += text.empty() ? "" : ", ";
    text += std::to_string(pid);
  }
  return text;
}

}  // namespace

std::optional<CrashmailLock> FindCrashmailLock(Bbs& bbs) {
  Context& context = bbs.context();
  const std::optional<platform::EntryStatus> status =
      context.folders.Status(bbs.Path(LockName()));
  if (!status) return std::nullopt;
  CrashmailLock lock;
  lock.file = LockName();
  const int64_t now = context.folders.Now().seconds;
  lock.age = now > status->modified.seconds
                 ? static_cast<uint64_t>(now - status->modified.seconds)
                 : 0;
  lock.owners = RunningCrashmails(bbs);
  return lock;
}

std::vector<long> RunningCrashmails(Bbs& bbs) {
  platform::Folders& folders = bbs.context().folders;
  std::vector<HostProcess> running;
  for (platform::RunningProcess& process : folders.Processes())
    running.push_back({process.pid, std::move(process.argv)});
  const std::string prefs = bbs.Path(kPrefsFile);
  // By device and inode: a crashmail started by hand in fido/ with
  // "SETTINGS crashmail.prefs", or through a symlinked path, works on the
  // same file.
  return CrashmailLockOwners(
      running, [&](const HostProcess& process, const std::string& settings) {
        std::string path = settings;
        if (path.empty() || path[0] != '/') {
          const std::string cwd =
              folders.ReadLink("/proc/" + std::to_string(process.pid) + "/cwd");
          if (cwd.empty() || cwd[0] != '/') return false;
          path = platform::JoinPath(cwd, path);
        }
        return path == prefs || folders.SameFile(path, prefs);
      });
}

bool ClearCrashmailLock(Bbs& bbs, Report& report) {
  const std::optional<CrashmailLock> lock = FindCrashmailLock(bbs);
  if (!lock) return true;
  if (lock->owners.empty()) {
    bbs.context().folders.RemoveEntry(bbs.Path(lock->file));
    Note(bbs, report.command(),
         "removed " + lock->file + ", crashmail's lock left " +
             AgeText(lock->age) +
             " ago by a crashmail that has ended (no crashmail runs on "
             "these settings)");
    return true;
  }
  const std::string held = "crashmail (pid " + OwnersText(lock->owners) +
                           ") holds its lock " + lock->file + " for " +
                           AgeText(lock->age);
  if (lock->age > kBusyTooLong) {
    report.Fail(held + ": no crashmail run lasts that long; end it (kill " +
                OwnersText(lock->owners) + ") and rerun");
  } else {
    report.Wait(held +
                ": this run leaves crashmail's work to it; the next "
                "run goes on");
  }
  return false;
}

void SetAsideUnreadableStats(Bbs& bbs, Report& report) {
  Context& context = bbs.context();
  const std::string stats = bbs.Path(kCrashmailStats);
  const std::optional<platform::EntryStatus> status =
      context.folders.Status(stats);
  if (!status || status->kind != platform::EntryKind::kRegular) return;
  if (CrashmailTakesStats(ReadStart(context, stats, 4))) return;
  context.folders.RenameOver(stats, bbs.Path(kCrashmailStatsAside));
  Note(bbs, report.command(),
       std::string(kCrashmailStats) +
           " is not in crashmail's format (a crashmail ended while writing "
           "it): set aside as " +
           kCrashmailStatsAside + "; crashmail starts new statistics");
}

std::optional<CrashmailRun> RunCrashmail(Bbs& bbs, Report& report,
                                         const std::string& command) {
  Context& context = bbs.context();
  const std::string program = context.programs.Find("crashmail");
  if (program.empty()) {
    report.Fail("crashmail is not installed (apt-get install crashmail)");
    return std::nullopt;
  }
  if (!ClearCrashmailLock(bbs, report)) return std::nullopt;
  SetAsideUnreadableStats(bbs, report);
  // A busy flag left by a killed binkd would make crashmail keep the mail
  // for that node aside.
  Queue queue = OutboundOf(bbs).Read(bbs);
  ClearBusyFlags(bbs, report, queue);
  const std::string log = bbs.Path(kCrashmailLog);
  const uint64_t start = LengthOf(context, log);
  const Invocation invocation("crashmail " + command, program,
                              {command, "SETTINGS", bbs.Path(kPrefsFile)},
                              bbs.root(), kCrashmailLimit);
  const Ran ran = RunProgram(bbs, invocation);
  if (!ran.exited()) {
    std::string problem = ran.problem;
    // A lock taken after the kit looked: crashmail waited on it.
    if (const std::optional<CrashmailLock> lock = FindCrashmailLock(bbs))
      problem += "; " + lock->file + " is " + AgeText(lock->age) + " old" +
                 (lock->owners.empty()
                      ? ", its crashmail has ended: the next run removes it"
                      : ", held by crashmail pid " + OwnersText(lock->owners));
    report.Fail(problem);
    return std::nullopt;
  }
  const CrashmailRun said = ReadCrashmailRun(
      bbs.Redact(ReadFrom(context, log, start)), ran.out + "\n" + ran.err);
  if (said.stats_refused) {
    report.Fail("crashmail " + command + " refused its stats file " +
                kCrashmailStats + ": move it aside (mv " +
                bbs.Path(kCrashmailStats) + " " +
                bbs.Path(kCrashmailStatsAside) +
                ") and rerun; crashmail starts new statistics");
    return std::nullopt;
  }
  if (ran.status != 0) {
    const std::string words = ran.LastWords();
    report.Fail("crashmail " + command + " exited " +
                std::to_string(ran.status) + ": " +
                (words.empty() ? "no output" : words) + " (log/crashmail.log)");
    return std::nullopt;
  }
  for (const std::string& error : said.errors)
    report.Fail("crashmail " + command + ": " + error + " (log/crashmail.log)");
  bbs.Log(report.command(), "crashmail " + command + " done in " +
                                std::to_string(ran.milliseconds) + " ms");
  return said;
}

}  // namespace kit
