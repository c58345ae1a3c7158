#ifndef KIT_MAIL_OUTBOUND_OUTBOUND_STATE_H_
#define KIT_MAIL_OUTBOUND_OUTBOUND_STATE_H_

// The outbound of one BBS as it stands on disk, and the busy flags in it.
// A binkd (or crashmail) killed in the middle of its work leaves its busy
// flag behind, and binkd then skips that link without a word; so before
// every run of the mail programs the kit removes each flag whose process
// has ended, and names each live one with its age.

#include <cstdint>
#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"
#include "kit/mail/outbound/outbound_queue.h"

namespace kit {

// How much younger than its busy flag the process it names may seem and
// still be its maker.
inline constexpr int64_t kStartSlack = 10;

// The BBS's outbound folders: outbound/ and every outbound.ZZZ beside it.
std::vector<std::string> OutboundFolderNames(Bbs& bbs);

// outbound/ and every outbound.ZZZ folder beside it, with the contents of
// the flow files and busy flags.
Queue ReadOutbound(Bbs& bbs);

// Removes the busy flags of `queue` whose process has ended (each said once
// on standard error and in the kit's log, as by `command`) and takes them
// out of queue.busy.
void RemoveDeadBusyFlags(Bbs& bbs, const std::string& command, Queue& queue);

// Whether the process a busy flag names holds it: it lives, and it started
// before the flag was made (a pid the host has since given to a process
// started later holds nothing).
bool HeldByItsProcess(Bbs& bbs, const BusyFlag& flag);

}  // namespace kit

#endif  // KIT_MAIL_OUTBOUND_OUTBOUND_STATE_H_
