#ifndef KIT_MAIL_FOREIGN_MAIL_H_
#define KIT_MAIL_FOREIGN_MAIL_H_

// Netmail that is not the league's. A member (or anyone its mail passes)
// can send a BBS of the league a plain netmail, or one addressed to the
// co-ordinator itself: crashmail imports it into netmail/ (or, with no
// route for it, into its bad area fido/bad), where the kit would take it
// for one of the module's messages without a route and fail every run.
// Every message there and in fido/held that the module did not write goes
// to fido/foreign instead, named once as it goes, and never counts
// against a run.
//
// The module's own messages are file-attach messages from "TLM-IBBS" with
// its IBBS control line, carrying one of the league's packets, written
// here (the Local flag; crashmail clears it on what it imports) and never
// to this BBS itself; crashmail's bad area keeps the text but not always
// the flags, so there the Local flag is not asked for.

#include <string>
#include <string_view>

#include "kit/bbs/bbs.h"

namespace kit {

inline constexpr char kForeignFolder[] = "fido/foreign";

// Whether the stored message `bytes` is one the module wrote for the BBS
// of address `own` (ZONE:NET/NODE); `bad_area`: found in crashmail's bad
// area.
bool IsLeagueMessage(std::string_view bytes, const std::string& own,
                     bool bad_area);

// Moves every message of netmail/, fido/held and fido/bad that is not the
// league's to fido/foreign (as the next N.msg there), each named once on
// standard error and in the kit's log. Gives how many it moved.
int SetAsideForeignMail(Bbs& bbs, const std::string& command);

}  // namespace kit

#endif  // KIT_MAIL_FOREIGN_MAIL_H_
