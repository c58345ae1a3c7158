/*
 * Runs DIRLIST on the inbound directory, then hands control to either the co-ordinator's or the
 * node's handling.
 */
#include "exchange/inbound.h"

#include "exchange/coordinator_inbound.h"
#include "exchange/dir_scan.h"
#include "exchange/node_inbound.h"

namespace exchange {

void Inbound(core::Run& run) {
  InboundListing(run);
  if (run.working.coordinator_mode) {
    CoordinatorInbound(run);
  } else {
    NodeInbound(run);
  }
}

}  // namespace exchange
