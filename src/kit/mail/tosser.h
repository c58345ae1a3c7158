#ifndef KIT_MAIL_TOSSER_H_
#define KIT_MAIL_TOSSER_H_

// What the kit asks of the program that tosses its mail: file what the
// mailer received into the BBS's areas, and export the module's netmail,
// with its attached packets, to the outbound the mailer sends from. The
// kit's logic around these (which packets were filed, which stay for the
// next run) knows the tosser only through this interface.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"
#include "kit/mail/mail_settings.h"
#include "kit/mail/outbound.h"

namespace kit {

// What one export of netmail did, as far as the kit's logic needs it.
struct Exported {
  // Outbound entries the tosser could not add to because the mailer holds
  // the node busy, in its own words: it keeps that mail aside and retries
  // on its next run.
  std::vector<std::string> busy;
};

// A packet copy the tosser keeps aside for a node that was busy, with its
// retry record; the tosser queues it on a later run.
struct KeptAside {
  std::string copy;  // "fido/attach/TM863541.004"
  std::string address;
  uint64_t age = 0;
};

class Tosser {
 public:
  virtual ~Tosser() = default;

  // The program's name, as the kit's messages give it.
  virtual std::string_view Name() const = 0;

  // Files what the mailer received into the BBS's areas. Its failures go
  // into the report; gives the netmail packets of inbound/ it could not
  // toss, by name (those that came while it ran are judged by the next
  // toss), nullopt when it did not run to a good end.
  virtual std::optional<std::vector<std::string>> Toss(
      Bbs& bbs, Report& report) const = 0;

  // Exports the module's netmail to the outbound, each attached packet as
  // a copy of it in CopiesFolder, and takes the messages it exported out
  // of netmail/: one left there is one it did not export. Its failures,
  // a message it could not route among them, go into the report; nullopt
  // when it did not run to a good end.
  virtual std::optional<Exported> Scan(Bbs& bbs, Report& report) const = 0;

  // The folder of the copies of the packets it exports, each under its
  // packet's name (relative to the BBS's folder): the kit removes a packet
  // of data/ once a whole copy of it is queued there.
  virtual std::string_view CopiesFolder() const = 0;

  // The packet copies the tosser keeps aside for busy nodes.
  virtual std::vector<KeptAside> KeptAsideCopies(Bbs& bbs) const = 0;

  // The packet copies the tosser made that no entry of `queue` names and
  // that it keeps no retry for: nothing would ever send them. By name, in
  // the folder of its copies.
  virtual std::vector<std::string> UnqueuedCopies(Bbs& bbs,
                                                  const Queue& queue) const = 0;

  // The processes of the tosser that work with this BBS's settings now.
  virtual std::vector<long> Running(Bbs& bbs) const = 0;

  // For check: mends what a killed tosser left beside its settings and
  // names in the report what it cannot mend. Gives whether the tosser
  // would now refuse to start (a file of its own it cannot read).
  virtual bool CheckLeftovers(Bbs& bbs, Report& report) const = 0;

  // For check: names in the report a tosser that is not installed or does
  // not take the BBS's settings; `mend` ends a line on changed settings.
  // `refuses_start` is what CheckLeftovers gave: that line says the
  // remedy already.
  virtual void CheckSettings(Bbs& bbs, Report& report, const std::string& mend,
                             bool refuses_start) const = 0;

  // Its settings file, relative to the BBS's folder.
  virtual std::string_view SettingsFile() const = 0;
  // The file it logs its runs to, relative to the BBS's folder.
  virtual std::string_view LogFile() const = 0;
  // The file name of the template of its settings, among the kit's
  // templates (init fills it in).
  virtual std::string_view Template() const = 0;

  // The tosser's settings hold the routes to the BBS's peers. These read
  // and change them as text, every other line staying as it stands; a
  // text given back is the whole new file.

  // Whether the settings send mail for an address on to a peer (a route
  // covers it), asked for as many addresses as the caller likes.
  virtual std::function<bool(const Fido&)> RoutedBy(
      std::string_view settings) const = 0;
  // Whether the settings hold the route of exactly this peer, as
  // WithRoute writes it.
  virtual bool HasRouteOf(std::string_view settings,
                          const std::string& address) const = 0;
  // The settings line that sends mail for `address` straight to it from
  // `own`: a new BBS's settings take it, and the kit's advice names it.
  virtual std::string RouteFor(const std::string& address,
                               const std::string& own) const = 0;
  // Where in the settings that line goes, as the kit's advice says it
  // ("before the NETMAIL line").
  virtual std::string_view RoutePlace() const = 0;
  // The settings with that line added, unless a route covers the address
  // already.
  virtual std::string WithRoute(std::string_view settings,
                                const std::string& address,
                                const std::string& own) const = 0;
  // The settings without the route of exactly this peer.
  virtual std::string WithoutRoute(std::string_view settings,
                                   const std::string& address) const = 0;
};

}  // namespace kit

#endif  // KIT_MAIL_TOSSER_H_
