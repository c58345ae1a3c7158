#include "kit/mail/binkd/binkd_mailer.h"

#include <chrono>
#include <csignal>

#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/bbs/installation.h"
#include "kit/bbs/process.h"
#include "kit/mail/binkd/binkd_refusals.h"
#include "kit/mail/binkd/binkd_run.h"
#include "kit/mail/binkd/binkd_server.h"
#include "kit/mail/binkd/binkd_settings.h"
#include "kit/mail/binkd/server_pid.h"
#include "kit/mail/mail_settings.h"
#include "kit/mail/outbound/flow_outbound.h"

namespace kit {

namespace {

// The lines of the template that limit what binkd takes from a peer and
// `cfg` lacks; none when the template cannot be found.
std::vector<std::string> MissingLimits(Context& context, std::string_view cfg) {
  std::string templates;
  try {
    templates = FindTemplates(context, {kBinkdTemplate});
  } catch (const KitError&) {
    return {};
  }
  return MissingReceiveLimits(
      cfg, ReadWhole(context, platform::JoinPath(templates, kBinkdTemplate)));
}

// The lines that keep binkd from taking files the league has no use for.
void CheckReceiveLimits(Bbs& bbs, Report& report, const std::string& cfg) {
  std::string missing;
  for (const std::string& line : MissingLimits(bbs.context(), cfg))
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

// binkd reads its settings again on SIGHUP, and knows a change by the
// file's time in whole seconds: a rewrite within the same second gets the
// next one.
Reread BinkdMailer::ReadSettingsAgain(Bbs& bbs,
                                      const platform::FileTime& before) const {
  Context& context = bbs.context();
  const std::string cfg = bbs.Path(kBinkdFile);
  const auto now = context.folders.Status(cfg);
  if (now && now->modified.seconds == before.seconds)
    context.folders.SetModified(cfg, {before.seconds + 1, 0});
  Reread reread{ServerPid(bbs), false};
  if (reread.pid == 0) return reread;
  const std::string log = bbs.Path(kBinkdLog);
  const uint64_t start = LengthOf(context, log);
  context.folders.Signal(reread.pid, SIGHUP);
  for (int round = 0; round < 100 && !reread.read; ++round) {
    reread.read =
        ReadFrom(context, log, start).find("Reloading configuration") !=
        std::string::npos;
    if (!reread.read) context.folders.Pause(std::chrono::milliseconds(50));
  }
  return reread;
}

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

std::string_view BinkdMailer::Template() const { return kBinkdTemplate; }

std::string_view BinkdMailer::LogFile() const { return kBinkdLog; }

std::string BinkdMailer::ForServer(std::string_view filled,
                                   bool every_interface) const {
  return every_interface ? WithoutBindAddress(filled) : std::string(filled);
}

std::string BinkdMailer::Upgraded(Context& context, std::string_view settings,
                                  std::vector<std::string>& added) const {
  added = MissingLimits(context, settings);
  return added.empty() ? std::string(settings)
                       : WithReceiveLimits(settings, added);
}

std::vector<MailPeer> BinkdMailer::Peers(std::string_view settings) const {
  std::vector<MailPeer> peers;
  for (const NodeLine& node : ReadNodes(settings))
    peers.push_back({node.address, node.host, node.password});
  return peers;
}

std::vector<PeerFault> BinkdMailer::PeerFaults(
    std::string_view settings) const {
  std::vector<PeerFault> faults;
  for (const NodeLine& node : ReadNodes(settings)) {
    const std::string where = "the node line of " + node.address +
                              " (fido/binkd.cfg line " +
                              std::to_string(node.line + 1) + ")";
    std::string unknown;
    for (const std::string& option : node.options)
      if (unknown.empty() && !BinkdNodeOption(option)) unknown = option;
    if (!unknown.empty()) {
      faults.push_back(
          {node.address,
           where + " holds \"" + Shown(unknown) +
               "\", which binkd reads as an option it does not know: it "
               "refuses the whole file and no link works",
           " with a host and a password that start with a letter or digit"});
    } else if (node.password.empty() && !node.options.empty()) {
      faults.push_back(
          {node.address,
           where + " has no password: binkd reads \"" +
               Shown(node.options.back()) +
               "\" as an option of the line, so anyone may call under " +
               node.address,
           " with a password that starts with a letter or digit"});
    }
  }
  return faults;
}

std::string BinkdMailer::PeerLine(const std::string& address,
                                  const std::string& host,
                                  const std::string& password) const {
  return NodeLineFor(address, host, password);
}

std::string BinkdMailer::WithPeer(std::string_view settings,
                                  const std::string& address,
                                  const std::string& host,
                                  const std::string& password) const {
  return WithNode(WithoutNode(settings, address), address, host, password);
}

std::string BinkdMailer::WithoutPeer(std::string_view settings,
                                     const std::string& address) const {
  return WithoutNode(settings, address);
}

std::string BinkdMailer::SizedFor(std::string_view settings, size_t members,
                                  std::vector<std::string>& raised) const {
  return WithLimitsAtLeast(settings, LimitsFor(members), raised);
}

}  // namespace kit
