#ifndef KIT_MAIL_DELIVERY_H_
#define KIT_MAIL_DELIVERY_H_

// Handing the module's messages to the mail programs and judging what
// became of them: messages without a route are held back with their
// packets (the tosser would lose them), the tosser's export queues the
// rest, the mailer calls the peers, and every peer with mail still waiting
// is either one that could not be reached (exit 75) or one that needs the
// sysop (exit 1). After every export each packet copy of the tosser must
// be named by an outbound entry: a copy none names is never sent (a
// tosser may leave one so when the disk is full), so the run says so and
// exits 1.

#include <set>
#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"
#include "kit/league/league.h"
#include "kit/mail/outbound.h"
#include "kit/mail/sessions.h"

namespace kit {

inline constexpr char kHeldFolder[] = "fido/held";

// What puts a missing route for `address` back, as this BBS's role can.
std::string RouteAdvice(Bbs& bbs, const std::string& address);

// What to do with mail waiting for an address that is not a peer.
std::string StrangerAdvice(Bbs& bbs, const std::string& address);

// Messages held earlier whose route is back go out again; messages whose
// destination has no route are moved to fido/held (their packets stay in
// data/), each a problem.
void RouteMessages(Bbs& bbs, Report& report);

struct Scanned {
  bool ran = false;  // the tosser ran to a good end
  // What the tosser could not add to the outbound because the mailer held the
  // node busy: it keeps that mail aside and retries on its next run.
  std::vector<std::string> busy;
};

// Removes the messages of netmail/ that are not in `before` and go to an
// address outside `keep`, each with its packet in data/, and logs each.
void DropNewMessagesExcept(Bbs& bbs, const std::string& command,
                           const std::vector<std::string>& before,
                           const std::set<std::string>& keep);

// The tosser's export and the checks after it; `met_busy_before` when it
// follows a scan of the same command that met a node busy.
Scanned Scan(Bbs& bbs, Report& report, bool met_busy_before = false);

// The names of the files the mailer sent, by the recent part of its log (its
// server's sessions too).
std::set<std::string> SentCopies(Bbs& bbs);

// Why mail waits in the outbound for one address: the one judgement that
// check and the batch commands each put into their own words.
enum class WaitCause {
  kStranger,       // no peer of the league: it is never sent
  kRefused,        // the last session refused the password or knew no BBS
  kSessionFailed,  // the last session with it ended otherwise than delivered
  kBusy,           // a live busy flag holds the link
  kHold,           // only hold mail, which the mailer hands over when called
  kRetry,          // nothing known against it: the next run retries
};
struct WaitVerdict {
  WaitCause cause = WaitCause::kRetry;
  const Session* session = nullptr;  // the last session with it, if any
  const BusyFlag* busy = nullptr;    // its busy flag, if any
};
WaitVerdict JudgeWaiting(const Waiting& waiting, const Queue& queue,
                         const MailSessions& sessions,
                         const std::vector<Peer>& peers);

// After the mailer's calls: the mail still waiting for each peer judged by
// the session the mailer had with it.
void JudgeQueue(Bbs& bbs, Report& report, const MailSessions& sessions,
                const std::vector<Peer>& peers);

struct Delivered {
  bool called = false;    // the mailer ran to its end
  MailSessions sessions;  // what it did
  int packets_sent = 0;   // league packets among the files it sent
};

// RouteMessages, Scan, the busy flags, one mailer run (fetching from
// `fetch_from` too) and JudgeQueue. When the tosser met a node busy (a
// session of this BBS's server with it was under way), the kit waits a
// little for the session to end, scans and calls once more, and only
// then says the mail waits.
Delivered Deliver(Bbs& bbs, Report& report,
                  const std::vector<std::string>& fetch_from = {});

}  // namespace kit

#endif  // KIT_MAIL_DELIVERY_H_
