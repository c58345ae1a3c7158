#ifndef EXCHANGE_NODE_INBOUND_H_
#define EXCHANGE_NODE_INBOUND_H_

#include <string>

#include "core/run.h"

namespace exchange {

// -IBBSIN on a member BBS, after the inbound listing: hands the top-ten of
// every packet named with its own Node ID to the game's TOP-IBBS.DAT.
void NodeInbound(core::Run& run);

}  // namespace exchange

#endif  // EXCHANGE_NODE_INBOUND_H_
