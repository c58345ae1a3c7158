#include "exchange/node_inbound.h"

namespace exchange {
void NodeInbound(core::Run&) {}
}  // namespace exchange
