#ifndef KIT_MAIL_BINKD_BINKD_LOG_H_
#define KIT_MAIL_BINKD_BINKD_LOG_H_

// What binkd's log says about its sessions, in the kit's reading of them
// (kit/mail/sessions.h). binkd ends 0 whatever became of its calls, so the
// kit learns from the log how each session with a peer ended.
//
// A line is "M DD Mon HH:MM:SS [PID] TEXT": M a mark (+ - ? ! or blank),
// PID the process of one session; lines of one session share the PID.

#include <string>
#include <string_view>

#include "kit/mail/sessions.h"

namespace kit {

// Reads the lines of a binkd log (a whole log, or the part one run added).
// Lines it does not know are skipped; a session cut off before its end
// counts only when it had already failed. A server looking for a partial
// file to resume says "No such file" too, and that is no missing file.
MailSessions ReadBinkdLog(std::string_view text);

// "1:234/5" from binkd's "1:234/5@fidonet" or "1:234/5.0".
std::string PlainAddress(std::string_view text);

}  // namespace kit

#endif  // KIT_MAIL_BINKD_BINKD_LOG_H_
