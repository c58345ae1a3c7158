#ifndef KIT_MAIL_CRASHMAIL_CRASHMAIL_RUN_H_
#define KIT_MAIL_CRASHMAIL_CRASHMAIL_RUN_H_

// crashmail as the kit runs it: TOSS of what binkd received, SCAN of the
// module's messages. A crashmail killed in its work leaves its lock beside
// its settings, and every later crashmail would wait on it for ever; one
// killed while it wrote its stats file leaves a file every later one
// refuses. The kit deals with both before it starts crashmail, so no run
// waits out a lock whose owner is dead.

#include <optional>
#include <string>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"
#include "kit/mail/crashmail/crashmail_log.h"

namespace kit {

inline constexpr char kCrashmailLog[] = "log/crashmail.log";
inline constexpr char kCrashmailStats[] = "fido/crashmail.stats";
inline constexpr char kCrashmailStatsAside[] = "fido/crashmail.stats.bad";

struct CrashmailLock {
  std::string file;          // "fido/crashmail.prefs.busy"
  uint64_t age = 0;          // seconds
  std::vector<long> owners;  // the crashmail processes on these settings
};

// The crashmail processes that work with this BBS's settings.
std::vector<long> RunningCrashmails(Bbs& bbs);

// The lock beside crashmail's settings, nullopt when there is none.
std::optional<CrashmailLock> FindCrashmailLock(Bbs& bbs);

// A lock whose owner has ended is removed, said with its age; one whose
// owner lives is named with its pid and age, as a wait, or as a problem
// once it is older than an hour. Gives whether crashmail can run now.
bool ClearCrashmailLock(Bbs& bbs, Report& report);

// A stats file crashmail would refuse is set aside as
// fido/crashmail.stats.bad (said once), so crashmail starts new
// statistics and the run goes on.
void SetAsideUnreadableStats(Bbs& bbs, Report& report);

// Runs crashmail COMMAND ("TOSS" or "SCAN") on the BBS's settings, with
// both of the above first. Its failures go into the report; gives what it
// said, nullopt when it did not run to a good end.
std::optional<CrashmailRun> RunCrashmail(Bbs& bbs, Report& report,
                                         const std::string& command);

}  // namespace kit

#endif  // KIT_MAIL_CRASHMAIL_CRASHMAIL_RUN_H_
