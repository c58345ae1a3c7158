#include "kit/mail/binkd/binkd_mailer.h"

#include "kit/bbs/file_ops.h"
#include "kit/bbs/installation.h"
#include "kit/bbs/process.h"
#include "kit/mail/binkd/binkd_refusals.h"
#include "kit/mail/binkd/binkd_run.h"
#include "kit/mail/binkd/binkd_server.h"
#include "kit/mail/binkd/server_pid.h"
#include "kit/mail/mail_settings.h"
#include "kit/mail/outbound/flow_outbound.h"

namespace kit {

namespace {

// The lines that keep binkd from taking files the league has no use for.
void CheckReceiveLimits(Bbs& bbs, Report& report, const std::string& cfg) {
  std::string missing;
  for (const std::string& line : MissingReceiveLimits(bbs.context(), cfg))
    missing += (missing.empty() ? "" : "; ") + line;
  if (!missing.empty())
    report.Fail(
        "fido/binkd.cfg lacks the lines that keep binkd from taking files "
        "the league has no use for, so any member can fill this disk: "
        "tlm-kit upgrade " +
        bbs.root() + " adds them (" + missing + ")");
}

}  // namespace

std::optional<MailSessions> BinkdMailer::Call(
    Bbs& bbs, Report& report,
    const std::vector<std::string>& fetch_from) const {
  return PollBinkd(bbs, report, fetch_from);
}

MailSessions BinkdMailer::Recent(Bbs& bbs, bool redacted) const {
  const std::string text = RecentBinkdLog(bbs);
  return ReadBinkdLog(redacted ? bbs.Redact(text) : text);
}

int BinkdMailer::NameRefusals(Bbs& bbs, const std::string& command) const {
  return NameBinkdRefusals(bbs, command);
}

const Outbound& BinkdMailer::SendsFrom() const {
  static const FlowOutbound outbound;
  return outbound;
}

long BinkdMailer::ServerPid(Bbs& bbs) const { return ::kit::ServerPid(bbs); }

std::string_view BinkdMailer::ServerPidFile() const { return kServerPidFile; }

int BinkdMailer::Serve(Bbs& bbs) const { return ServeBinkd(bbs); }

void BinkdMailer::CheckSettings(Bbs& bbs, Report& report,
                                const std::string& mend) const {
  Context& context = bbs.context();
  const std::string binkd = context.programs.Find("binkd");
  const std::string cfg = bbs.Path(kBinkdFile);
  const std::optional<platform::EntryStatus> status =
      context.folders.Status(cfg);
  if (binkd.empty()) {
    report.Fail("binkd is not installed: apt-get install binkd");
  } else if (!status) {
    report.Fail("no binkd settings " + cfg + mend);
  } else {
    const Ran ran =
        RunProgram(bbs, Invocation("binkd -d", binkd, {"-d", cfg}, bbs.root()));
    if (!ran.exited())
      report.Fail(ran.problem);
    else if (ran.status != 0)
      report.Fail("binkd refuses fido/binkd.cfg: " +
                  BinkdComplaint(ran.out + ran.err) + mend);
  }
  if (!status) return;
  if ((status->mode & 077) != 0)
    report.Fail(
        "fido/binkd.cfg holds the session passwords and is readable by "
        "others: chmod 600 " +
        cfg);
  CheckReceiveLimits(bbs, report, ReadIfPresent(context, cfg).value_or(""));
}

}  // namespace kit
