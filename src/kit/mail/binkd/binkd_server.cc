#include "kit/mail/binkd/binkd_server.h"

#include <ostream>

#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/bbs/values.h"
#include "kit/mail/binkd/binkd_run.h"
#include "kit/mail/binkd/binkd_settings.h"
#include "kit/mail/binkd/server_pid.h"
#include "kit/mail/outbound/outbound_state.h"
#include "platform/failure.h"

namespace kit {

namespace {

// The lines of binkd's log that say it could not take its port.
std::string ListenRefusals(const std::string& log_part) {
  std::string said;
  size_t start = 0;
  while (start < log_part.size()) {
    size_t end = log_part.find('\n', start);
    if (end == std::string::npos) end = log_part.size();
    std::string line = log_part.substr(start, end - start);
    start = end + 1;
    if (line.find("bind()") == std::string::npos &&
        line.find("listen()") == std::string::npos)
      continue;
    const size_t pid = line.find("] ");
    if (pid != std::string::npos) line = line.substr(pid + 2);
    said += (said.empty() ? "" : "; ") + line;
  }
  return said;
}

// A second binkd would take over fido/binkd.pid, fail to listen and leave
// the pid of a program that is gone; so would one whose port another
// program holds.
void RefuseSecondServer(Bbs& bbs, const std::string& listen) {
  if (const long running = ServerPid(bbs))
    throw KitError("the binkd server of " + bbs.root() +
                   " already runs with pid " + std::to_string(running) +
                   " (fido/binkd.pid)");
  if (!listen.empty()) {
    const HostPort where = CheckHostPort(listen, "listen");
    if (bbs.context().folders.PortTaken(where.host, where.port))
      throw KitError("port " + listen +
                     " is in use by another program: stop it, or give this "
                     "BBS another port (listen in fido/binkd.cfg and "
                     "fido/tlm-kit.conf)");
  }
}

// binkd as the BBS's server, in the foreground with the signals passed on.
platform::ProgramRun ServerRun(Bbs& bbs, const std::string& binkd) {
  platform::ProgramRun run;
  run.program = binkd;
  // -C: a changed binkd.cfg (add-member, remove-member) is read again.
  run.args = {"-C", "-s", bbs.Path(kBinkdFile)};
  run.directory = bbs.root();
  run.capture = false;
  run.forward_signals = true;
  // A binkd killed in a session (a client of this BBS's own runs, or one
  // of the server's children) leaves its busy flag, and the server would
  // refuse that peer's every call; while it runs, flags whose process has
  // ended are removed.
  run.tick = std::chrono::seconds(1);
  run.while_running = [&bbs] {
    try {
      Queue queue = ReadOutbound(bbs);
      RemoveDeadBusyFlags(bbs, "serve", queue);
    } catch (const platform::Failure&) {
      // The next tick looks again.
    }
  };
  return run;
}

// How the server ended: binkd's own status, 128 and the signal that ended
// it, or a failure when it could not start or listen.
int ServerEnd(Bbs& bbs, const platform::ProgramResult& result,
              const std::string& log, uint64_t start,
              const std::string& listen) {
  Context& context = bbs.context();
  if (result.end == platform::ProgramResult::End::kNotStarted)
    throw KitError("binkd could not start: " + result.reason);
  const std::string refused = ListenRefusals(ReadFrom(context, log, start));
  if (!refused.empty()) {
    // Its pid file would name a program that is gone.
    if (ServerPid(bbs) == 0) RemoveIfThere(context, bbs.Path(kServerPidFile));
    throw KitError("binkd could not listen on " + listen + ": " +
                   OneLine(refused) + " (log/binkd.log)");
  }
  if (result.end == platform::ProgramResult::End::kSignalled)
    return 128 + result.status;
  return result.status;
}

}  // namespace

int ServeBinkd(Bbs& bbs) {
  Context& context = bbs.context();
  const std::string binkd = context.programs.Find("binkd");
  if (binkd.empty())
    throw KitError("binkd is not installed (apt-get install binkd)");
  const std::string listen = bbs.Listen();
  RefuseSecondServer(bbs, listen);
  const std::string log = bbs.Path(kBinkdLog);
  const uint64_t start = LengthOf(context, log);
  context.err << "tlm-kit: binkd server of " << bbs.Address() << " on "
              << listen << "; log in " << log << "\n";
  context.err.flush();
  const platform::ProgramRun run = ServerRun(bbs, binkd);
  bbs.RefuseSymlinkedMailFiles();
  const platform::ProgramResult result = context.programs.Run(run);
  return ServerEnd(bbs, result, log, start, listen);
}

}  // namespace kit
