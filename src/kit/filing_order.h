#ifndef KIT_FILING_ORDER_H_
#define KIT_FILING_ORDER_H_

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

#include <string>
#include <vector>

#include "platform/files.h"

namespace kit {

// One sender's packet names in the order they were numbered. A name that
// binkd received a second time (with ".1", ".2" behind it) follows the
// name it repeats.
std::vector<std::string> NumberedOrder(std::vector<std::string> names);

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

#endif  // KIT_FILING_ORDER_H_
