#ifndef KIT_LEAGUE_FILING_ORDER_H_
#define KIT_LEAGUE_FILING_ORDER_H_

// The order in which TLM-IBBS -IBBSIN files the packets of one sender.
// DIRLIST lists the inbound oldest first, and binkd gives a received file
// the sender's own time, so a sender whose clock stepped back would have
// its newer packet filed first and its older one over it. The kit orders
// each sender's packets by their numbers instead: a sender numbers its
// packets 001 to 999 and then 001 again, one number a packet, and it is
// the sender's own count, untouched by any clock. The numbers of one
// sender's packets waiting at once form a short run around that circle
// (the packets sent since the last filing: a handful, never near 500), so
// the widest gap between two neighbouring numbers, counted around the
// circle, lies before the oldest: 998, 999, 001, 002 keep that order.
// The kit then gives the packets times in that order, drawn from their own
// times, so the listing files them oldest number first.
//
// A member's results are another matter. The co-ordinator's numbers start
// again at 001 when it begins a new season (TLM-IBBS -RESET), so fifteen
// old results .020 to .076 waiting beside the new season's .002 would put
// the widest gap before .002 and file it first, the old ones over it. A
// result is the co-ordinator's whole top-ten and replaces TOP-IBBS.DAT
// whole, so filing only the newest leaves the game exactly what filing
// them all in order would; the older ones are set aside. Newest means
// last to arrive: binkd logs "rcvd: NAME" as each file is complete, in the
// order it took them, and the co-ordinator's binkd sends what waits for a
// member in the order it was queued. Neither a reset of the numbers, nor
// their wrap, nor either side's clock changes that order.

#include <string>
#include <vector>

#include "platform/files.h"

namespace kit {

// One sender's packet names in the order they were numbered. A name that
// binkd received a second time (with ".1", ".2" behind it) follows the
// name it repeats.
std::vector<std::string> NumberedOrder(std::vector<std::string> names);

// `names` (one sender's packets in an inbound) in the order they arrived,
// oldest first, by `received` (the names binkd logged as received, oldest
// first; a name may be there more than once). The files of one name (it
// and the ones binkd renamed NAME.1, NAME.2...) are the last arrivals of
// that name, the lower postfix the earlier. Names the log no longer holds
// came before all the others, among themselves in NumberedOrder.
std::vector<std::string> ArrivalOrder(const std::vector<std::string>& names,
                                      const std::vector<std::string>& received);

struct Restamp {
  std::string name;
  platform::FileTime modified;
};

// The packets of an inbound listing whose time must change for the
// listing to give each sender's packets in NumberedOrder; a sender with
// one packet, and names that are no packets, keep theirs.
std::vector<Restamp> FilingTimes(
    const std::vector<platform::ListedFile>& listed);

}  // namespace kit

#endif  // KIT_LEAGUE_FILING_ORDER_H_
