/*
 * Finds league addresses that end up with the same Node ID and words the warning about them.
 * SharedNodeIds reads the node list and hands it with the BBS's own address to NodeIdPairs, which
 * compares every two known addresses. NodeIdPairText then depends on the co-ordinator having been
 * put first in that comparison.
 */
#include "kit/node_ids.h"

#include "core/address.h"
#include "core/text.h"
#include "kit/glyphs.h"
#include "platform/failure.h"

namespace kit {

std::vector<NodeIdPair> NodeIdPairs(
    const std::string& coordinator,
    const std::vector<setup::NodeListEntry>& entries) {
  struct Known {
    std::string address;
    std::string node_id;
  };
  std::vector<Known> known;
  // The derived ID is brought to the same trimmed form as the compiled ones, since the comparison
  // below is on exact text.
  if (!coordinator.empty())
    known.push_back({coordinator, core::TrimRight(core::Fixed(
                                      core::DeriveNodeId(coordinator), 6))});
  for (const setup::NodeListEntry& entry : entries) {
    try {
      const core::NodeRecord record = setup::CompileEntry(entry);
      known.push_back(
          {core::TrimRight(entry.address), core::TrimRight(record.node_id)});
    } catch (const platform::Failure&) {
    }
  }
  std::vector<NodeIdPair> pairs;
  for (size_t i = 0; i < known.size(); ++i) {
    for (size_t j = i + 1; j < known.size(); ++j) {
      // Two entries with the same address are one BBS listed twice, not a clash. Three addresses
      // on one ID give three pairs.
      if (known[i].node_id == known[j].node_id &&
          known[i].address != known[j].address)
        pairs.push_back({known[i].address, known[j].address, known[i].node_id});
    }
  }
  return pairs;
}

std::vector<NodeIdPair> SharedNodeIds(Bbs& bbs) {
  const std::string list = bbs.Path(kNodeListFile);
  std::vector<setup::NodeListEntry> entries;
  // A missing or unreadable list leaves no entries, so the co-ordinator stands alone and no pair
  // comes out.
  try {
    if (bbs.context().folders.Status(list))
      entries = setup::ReadNodeList(bbs.context().files(), list);
  } catch (const platform::Failure&) {
  }
  return NodeIdPairs(bbs.Address(), entries);
}

std::string NodeIdPairText(const NodeIdPair& pair,
                           const std::string& coordinator) {
  // Testing `first` is enough: NodeIdPairs puts the co-ordinator at index 0, and the lower index
  // becomes `first`.
  const bool own = pair.first == coordinator;
  std::string text = (own ? "the co-ordinator " : "the member ") +
                     Shown(pair.first) + " and the member " +
                     Shown(pair.second) + " share the Node ID " +
                     Shown(pair.node_id) + ": ";
  text += own ? "the co-ordinator takes that member's packets for its own and "
                "files none of its scores"
              : "their packets cannot be told apart, so the co-ordinator files "
                "the scores of neither";
  return text;
}

}  // namespace kit
