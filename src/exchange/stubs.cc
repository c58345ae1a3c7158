/*
 * Gives Outbound and Inbound bodies that do nothing with the run.
 */
#include "exchange/inbound.h"
#include "exchange/outbound.h"

namespace exchange {

void Outbound(core::Run& run) { (void)run; }
void Inbound(core::Run& run) { (void)run; }

}  // namespace exchange
