#ifndef KIT_MAIL_OUTBOUND_H_
#define KIT_MAIL_OUTBOUND_H_

// What the kit asks of the outbound its mail waits in until the mailer
// sends it: which mail waits for whom, which links a session holds busy,
// the busy flags a killed program left removed, the spent and half-written
// entries tidied, and a member's waiting mail found. The kit's logic (the
// queue judged after a call, check's mail lines, a removed member's mail)
// knows the outbound only through this interface, reached through the
// mailer that sends from it (OutboundOf in kit/mail/mail_programs.h); its
// layout on disk is the adapter's (kit/mail/outbound/).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"

namespace kit {

// A link busy this long is a problem (exit 1), not mail that waits.
inline constexpr uint64_t kBusyTooLong = 3600;

struct Waiting {
  std::string address;             // ZONE:NET/NODE
  std::vector<std::string> files;  // "outbound/00ea0006.clo", ...
  bool hold_only = true;           // every entry is of the hold flavour
  uint64_t oldest = 0;             // age of its oldest entry, seconds
};

struct BusyFlag {
  std::string address;
  std::string file;  // "outbound/00ea0006.bsy"
  long pid = 0;      // 0 when the flag names none
  uint64_t age = 0;
};

struct Queue {
  std::vector<Waiting> waiting;  // by address
  std::vector<BusyFlag> busy;
  // The host paths the queue names for sending.
  std::vector<std::string> named;

  const Waiting* For(std::string_view address) const;
};

// The busy flag of `address` in `queue`, nullptr when none.
const BusyFlag* BusyFlagOf(const Queue& queue, const std::string& address);

class Outbound {
 public:
  virtual ~Outbound() = default;

  // The mail waiting in the BBS's outbound, the busy flags and the files
  // named for sending, as they stand now.
  virtual Queue Read(Bbs& bbs) const = 0;

  // Removes the busy flags of `queue` whose process has ended (each said
  // once on standard error and in the kit's log, as by `command`) and
  // takes them out of queue.busy.
  virtual void RemoveDeadBusyFlags(Bbs& bbs, const std::string& command,
                                   Queue& queue) const = 0;

  // Whether the process a busy flag names holds it: it lives, and it
  // started before the flag was made.
  virtual bool HeldByItsProcess(Bbs& bbs, const BusyFlag& flag) const = 0;

  // Removes the entries that name nothing left to send (a mailer stopped
  // after sending left them) for links no session works on.
  virtual void TidySpent(Bbs& bbs, const std::string& command) const = 0;

  // Removes the netmail packets a stopped tosser left half written, while
  // no tosser of the BBS runs.
  virtual void DropTorn(Bbs& bbs, const std::string& command) const = 0;

  // The files waiting for `address`, as host paths, each entry followed by
  // the packet copies it names; none when `address` is no address.
  virtual std::vector<std::string> WaitingFor(
      Bbs& bbs, const std::string& address) const = 0;
};

// RemoveDeadBusyFlags of the BBS's outbound, as by the report's command. A
// flag held longer than kBusyTooLong by a live process, or by none it
// names, is a problem in `report` if it is still there when the run
// settles (the mailer, calling that link, removes it as stale itself).
void ClearBusyFlags(Bbs& bbs, Report& report, Queue& queue);

}  // namespace kit

#endif  // KIT_MAIL_OUTBOUND_H_
