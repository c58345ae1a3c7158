#include "core/node_record.h"

#include "core/text.h"

namespace core {

NodeRecord NodeRecord::FromBytes(std::string_view bytes) {
  std::string record(bytes.substr(0, kNodeRecordLength));
  record.resize(kNodeRecordLength, '\0');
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
