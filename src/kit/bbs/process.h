#ifndef KIT_BBS_PROCESS_H_
#define KIT_BBS_PROCESS_H_

// The one way the kit runs another program (crashmail, binkd, TLM-IBBS,
// TLM-SCORES): an argument vector, never a shell; a working folder; PATH
// with the system folders added (under cron /usr/sbin is missing); a time
// limit; standard output and error captured and redacted of the BBS's
// session passwords. How it ended is a fact to report, never a trace: a
// program that timed out, could not start or was ended by a signal gives
// one problem line naming it; an exit status is the caller's to judge.

#include <chrono>
#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "platform/programs.h"

namespace kit {

struct Ran {
  platform::ProgramResult::End end = platform::ProgramResult::End::kExited;
  int status = 0;
  std::string out;        // redacted
  std::string err;        // redacted
  std::string problem;    // "" when it ran to an exit of its own
  long milliseconds = 0;  // how long it ran, by the host's steady clock
  // Ran and exited 0.
  bool ok() const { return problem.empty() && status == 0; }
  // Ran and exited with its own status (0 or not).
  bool exited() const { return problem.empty(); }
  // The last non-blank line of its output (standard error first), "" when
  // none: what a failed program said last.
  std::string LastWords() const;
};

struct Invocation {
  Invocation(std::string what_, std::string program_,
             std::vector<std::string> args_, std::string directory_ = "",
             std::chrono::seconds limit_ = std::chrono::seconds(60))
      : what(std::move(what_)),
        program(std::move(program_)),
        args(std::move(args_)),
        directory(std::move(directory_)),
        limit(limit_) {}

  std::string what;  // how problem lines name it: "crashmail SCAN"
  std::string program;
  std::vector<std::string> args;
  std::string directory;
  std::chrono::seconds limit{60};
  std::string input;
  bool capture = true;
  std::vector<std::string> environment;  // beyond PATH
};

// Runs it. A failure of the run step itself (the seam's, or the host's)
// counts as "could not start".
Ran RunProgram(Bbs& bbs, const Invocation& invocation);

// PATH as the kit's children get it: this one's, then the system folders
// it lacks.
std::string ChildPath();

}  // namespace kit

#endif  // KIT_BBS_PROCESS_H_
