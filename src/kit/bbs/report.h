#ifndef KIT_BBS_REPORT_H_
#define KIT_BBS_REPORT_H_

// What one run of a batch command found: problems that need the sysop
// (exit 1) and mail that waits for a peer (exit 75). Each is one line,
// said once (a repeat is dropped), logged at once as "PROBLEM ..." or
// "WAITING ..." in log/tlm-kit.log, and written to standard error as
// "tlm-kit: ..." by Finish, which gives the exit code: 1 with any
// problem, else 75 with any wait, else 0. Lines are redacted and shown as
// glyphs (OneLine) on the way in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbs/bbs.h"

namespace kit {

class Report {
 public:
  Report(Bbs& bbs, std::string command)
      : bbs_(bbs), command_(std::move(command)) {}

  void Fail(std::string_view message);
  void Wait(std::string_view message);
  // A problem that stands only if `path` is still there when the run is
  // settled: a busy flag held too long, which the mailer removes as stale
  // when it calls that link (`gone` says so, for the log). Settle (Finish
  // settles first) turns each whose file stands into a problem and logs
  // the others as gone.
  void FailIfStillThere(const std::string& path, std::string_view message,
                        std::string_view gone);
  void Settle();
  // Whether some problem holds `text`.
  bool FailedWith(std::string_view text) const;
  // Writes the lines, logs "exit N" and gives N.
  int Finish();

  const std::vector<std::string>& failures() const { return failures_; }
  const std::vector<std::string>& waits() const { return waits_; }
  const std::string& command() const { return command_; }
  Bbs& bbs() { return bbs_; }

 private:
  Bbs& bbs_;
  std::string command_;
  std::vector<std::string> failures_;
  std::vector<std::string> waits_;
  struct Unsettled {
    std::string path;
    std::string line;
    std::string gone;
  };
  std::vector<Unsettled> unsettled_;
};

// A note that is neither a problem nor a wait: said on standard error and
// logged.
void Note(Bbs& bbs, const std::string& command, const std::string& text);

// "45 s", "12 min", "3 h", "4 days".
std::string AgeText(uint64_t seconds);

}  // namespace kit

#endif  // KIT_BBS_REPORT_H_
