#ifndef EXCHANGE_OUTBOUND_H_
#define EXCHANGE_OUTBOUND_H_

#include "core/run.h"

namespace exchange {

// The -IBBSOUT command after the configuration is loaded: co-ordinator
// outbound in co-ordinator mode, node outbound otherwise. Returns when the
// run should take the normal end.
void Outbound(core::Run& run);

}  // namespace exchange

#endif  // EXCHANGE_OUTBOUND_H_
