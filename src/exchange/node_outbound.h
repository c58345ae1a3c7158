#ifndef EXCHANGE_NODE_OUTBOUND_H_
#define EXCHANGE_NODE_OUTBOUND_H_

#include <cstdint>
#include <string>

#include "core/record_file.h"
#include "core/run.h"

namespace exchange {

struct ExportCopyResult {
  uint64_t records = 0;      // n, the whole records copied (at most ten)
  std::string version_text;  // bbs_name field of the export's last record
};

// Copies the whole records of the game export TOLM.IBT, up to the ten a
// slot holds, into the open scratch packet, each with the configuration's
// bbs_name (trimmed right, cut to 25) in place of the export version text.
// The version text is that of the export's last whole record.
ExportCopyResult CopyExport(core::Run& run, core::RecordFile& scratch);

// -IBBSOUT on a member BBS: one packet of the game's scores to the
// route-to address, while the send flag is set.
void NodeOutbound(core::Run& run);

}  // namespace exchange

#endif  // EXCHANGE_NODE_OUTBOUND_H_
