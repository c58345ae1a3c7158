/*
 * Converts a node record between its 47 file bytes and a struct, with reading and writing using
 * the same layout constants, and formats its address as text.
 */
#include "core/node_record.h"

#include "core/fields.h"

namespace core {

NodeRecord NodeRecord::FromBytes(std::string_view bytes) {
  // Short input is extended with NUL bytes first, so every field lies inside the string and
  // missing numbers read as 0.
  const std::string record = Padded(bytes, kNodeRecordLength);
  NodeRecord node;
  node.zone = GetInt16(record, kZone);
  node.net = GetInt16(record, kNet);
  node.node = GetInt16(record, kNode);
  node.bbs_name = GetField(record, kBbsName);
  node.node_id = GetField(record, kNodeId);
  return node;
}

std::string NodeRecord::ToBytes() const {
  std::string record(kNodeRecordLength, '\0');
  PutInt16(record, kZone, zone);
  PutInt16(record, kNet, net);
  PutInt16(record, kNode, node);
  SetField(record, kBbsName, bbs_name);
  SetField(record, kNodeId, node_id);
  return record;
}

std::string AddressText(const NodeRecord& node) {
  std::string text = std::to_string(node.zone);
  text += ':';
  text += std::to_string(node.net);
  text += '/';
  text += std::to_string(node.node);
  return text;
}

}  // namespace core
