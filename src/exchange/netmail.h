#ifndef EXCHANGE_NETMAIL_H_
#define EXCHANGE_NETMAIL_H_

#include <cstdint>
#include <optional>
#include <string>

#include "core/run.h"

namespace exchange {

// Where one packet goes.
struct Destination {
  std::string address_text;  // zone:net/node as written into the message
  int16_t zone = 0;
  int16_t net = 0;
  int16_t node = 0;
};

// What the caller prepares for one call of the netmail writer.
struct PacketOrder {
  std::string sequence;        // three digits
  std::string node_id;         // the six bytes of a node_id field, whole
  Destination destination;
  std::string export_version;  // the export version text
  // A caller that sends one scratch packet to many nodes keeps its records
  // here: read from TLM-IBBS.TMP for the first packet, reused for the rest.
  // Without it every packet reads the scratch packet afresh.
  std::optional<std::string>* scratch_records = nullptr;
};

// Copies TLM-IBBS.TMP into the data directory as the packet file, appends
// the status record and writes the file-attach netmail message into the
// netmail directory (markers ERROR:027 to ERROR:030). Logs the packet,
// shows destination and count in the status box, and advances the run's
// next message number and packet count.
void WriteNetmail(core::Run& run, const PacketOrder& order);

}  // namespace exchange

#endif  // EXCHANGE_NETMAIL_H_
