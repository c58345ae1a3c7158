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
// What a caller that sends many packets in one run keeps between them.
// Neither changes while the packets of one run are sent.
struct NetmailKept {
  std::optional<std::string> scratch_records;  // the records of TLM-IBBS.TMP
  std::optional<std::string> data_directory;   // the data directory's host path
};

struct PacketOrder {
  std::string sequence;  // three digits
  std::string node_id;   // the six bytes of a node_id field, whole
  Destination destination;
  std::string export_version;  // the export version text
  // Filled by the first packet of a run and reused by the later ones;
  // without it every packet reads the scratch packet and looks up the data
  // directory afresh.
  NetmailKept* kept = nullptr;
};

// Copies TLM-IBBS.TMP into the data directory as the packet file, appends
// the status record and writes the file-attach netmail message into the
// netmail directory (markers ERROR:027 to ERROR:030). Logs the packet,
// shows destination and count in the status box, and advances the run's
// next message number and packet count.
void WriteNetmail(core::Run& run, const PacketOrder& order);

}  // namespace exchange

#endif  // EXCHANGE_NETMAIL_H_
