#ifndef EXCHANGE_COORDINATOR_OUTBOUND_H_
#define EXCHANGE_COORDINATOR_OUTBOUND_H_

#include "core/run.h"

namespace exchange {

// -IBBSOUT on the co-ordinator: files its own scores, ranks the database
// into the top-ten, keeps the all-time high, sends one packet to every
// other node and refreshes its own game's TOP-IBBS.DAT.
void CoordinatorOutbound(core::Run& run);

}  // namespace exchange

#endif  // EXCHANGE_COORDINATOR_OUTBOUND_H_
