#include "core/node_record.h"

#include "core/text.h"

namespace core {

NodeRecord NodeRecord::FromBytes(std::string_view bytes) {
  std::string record(bytes.substr(0, kNodeRecordLength));
  record.resize(kNodeRecordLength, '\0');
  NodeRecord node;
  node.zone = GetInt16(record, 0);
  node.net = GetInt16(record, 2);
  node.node = GetInt16(record, 4);
  node.bbs_name = GetField(record, 6, 35);
  node.node_id = GetField(record, 41, 6);
  return node;
}

std::string NodeRecord::ToBytes() const {
  std::string record(kNodeRecordLength, '\0');
  PutInt16(record, 0, zone);
  PutInt16(record, 2, net);
  PutInt16(record, 4, node);
  SetField(record, 6, 35, bbs_name);
  SetField(record, 41, 6, node_id);
  return record;
}

}  // namespace core
