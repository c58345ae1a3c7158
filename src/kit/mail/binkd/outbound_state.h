#ifndef KIT_MAIL_BINKD_OUTBOUND_STATE_H_
#define KIT_MAIL_BINKD_OUTBOUND_STATE_H_

// binkd's queue of one BBS as it stands on disk, and the busy flags in it.
// A binkd (or crashmail) killed in the middle of its work leaves its busy
// flag behind, and binkd then skips that link without a word; so before
// every run of the mail programs the kit removes each flag whose process
// has ended, and names each live one with its age.

#include <cstdint>
#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"
#include "kit/mail/binkd/outbound_queue.h"

namespace kit {

// A link busy this long is a problem (exit 1), not mail that waits.
inline constexpr uint64_t kBusyTooLong = 3600;
// How much younger than its busy flag the process it names may seem and
// still be its maker.
inline constexpr int64_t kStartSlack = 10;

// The BBS's outbound folders: outbound/ and every outbound.ZZZ beside it.
std::vector<std::string> OutboundFolderNames(Bbs& bbs);

// outbound/ and every outbound.ZZZ folder beside it, with the contents of
// the flow files and busy flags.
Queue ReadOutbound(Bbs& bbs);

// Removes the busy flags of `queue` whose process has ended (each said once
// on standard error and in the kit's log, as it is gone afterwards) and
// takes them out of queue.busy. A flag held longer than kBusyTooLong by a
// live process, or by none it names, is a problem in `report` if it is
// still there when the run settles (binkd, calling that link, removes it
// as stale itself).
void ClearBusyFlags(Bbs& bbs, Report& report, Queue& queue);

// Only the first half of ClearBusyFlags: removes the flags whose process
// has ended, each said once as by `command`. For a long-running server,
// which has no report.
void RemoveDeadBusyFlags(Bbs& bbs, const std::string& command, Queue& queue);

// Whether the process a busy flag names holds it: it lives, and it started
// before the flag was made (a pid the host has since given to a process
// started later holds nothing).
bool HeldByItsProcess(Bbs& bbs, const BusyFlag& flag);

// The busy flag of `address` in `queue`, nullptr when none.
const BusyFlag* BusyFlagOf(const Queue& queue, const std::string& address);

// "45 s", "12 min", "3 h", "4 days".
std::string AgeText(uint64_t seconds);

// A note that is neither a problem nor a wait: said on standard error and
// logged.
void Note(Bbs& bbs, const std::string& command, const std::string& text);

}  // namespace kit

#endif  // KIT_MAIL_BINKD_OUTBOUND_STATE_H_
