#include "exchange/coordinator_outbound.h"

namespace exchange {
void CoordinatorOutbound(core::Run&) {}
}  // namespace exchange
