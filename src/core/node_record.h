#ifndef CORE_NODE_RECORD_H_
#define CORE_NODE_RECORD_H_

// A node record of TLM-NODE.DAT (47 bytes), one per member BBS:
//
//   offset width field     encoding
//        0     2 zone      signed 16-bit little-endian
//        2     2 net       signed 16-bit little-endian
//        4     2 node      signed 16-bit little-endian
//        6    35 bbs_name  fixed field
//       41     6 node_id   fixed field

#include <cstdint>
#include <string>
#include <string_view>

#include "core/fields.h"

namespace core {

inline constexpr size_t kNodeRecordLength = 47;
inline constexpr char kNodeFile[] = "TLM-NODE.DAT";

struct NodeRecord {
  // The layout above.
  static constexpr Field kZone{0, 2};
  static constexpr Field kNet{2, 2};
  static constexpr Field kNode{4, 2};
  static constexpr Field kBbsName{6, 35};
  static constexpr Field kNodeId{41, 6};

  int16_t zone = 0;
  int16_t net = 0;
  int16_t node = 0;
  std::string bbs_name;  // all 35 bytes
  std::string node_id;   // all 6 bytes

  static NodeRecord FromBytes(std::string_view bytes);
  std::string ToBytes() const;
};

// zone:net/node of a node record, the numbers without blanks.
std::string AddressText(const NodeRecord& node);

}  // namespace core

#endif  // CORE_NODE_RECORD_H_
