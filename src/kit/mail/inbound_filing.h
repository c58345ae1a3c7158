#ifndef KIT_MAIL_INBOUND_FILING_H_
#define KIT_MAIL_INBOUND_FILING_H_

// What comes in: the tosser's toss of the netmail packets the mailer
// received, the files that came without a session password, each sender's
// packets put in filing order, and TLM-IBBS -IBBSIN. A packet the module
// leaves in the inbound (wrong size, records that disagree, a Node ID of no
// member, not a file at all) would stay there unseen: the kit moves it to
// fido/refused, with a note of who sent it and why beside it
// ("NAME.why"), logs it, and `check` names it until the sysop removes it.
// A netmail packet the tosser cannot toss goes the same way.

#include <map>
#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"
#include "kit/league/league.h"

namespace kit {

inline constexpr char kRefusedFolder[] = "fido/refused";
inline constexpr char kInsecureFolder[] = "fido/insecure";
inline constexpr char kWhySuffix[] = ".why";
// A member's older results, set aside once a newer one came.
inline constexpr char kSupersededFolder[] = "fido/superseded";

// The tosser's toss; a netmail packet it left untossed is refused.
void Toss(Bbs& bbs, Report& report);

// The sender of each file binkd received, by the name it was saved under,
// from the recent part of its log (the last sender of a name counts).
std::map<std::string, std::string> Senders(Bbs& bbs);

// What the sysop can do with a file in fido/insecure: a league packet
// there is never filed, anything else may be moved to inbound/.
std::string InsecureRemedy(const std::string& name);

// Each file in fido/insecure, named with its sender and whether that is a
// member: a problem, until check --remove-orphans clears those of senders
// that are no longer members.
void NameInsecureFiles(Bbs& bbs, Report& report,
                       const std::vector<Peer>& peers);

// Before -IBBSIN: a packet counts only for the BBS whose own session
// brought it. On the co-ordinator each packet named with a member's Node
// ID, on a member each result for this BBS, is refused unless binkd's log
// shows it received in a session that the password of that member (of the
// hub) protected, in which the other side named no other address. Each
// refusal is a problem that names the packet, the session's address and
// the BBS the packet claims to come from.
void RefuseUnauthenticated(Bbs& bbs, Report& report,
                           const std::vector<Peer>& peers);

// On a member: of the whole results for this BBS waiting in the inbound,
// leaves the one that arrived last and moves the others to
// fido/superseded (see filing_order.h for why that order holds). Gives
// how many it moved.
int SetAsideSuperseded(Bbs& bbs, const std::string& command);

// Gives each sender's packets in the inbound times in the order they were
// numbered, so the module files the newest last.
void OrderForFiling(Bbs& bbs, const std::string& command);

// TLM-IBBS -IBBSIN, then every packet it left refused. Gives the number
// of packets it filed, or -1 when it failed.
int FileInbound(Bbs& bbs, Report& report, const std::vector<Peer>& peers);

// Moves an inbound entry to fido/refused with its note; gives the name it
// got there.
std::string Refuse(Bbs& bbs, const std::string& command,
                   const std::string& name, const std::string& why);

}  // namespace kit

#endif  // KIT_MAIL_INBOUND_FILING_H_
