#ifndef PLATFORM_PROGRAMS_H_
#define PLATFORM_PROGRAMS_H_

// Runs another program and tells how it ended, for a program that drives
// others (mail programs, the module) and must report each outcome as a
// fact rather than a crash: started from an argument vector, never a
// shell; in a chosen working folder; with variables added to the
// environment; under a time limit; its standard output and error captured.
// One step of the seam per run.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/seam.h"

namespace platform {

struct ProgramRun {
  std::string program;  // a path, or a name looked up as Programs::Find does
  std::vector<std::string> args;
  std::string directory;  // "" : the current one
  // NAME=VALUE, each replacing a variable of that name or added.
  std::vector<std::string> environment;
  // 0: no limit. On time-out the program and its process group are killed.
  std::chrono::milliseconds limit{0};
  // Given on standard input (then closed); empty: standard input is
  // /dev/null.
  std::string input;
  // False: the program shares this one's standard output and error.
  bool capture = true;
  // True: SIGINT, SIGTERM, SIGHUP and SIGQUIT that reach this program
  // while it waits are passed on to the program's process group.
  bool forward_signals = false;
  // Called every `tick` while the program runs (a program whose output is
  // not captured only): the caller's own upkeep beside a long-running one.
  std::function<void()> while_running;
  std::chrono::milliseconds tick{0};
};

struct ProgramResult {
  enum class End { kExited, kSignalled, kTimedOut, kNotStarted };
  End end = End::kExited;
  int status = 0;      // the exit status, or the signal's number
  std::string out;     // captured standard output (at most 1 MiB kept)
  std::string err;     // captured standard error (at most 1 MiB kept)
  std::string reason;  // kNotStarted: why ("No such file or directory")
  bool ok() const { return end == End::kExited && status == 0; }
};

class Programs {
 public:
  explicit Programs(Seam& seam) : seam_(seam) {}
  virtual ~Programs() = default;

  ProgramResult Run(const ProgramRun& run);
  // A query: the path a bare name is run from, looked up on PATH and then
  // in the usual system folders (/usr/local/sbin, /usr/local/bin,
  // /usr/sbin, /usr/bin, /sbin, /bin: under cron /usr/sbin is not on
  // PATH); a name holding "/" is a path. "" when there is no such program.
  virtual std::string Find(const std::string& name) = 0;

 protected:
  virtual ProgramResult DoRun(const ProgramRun& run) = 0;

 private:
  Seam& seam_;
};

// The system folders Find looks in after PATH.
extern const char* const kSystemProgramFolders[6];

}  // namespace platform

#endif  // PLATFORM_PROGRAMS_H_
