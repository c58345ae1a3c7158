#include "exchange/dir_scan.h"

namespace exchange {
void InboundListing(core::Run&) {}
void ReadInboundListing(core::Run&, const std::function<void(const std::string&)>&) {}
void MessageNumberQuery(core::Run&) {}
}  // namespace exchange
