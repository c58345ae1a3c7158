#ifndef EXCHANGE_PACKET_NAME_H_
#define EXCHANGE_PACKET_NAME_H_

// The name of a packet file, made and read here only: "TM", the Node ID in
// six characters, ".", the sequence text. Node ID 767844 with sequence 7
// is TM767844.007.

#include <string>
#include <string_view>

namespace exchange {

// The prefix every packet name begins with; also what DIRLIST is asked to
// list and answer for.
inline constexpr char kPacketPrefix[] = "TM";
inline constexpr size_t kPacketPrefixLength = 2;
inline constexpr size_t kPacketNodeIdLength = 6;
// "TM" and the Node ID: the part of a name that says whose packet it is.
inline constexpr size_t kPacketOwnerLength =
    kPacketPrefixLength + kPacketNodeIdLength;
// A whole name: the owner, "." and three digits of sequence.
inline constexpr size_t kPacketNameLength = kPacketOwnerLength + 4;

// Whether a Node ID can name a packet file: it holds what the Node ID
// derivation gives, digits after an optional minus sign, with blanks
// around them. The NUL bytes of a 510-byte configuration used without
// CFGUPG, the random bytes of a damaged node list or a "\" would make a
// file of another name than the one logged and sent.
bool NamesAPacket(std::string_view node_id);
// A Node ID as a note shows it: in quotes, bytes outside printable ASCII
// (and the quote and backslash) as \xNN.
std::string ShownNodeId(std::string_view node_id);

// "TM" and the Node ID trimmed, right-aligned and zero-filled to six.
std::string PacketPrefix(std::string_view node_id);
// The sequence text of a counter value: three digits with leading zeros
// (a value above 999 keeps all its digits).
std::string SequenceText(int value);
// PacketPrefix + "." + the sequence text. A Node ID that does not name a
// packet is a failure.
std::string PacketName(std::string_view node_id, std::string_view sequence);

// A name taken apart by position, letters as given; parts the name is too
// short for are empty.
struct PacketNameParts {
  std::string prefix;    // characters 1 and 2
  std::string node_id;   // characters 3 to 8
  std::string sequence;  // what follows the dot behind them
  // prefix + node_id: compared with PacketPrefix of a Node ID.
  std::string owner() const { return prefix + node_id; }
};
PacketNameParts ParsePacketName(std::string_view name);

// The letter case of received names, flow by flow. They differ, and each
// keeps the rule the league's installations rely on:
// - SCANIN.DAT: a listed line names a packet when its first two characters,
//   upper-cased, are "TM" (ListsPacket); the name goes on as listed.
// - Node inbound takes the name as listed: the packet is this node's only
//   when its first eight characters are exactly its own PacketPrefix
//   (IsPacketFor), so a name listed in lower case is not taken.
// - Co-ordinator inbound upper-cases the listed name before anything else
//   (CoordinatorName): the sender is found whatever the case, and the path
//   it opens and the log line it writes use the upper-case name.
bool ListsPacket(std::string_view line);
bool IsPacketFor(std::string_view listed, std::string_view node_id);
std::string CoordinatorName(std::string_view listed);

}  // namespace exchange

#endif  // EXCHANGE_PACKET_NAME_H_
