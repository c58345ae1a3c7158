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

// One row per command word: its line on the usage screen, whether the
// configuration is loaded first (-SETUP runs without one), whether the run
// takes the run lock, its flow, and the end it takes. Dispatch, the lock
// and the usage screen all read this table.
struct Command {
  const char* word;
  const char* usage;
  bool loads_configuration;
  bool takes_run_lock;
  void (*flow)(core::Run&);
  int (*end)(core::Run&);
};

// In the order of the usage screen.
constexpr Command kCommands[] = {
    {"-SETUP", "TLM-IBBS Configuration", false, true, setup::SetupMenu,
     core::QuitEnd},
    {"-IBBSOUT", "Process Outgoing IBBS packets", true, true,
     exchange::Outbound, core::NormalEnd},
    {"-IBBSIN", "Process Incoming IBBS packets", true, true, exchange::Inbound,
     core::NormalEnd},
    {"-RESET", "Reset InterBBS Files", true, true, setup::Reset, core::QuitEnd},
};

// The command whose word the command text, trimmed right, is exactly.
const Command* FindCommand(const std::string& command) {
  const std::string word = core::TrimRight(command);
  for (const Command& row : kCommands) {
    if (word == row.word) return &row;
  }
  return nullptr;
}

int Dispatch(core::Run& run, const std::string& command) {
  const Command* found = FindCommand(command);
  if (found == nullptr) {
    std::vector<core::UsageLine> lines;
    for (const Command& row : kCommands) lines.push_back({row.word, row.usage});
    core::ShowUsage(run.console(), lines);
    return core::PlainEnd(run);
  }
  if (found->loads_configuration) core::LoadConfiguration(run);
  found->flow(run);
  return found->end(run);
}

}  // namespace

std::string IbbsUsageText() {
  std::string text =
      "Usage: TLM-IBBS COMMAND\n"
      "The InterBBS module of Tolm Slots. Run it with the module's folder as\n"
      "the current directory.\n"
      "\n";
  for (const Command& row : kCommands) {
    const std::string word = row.word;
    text += "  " + word + std::string(11 - word.size(), ' ') + row.usage + "\n";
  }
  text +=
      "  --help     this text\n"
      "  --version  the version\n"
      "\n"
      "Any other command shows the usage screen. Exit codes: 0 finished (also\n"
      "the usage screen), 1 the error exit, another run held the folder, or\n"
      "input ended during a dialogue.\n";
  return text;
}

std::string CommandText(const std::vector<std::string>& args) {
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += args[i];
  }
  return core::Upper(core::TrimLeft(tail));
}

bool NeedsRunLock(const std::string& command) {
  const Command* found = FindCommand(command);
  return found != nullptr && found->takes_run_lock;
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
    // On a terminal the line must show now, not when the wait is over.
    host.console.Flush();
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
  } catch (const std::bad_alloc&) {
    // Memory ran out (the host's limit, not a file's length: files are read
    // in bounded pieces): the step that was under way failed.
    code = core::ErrorExit(run);
    host.console.Finish();
    diagnostics << "TLM-IBBS: out of memory\n";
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
