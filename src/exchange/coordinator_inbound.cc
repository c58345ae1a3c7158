#include "exchange/coordinator_inbound.h"

namespace exchange {
void CoordinatorInbound(core::Run&) {}
}  // namespace exchange
