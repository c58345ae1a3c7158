#ifndef EXCHANGE_INBOUND_H_
#define EXCHANGE_INBOUND_H_

#include "core/run.h"

namespace exchange {

// The -IBBSIN command after the configuration is loaded: lists the inbound
// directory, then files the packets as co-ordinator or picks up the
// top-ten as a node. Returns when the run should take the normal end.
void Inbound(core::Run& run);

}  // namespace exchange

#endif  // EXCHANGE_INBOUND_H_
