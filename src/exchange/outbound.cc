/*
 * Chooses the outbound flow by the run's mode; failures thrown by either pass through.
 */
#include "exchange/outbound.h"

#include "exchange/coordinator_outbound.h"
#include "exchange/node_outbound.h"

namespace exchange {

void Outbound(core::Run& run) {
  if (run.working.coordinator_mode) {
    CoordinatorOutbound(run);
  } else {
    NodeOutbound(run);
  }
}

}  // namespace exchange
