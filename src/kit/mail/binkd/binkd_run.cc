#include "kit/mail/binkd/binkd_run.h"

#include "kit/bbs/file_ops.h"
#include "kit/bbs/process.h"
#include "kit/mail/binkd/binkd_settings.h"

namespace kit {

namespace {

// Calls give up within connect-timeout and timeout of binkd.cfg (30 s and
// 120 s); all peers are called at once.
constexpr std::chrono::seconds kPollLimit{300};

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

std::string BinkdComplaint(const std::string& output) {
  std::string said;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    start = end + 1;
    const size_t pid = line.find("] ");
    if (pid != std::string::npos && line.find(" [") < pid)
      line = line.substr(pid + 2);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    const size_t first = line.find_first_not_of(" ?!+-");
    if (first == std::string::npos || Has(line, "aborting")) continue;
    line = line.substr(first);
    if (!Has(said, line)) said += (said.empty() ? "" : "; ") + line;
  }
  return said.empty() ? "no output" : said;
}

std::optional<MailSessions> PollBinkd(
    Bbs& bbs, Report& report, const std::vector<std::string>& fetch_from) {
  Context& context = bbs.context();
  const std::string program = context.programs.Find("binkd");
  if (program.empty()) {
    report.Fail("binkd is not installed (apt-get install binkd)");
    return std::nullopt;
  }
  const std::string log = bbs.Path(kBinkdLog);
  const uint64_t start = LengthOf(context, log);
  std::vector<std::string> args = {"-p"};
  for (const std::string& address : fetch_from) {
    args.push_back("-P");
    args.push_back(address);
  }
  args.push_back(bbs.Path(kBinkdFile));
  const Invocation invocation("binkd", program, args, bbs.root(), kPollLimit);
  const Ran ran = RunProgram(bbs, invocation);
  if (!ran.exited()) {
    report.Fail(ran.problem + " (log/binkd.log)");
    return std::nullopt;
  }
  const std::string output = ran.out + ran.err;
  if (ran.status != 0) {
    report.Fail("binkd exited " + std::to_string(ran.status) + ": " +
                BinkdComplaint(output) + " (fido/binkd.cfg)");
    return std::nullopt;
  }
  const std::string added = bbs.Redact(ReadFrom(context, log, start));
  // The BBS's server logs into the same file meanwhile: only this run's
  // calls count.
  MailSessions sessions = ReadBinkdLog(added).Calls();
  for (const std::string& missing : sessions.missing_files)
    report.Fail("binkd could not find a file it was to send: " + missing);
  bbs.Log(report.command(),
          "binkd calls done in " + std::to_string(ran.milliseconds) + " ms");
  return sessions;
}

std::string RecentBinkdLog(Bbs& bbs) {
  constexpr uint64_t kRecent = 4 << 20;
  Context& context = bbs.context();
  const std::string log = bbs.Path(kBinkdLog);
  const uint64_t length = LengthOf(context, log);
  return ReadFrom(context, log, length > kRecent ? length - kRecent : 0);
}

}  // namespace kit
