#ifndef KIT_MAIL_BINKD_BINKD_SERVER_H_
#define KIT_MAIL_BINKD_BINKD_SERVER_H_

// binkd as this BBS's server, in the foreground until it is stopped. A
// second server of the BBS, or a port another program holds, is refused
// before binkd starts; binkd that could not listen (it ends 0 then) is a
// failure, so a unit restarts it.

#include "kit/bbs/bbs.h"

namespace kit {

// Runs `binkd -C -s fido/binkd.cfg` with the signals passed on, removing
// the busy flags of ended processes while it runs. Gives binkd's own exit
// status, or 128 and the signal that ended it; KitError when it is not
// installed, a server of the BBS runs already, the port is taken, or it
// could not start or listen.
int ServeBinkd(Bbs& bbs);

}  // namespace kit

#endif  // KIT_MAIL_BINKD_BINKD_SERVER_H_
