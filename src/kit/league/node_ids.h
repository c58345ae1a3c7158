#ifndef KIT_LEAGUE_NODE_IDS_H_
#define KIT_LEAGUE_NODE_IDS_H_

// Node IDs that two BBSes of one league share. Packets are named and
// filed by Node ID, so of two such BBSes the co-ordinator can file the
// scores of neither: a member whose Node ID is the co-ordinator's own has
// its packets left unfiled, two members sharing one overwrite each other.
// The IDs come from their owners (core::DeriveNodeId, the node list
// compiler).

#include <optional>
#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "setup/nodelist_compiler.h"

namespace kit {

struct NodeIdPair {
  std::string first;   // an address; the co-ordinator's comes first
  std::string second;  // the other address
  std::string node_id;
};

// The pairs among the co-ordinator and the members of `entries`, in order.
// An entry whose address the compiler cannot read is left out.
std::vector<NodeIdPair> NodeIdPairs(
    const std::string& coordinator,
    const std::vector<setup::NodeListEntry>& entries);
// The same for the co-ordinator `bbs` and its node list as it stands.
std::vector<NodeIdPair> SharedNodeIds(Bbs& bbs);
// An address near `address` whose Node ID neither the co-ordinator nor a
// member of `entries` has: the next nodes of its net, then the ones before
// it, then the nodes of the nets after it. nullopt when none is near.
std::optional<std::string> NearbyFreeAddress(
    const std::string& address, const std::string& coordinator,
    const std::vector<setup::NodeListEntry>& entries);
// What the sysop is told of a pair.
std::string NodeIdPairText(const NodeIdPair& pair,
                           const std::string& coordinator);

}  // namespace kit

#endif  // KIT_LEAGUE_NODE_IDS_H_
