#include "exchange/node_outbound.h"

namespace exchange {
ExportCopyResult CopyExport(core::Run&, core::RecordFile&) { return {}; }
void NodeOutbound(core::Run&) {}
}  // namespace exchange
