#include "exchange/netmail.h"

namespace exchange {
void WriteNetmail(core::Run&, const PacketOrder&) {}
}  // namespace exchange
