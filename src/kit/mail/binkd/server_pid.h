#ifndef KIT_MAIL_BINKD_SERVER_PID_H_
#define KIT_MAIL_BINKD_SERVER_PID_H_

#include "kit/bbs/bbs.h"

namespace kit {

inline constexpr char kServerPidFile[] = "fido/binkd.pid";

// The pid of this BBS's running binkd server (fido/binkd.pid names a live
// process whose program is binkd; binkd rewrites its command line, so its
// program file tells), 0 when none runs.
long ServerPid(Bbs& bbs);

}  // namespace kit

#endif  // KIT_MAIL_BINKD_SERVER_PID_H_
