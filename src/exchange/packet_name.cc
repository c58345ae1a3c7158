/*
 * Builds packet file names from a Node ID and a sequence text, and takes listed names apart by
 * character position. PacketName checks the ID before building, because PacketPrefix pads whatever
 * it is given. IsPacketFor compares with that same prefix, so making and matching names agree.
 */
#include "exchange/packet_name.h"

#include <cstdint>

#include "core/failure.h"
#include "core/text.h"

namespace exchange {

bool NamesAPacket(std::string_view node_id) {
  const std::string id = core::Trim(node_id);
  const size_t digits = !id.empty() && id[0] == '-' ? 1 : 0;
  // An empty ID and a lone "-" both fail here, having no character after the optional sign.
  return id.size() > digits &&
         id.find_first_not_of("0123456789", digits) == std::string::npos;
}

std::string ShownNodeId(std::string_view node_id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown = "\"";
  // Unsigned, so that a byte such as 0xFF gives the table index 15 and not a negative one.
  for (unsigned char c : node_id) {
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  return shown + "\"";
}

std::string PacketPrefix(std::string_view node_id) {
  std::string id = core::Trim(node_id);
  if (id.size() < kPacketNodeIdLength)
    id.insert(0, kPacketNodeIdLength - id.size(), '0');
  return kPacketPrefix + id;
}

std::string SequenceText(int value) {
  // Blanks in front would count towards the three characters, so they go first.
  std::string digits = core::TrimLeft(core::NumberText(int64_t{value}));
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

std::string PacketName(std::string_view node_id, std::string_view sequence) {
  if (!NamesAPacket(node_id))
    throw core::Failure("Node ID " + ShownNodeId(node_id) +
                        " cannot name a packet file");
  return PacketPrefix(node_id) + "." + std::string(sequence);
}

PacketNameParts ParsePacketName(std::string_view name) {
  PacketNameParts parts;
  parts.prefix = core::Substring(name, 1, kPacketPrefixLength);
  parts.node_id =
      core::Substring(name, kPacketPrefixLength + 1, kPacketNodeIdLength);
  // The dot counts only at index 8; a shorter name gives no sequence.
  if (name.size() > kPacketOwnerLength && name[kPacketOwnerLength] == '.')
    parts.sequence = std::string(name.substr(kPacketOwnerLength + 1));
  return parts;
}

bool ListsPacket(std::string_view line) {
  return core::Upper(ParsePacketName(line).prefix) == kPacketPrefix;
}

bool IsPacketFor(std::string_view listed, std::string_view node_id) {
  return ParsePacketName(listed).owner() == PacketPrefix(node_id);
}

std::string CoordinatorName(std::string_view listed) {
  return core::Upper(core::TrimRight(listed));
}

}  // namespace exchange
