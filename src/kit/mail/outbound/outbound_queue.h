#ifndef KIT_MAIL_OUTBOUND_OUTBOUND_QUEUE_H_
#define KIT_MAIL_OUTBOUND_OUTBOUND_QUEUE_H_

// The outbound of flow files and busy flags that crashmail writes and binkd
// sends from, as the BBS's outbound folders hold it. Mail for a node of
// the BBS's own zone lies in outbound/, for another zone in
// outbound.ZZZ (the zone in three hex digits); each entry is named by the
// node's net and node in four hex digits each and an extension:
//   .clo .dlo .flo .hlo .ilo  flow file: one line per file to send, the
//                             host path behind a mark (^ or - delete after
//                             sending, # truncate, ~ or ! sent already)
//   .cut .dut .out .hut .iut  netmail packet
//   .bsy .csy                 busy flag: a binkd (or crashmail) works on
//                             the node; binkd writes its pid into it
// The flavours are crash, direct, normal, hold and immediate. A flow file
// names the copies of the attached files, in the tosser's folder of them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/mail/outbound.h"

namespace kit {

struct QueueFile {
  std::string name;
  uint64_t age = 0;      // seconds since it was last written
  std::string contents;  // read for flow files and busy flags only
};

struct QueueFolder {
  std::string name;  // "outbound" or "outbound.002", as listed in the BBS
  std::vector<QueueFile> files;
};

// What the name of an entry of an outbound folder says: its kind, the
// node's net and node, and whether it is of the hold flavour (.hlo, .hut).
enum class OutboundKind { kOther, kFlow, kPacket, kBusy };
struct OutboundName {
  OutboundKind kind = OutboundKind::kOther;
  int net = 0;
  int node = 0;
  bool hold = false;
};
OutboundName ParseOutboundName(std::string_view name);

// The zone an outbound folder of that name holds mail for: `own_zone` for
// "outbound", ZZZ for "outbound.ZZZ"; -1 for any other name.
int OutboundZone(std::string_view folder, int own_zone);

// Whether a file of the outbound needs its contents read (a flow file or a
// busy flag).
bool NeedsContents(std::string_view name);

Queue ReadQueue(const std::vector<QueueFolder>& folders, int own_zone);

// The host paths a flow file names for sending; lines sent already and
// empty lines are left out.
std::vector<std::string> FlowTargets(std::string_view contents);

// Whether an outbound entry's name is a netmail packet (.cut, .dut, .out,
// .hut, .iut), and whether its bytes are a whole one: a 58-byte header,
// then messages, then the two zero bytes that end every packet. crashmail
// appends to a packet that waits already, so one it was stopped in the
// middle of lacks that end.
bool IsNetmailPacket(std::string_view name);
bool WholeNetmailPacket(std::string_view bytes);

// The pid a busy flag holds, 0 when it holds none.
long BusyFlagPid(std::string_view contents);

// The outbound entry stem "00ea0006" of a node, and the folder name its
// zone's mail lies in.
std::string OutboundStem(int net, int node);
std::string OutboundFolderName(int zone, int own_zone);

}  // namespace kit

#endif  // KIT_MAIL_OUTBOUND_OUTBOUND_QUEUE_H_
