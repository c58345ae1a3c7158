#ifndef EXCHANGE_COORDINATOR_INBOUND_H_
#define EXCHANGE_COORDINATOR_INBOUND_H_

#include "core/run.h"

namespace exchange {

// -IBBSIN on the co-ordinator, after the inbound listing: files every
// listed packet of a member of TLM-NODE.DAT into the database and sets the
// send flag.
void CoordinatorInbound(core::Run& run);

}  // namespace exchange

#endif  // EXCHANGE_COORDINATOR_INBOUND_H_
