#include "kit/league/node_ids.h"

#include <algorithm>
#include <set>

#include "core/address.h"
#include "core/text.h"
#include "kit/bbs/glyphs.h"
#include "kit/league/league.h"
#include "kit/mail/mail_settings.h"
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
  if (!coordinator.empty())
    known.push_back({coordinator, core::TrimRight(core::Fixed(
                                      core::DeriveNodeId(coordinator), 6))});
  for (const setup::NodeListEntry& entry : entries) {
    try {
      const core::NodeRecord record = setup::CompileEntry(entry);
      known.push_back(
          {core::TrimRight(entry.address), core::TrimRight(record.node_id)});
    } catch (const platform::Failure&) {
      // An address the compiler cannot read has no Node ID to clash with;
      // NodeListFaults names the entry.
    }
  }
  std::vector<std::string> node_ids;
  for (const Known& one : known) node_ids.push_back(one.node_id);
  std::vector<NodeIdPair> pairs;
  for (const setup::NodeIdClash& clash : setup::FindNodeIdClashes(node_ids)) {
    const Known& first = known[clash.first - 1];
    const Known& second = known[clash.second - 1];
    // One address listed twice is a fault of its own (NodeListFaults).
    if (first.address != second.address)
      pairs.push_back({first.address, second.address, clash.node_id});
  }
  return pairs;
}

std::optional<std::string> NearbyFreeAddress(
    const std::string& address, const std::string& coordinator,
    const std::vector<setup::NodeListEntry>& entries) {
  const std::optional<Fido> at = ParseFido(address);
  if (!at) return std::nullopt;
  auto id_of = [](const std::string& text) {
    return core::TrimRight(core::Fixed(core::DeriveNodeId(text), 6));
  };
  std::set<std::string> taken = {id_of(coordinator)};
  for (const setup::NodeListEntry& entry : entries)
    taken.insert(id_of(entry.address));
  auto free = [&](int net, int node) -> std::optional<std::string> {
    const std::string text = Fido{at->zone, net, node, 0}.Text();
    if (taken.count(id_of(text))) return std::nullopt;
    return text;
  };
  // One net holds few distinct Node IDs (a few hundred among its first
  // thousand nodes), so the search goes on to the nets after it.
  constexpr int kNodesNear = 1000;
  constexpr int kNetsNear = 100;
  for (int node = at->node + 1; node <= std::min(32767, at->node + kNodesNear);
       ++node) {
    if (auto found = free(at->net, node)) return found;
  }
  for (int node = at->node - 1; node >= std::max(1, at->node - kNodesNear);
       --node) {
    if (auto found = free(at->net, node)) return found;
  }
  for (int net = at->net + 1; net <= std::min(32767, at->net + kNetsNear);
       ++net) {
    for (int node = 1; node <= kNodesNear; ++node) {
      if (auto found = free(net, node)) return found;
    }
  }
  return std::nullopt;
}

std::vector<NodeIdPair> SharedNodeIds(Bbs& bbs) {
  // A list that cannot be read has no pairs; NodeListFaults says why.
  return NodeIdPairs(bbs.Address(), ReadNodeList(bbs).entries);
}

std::string NodeIdPairText(const NodeIdPair& pair,
                           const std::string& coordinator) {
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
