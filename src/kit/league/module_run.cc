#include "kit/league/module_run.h"

#include <cstdio>

#include "kit/bbs/file_ops.h"
#include "kit/bbs/process.h"
#include "platform/failure.h"

namespace kit {

namespace {

constexpr std::chrono::seconds kModuleLimit{120};

std::string Stamp(Context& context) {
  const platform::DateTime now = context.platform.clock.Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", now.year,
                now.month, now.day, now.hour, now.minute, now.second);
  return stamp;
}

// The last line of the screen that reports an error exit.
std::string ErrorLine(const std::string& screen) {
  std::string found;
  size_t start = 0;
  while (start < screen.size()) {
    size_t end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    std::string line = screen.substr(start, end - start);
    start = end + 1;
    const size_t first = line.find_first_not_of(" \f\r");
    if (first != std::string::npos && line.compare(first, 6, "ERROR:") == 0)
      found = line.substr(first);
  }
  return found;
}

}  // namespace

bool ModuleStep(Bbs& bbs, Report& report, const std::string& command) {
  Context& context = bbs.context();
  const std::string program = bbs.Path("module/TLM-IBBS");
  if (!context.folders.Status(program)) {
    report.Fail("no TLM-IBBS in " + bbs.Path("module") + ": tlm-kit upgrade " +
                bbs.root() + " puts it there");
    return false;
  }
  Invocation invocation("TLM-IBBS " + command, program, {command},
                        bbs.Path("module"), kModuleLimit);
  // The module, too, follows no symlink below the BBS folder.
  invocation.environment.push_back("TLM_IBBS_CONFINE=" + bbs.root());
  const Ran ran = RunProgram(bbs, invocation);
  std::string screen = ran.out;
  std::erase(screen, '\f');
  try {
    Append(context, bbs.Path(kScreensLog),
           "==== " + Stamp(context) + " TLM-IBBS " + command + " (exit " +
               std::to_string(ran.status) + ")\n" + screen + "\n" + ran.err +
               (ran.err.empty() ? "" : "\n"),
           0644);
  } catch (const platform::Failure&) {
    // The screen is for the sysop's eyes only; the step's outcome stands.
  }
  if (!ran.exited()) {
    report.Fail(ran.problem + "; its screen is in log/screens.log");
    return false;
  }
  if (ran.status != 0) {
    std::string reason = ran.LastWords();
    if (reason.empty()) reason = ErrorLine(ran.out);
    if (reason.rfind("TLM-IBBS: ", 0) == 0) reason = reason.substr(10);
    report.Fail("TLM-IBBS " + command + " failed (" + reason +
                "); its screen is in log/screens.log");
    return false;
  }
  bbs.Log(report.command(), "TLM-IBBS " + command + " done in " +
                                std::to_string(ran.milliseconds) + " ms");
  return true;
}

}  // namespace kit
