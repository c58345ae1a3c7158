#ifndef TOOLS_IBBS_H_
#define TOOLS_IBBS_H_

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/run_lock.h"

// The TLM-IBBS program: takes the command word from the arguments, runs the
// command and ends it. Returns the exit code: 0 for the usage screen and
// every finished command, 1 after the error exit or when input ended in the
// middle of a dialogue. A developer's note on what failed goes to
// `diagnostics`.
int IbbsMain(platform::Platform& host, const std::vector<std::string>& args,
             std::ostream& diagnostics);

// The usage text of --help: the command words of the usage screen, each
// with its line.
std::string IbbsUsageText();

// The command text: the arguments joined by single blanks, as the command
// tail, with leading blanks removed and a to z upper-cased.
std::string CommandText(const std::vector<std::string>& args);

// How long a run waits for another run in the same module directory.
inline constexpr std::chrono::seconds kRunLockWait{30};

// Whether the command text names a command that works on the module's files
// (-IBBSOUT, -IBBSIN, -SETUP, -RESET) and so needs the run lock.
bool NeedsRunLock(const std::string& command);

// The program as started from main(): for a command that needs it, takes
// `lock` first, waiting up to `wait` for another run to finish, then runs
// IbbsMain. When the other run still holds it after `wait`, shows a one-line
// message on the screen and on `diagnostics` and returns 1, having touched
// no file.
int IbbsMainExclusive(platform::Platform& host, platform::RunLock& lock,
                      std::chrono::milliseconds wait,
                      const std::vector<std::string>& args,
                      std::ostream& diagnostics);

#endif  // TOOLS_IBBS_H_
