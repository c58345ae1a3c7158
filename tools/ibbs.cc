#include "ibbs.h"

#include "core/failure.h"
#include "core/run.h"
#include "core/run_screens.h"
#include "core/text.h"
#include "exchange/inbound.h"
#include "exchange/outbound.h"
#include "setup/reset.h"
#include "setup/setup_menu.h"

namespace {

// The end of the setup utility and of the reset: a cleared screen in the
// normal colours.
int QuitEnd(core::Run& run) {
  run.console().Clear();
  run.log.Close();
  run.console().SetColour(7);
  return 0;
}

int Dispatch(core::Run& run, const std::string& command) {
  const std::string word = core::TrimRight(command);
  if (word == "-IBBSOUT") {
    core::LoadConfiguration(run);
    exchange::Outbound(run);
    return core::NormalEnd(run);
  }
  if (word == "-IBBSIN") {
    core::LoadConfiguration(run);
    exchange::Inbound(run);
    return core::NormalEnd(run);
  }
  if (word == "-SETUP") {
    setup::SetupMenu(run);
    return QuitEnd(run);
  }
  if (word == "-RESET") {
    core::LoadConfiguration(run);
    setup::Reset(run);
    return QuitEnd(run);
  }
  core::ShowUsage(run.console());
  return core::PlainEnd(run);
}

}  // namespace

std::string CommandText(const std::vector<std::string>& args) {
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += args[i];
  }
  return core::Upper(core::TrimLeft(tail));
}

bool NeedsRunLock(const std::string& command) {
  const std::string word = core::TrimRight(command);
  return word == "-IBBSOUT" || word == "-IBBSIN" || word == "-SETUP" ||
         word == "-RESET";
}

int IbbsMainExclusive(platform::Platform& host, platform::RunLock& lock,
                      std::chrono::milliseconds wait,
                      const std::vector<std::string>& args,
                      std::ostream& diagnostics) {
  if (!NeedsRunLock(CommandText(args)))
    return IbbsMain(host, args, diagnostics);
  platform::RunLock::Outcome outcome = lock.Try();
  if (outcome == platform::RunLock::Outcome::kBusy) {
    // Shown while waiting; the run's own first screen clears it away.
    host.console.Clear();
    host.console.PrintLine(
        "Waiting for another TLM-IBBS run in this directory to end...");
    outcome = lock.Acquire(wait);
  }
  if (outcome == platform::RunLock::Outcome::kBusy) {
    const std::string message =
        "Another TLM-IBBS run still uses this directory after " +
        std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(wait).count()) +
        " s; nothing was done.";
    host.console.Clear();
    host.console.SetColour(7);
    host.console.PrintLine(message);
    host.console.Finish();
    diagnostics << "TLM-IBBS: " << message << "\n";
    return 1;
  }
  if (outcome == platform::RunLock::Outcome::kUnavailable) {
    // A directory that cannot be locked (no read permission, a file system
    // without locks) still gets its run, unguarded, as before the lock.
    diagnostics << "TLM-IBBS: running without the run lock: " << lock.reason()
                << "\n";
  }
  return IbbsMain(host, args, diagnostics);
}

int IbbsMain(platform::Platform& host, const std::vector<std::string>& args,
             std::ostream& diagnostics) {
  // Built before the one catch, so the error exit still has its console
  // and the stage marker of the step that failed.
  core::Run run(host);
  host.console.Clear();
  const std::string command = CommandText(args);
  int code = 0;
  try {
    code = Dispatch(run, command);
  } catch (const core::Failure& failure) {
    code = core::ErrorExit(run);
    host.console.Finish();
    diagnostics << "TLM-IBBS: " << failure.what() << "\n";
    return code;
  } catch (const platform::InputEnded&) {
    // A dialogue was still waiting when standard input ran out: nothing
    // more is done or saved, and the exit code says it did not finish.
    core::PlainEnd(run);
    code = 1;
    host.console.Finish();
    diagnostics << "TLM-IBBS: input ended before the dialogue was finished\n";
    return code;
  }
  host.console.Finish();
  return code;
}
