#ifndef KIT_MAIL_BINKD_BINKD_RUN_H_
#define KIT_MAIL_BINKD_BINKD_RUN_H_

// One run of binkd as a client: it calls every peer with mail waiting (and
// those named with -P, to fetch what waits there), then quits. binkd ends
// 0 even when a call failed, so how each session ended is read from the
// part of its log the run added.

#include <optional>
#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"
#include "kit/mail/binkd/binkd_log.h"

namespace kit {

inline constexpr char kBinkdLog[] = "log/binkd.log";

// The recent part of binkd's log (its last 4 MiB, as read): where check,
// the sending and the filing look for the sessions that sent and brought
// files. Not redacted; text shown to the sysop passes bbs.Redact.
std::string RecentBinkdLog(Bbs& bbs);

// Runs `binkd -p [-P ADDRESS]... fido/binkd.cfg`. Its failures (not
// installed, refused its settings, timed out) go into the report; gives
// the sessions of this run, nullopt when binkd did not run to its end.
// What binkd said when it refused to start (its output): its lines
// without their stamps, less the closing "aborting".
std::string BinkdComplaint(const std::string& output);

std::optional<MailSessions> PollBinkd(
    Bbs& bbs, Report& report, const std::vector<std::string>& fetch_from);

}  // namespace kit

#endif  // KIT_MAIL_BINKD_BINKD_RUN_H_
