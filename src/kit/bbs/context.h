#ifndef KIT_BBS_CONTEXT_H_
#define KIT_BBS_CONTEXT_H_

// What one run of the sysop's kit works with, handed to every command: the
// platform (files, clock, seam), the folder and process operations beyond
// it, the standard streams, and where the kit itself lies (its templates
// and the programs it installs are found from there). main() builds it
// on the host; tests build it on the fakes.

#include <iosfwd>
#include <stdexcept>
#include <string>

#include "platform/folders.h"
#include "platform/platform.h"
#include "platform/programs.h"

namespace kit {

class Tosser;
class Mailer;

struct Context {
  platform::Platform& platform;
  platform::Folders& folders;
  platform::Programs& programs;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  // The folder tlm-kit runs from (its real path) and the path it is run
  // as, for the hints it prints and the units it writes.
  std::string kit_directory;
  std::string kit_program;
  // Standard output is a terminal.
  bool terminal = false;
  // The mail programs, when not those of the table of mail programs: the
  // kit's own stand-ins, for tests of its logic on their interfaces.
  const Tosser* tosser = nullptr;
  const Mailer* mailer = nullptr;

  platform::Files& files() { return platform.files; }
  platform::Seam& seam() { return platform.seam; }
};

// Something the sysop must see and act on: one line, exit code 1.
class KitError : public std::runtime_error {
 public:
  explicit KitError(const std::string& message) : std::runtime_error(message) {}
};

// A wrong command line that the parser cannot see: exit code 2.
class UsageError : public KitError {
 public:
  explicit UsageError(const std::string& message) : KitError(message) {}
};

// The kit's exit codes.
inline constexpr int kExitOk = 0;     // delivered, all well
inline constexpr int kExitFail = 1;   // needs the sysop
inline constexpr int kExitUsage = 2;  // wrong command line
inline constexpr int kExitWait = 75;  // queued, nothing lost

}  // namespace kit

#endif  // KIT_BBS_CONTEXT_H_
