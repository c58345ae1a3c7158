/*
 * Finds the addresses this BBS exchanges mail with. A member yields at most its hub, while a
 * co-ordinator joins the node list to the compiled node file purely by position, so both must keep
 * the same order.
 */
#include "kit/league.h"

#include "core/node_record.h"
#include "core/text.h"
#include "kit/file_ops.h"
#include "kit/mail_settings.h"

namespace kit {

std::string HubOf(Bbs& bbs) {
  const std::optional<core::Configuration> config = bbs.Config();
  return config ? FieldText(config->route_to_address) : "";
}

std::vector<Peer> LeaguePeers(Bbs& bbs) {
  if (!bbs.IsCoordinator()) {
    const std::string hub = HubOf(bbs);
    if (hub.empty()) return {};
    return {{hub, "the co-ordinator", ""}};
  }
  Context& context = bbs.context();
  const std::optional<std::string> list =
      ReadIfPresent(context, bbs.Path(kNodeListFile));
  const std::string nodes =
      ReadIfPresent(context, bbs.Path(kNodeFile)).value_or("");
  std::vector<Peer> peers;
  if (!list) return peers;
  const std::vector<std::string> lines = SplitLines(*list);
  // Two lines make a member, address then name; an odd last line gives a peer with an empty name.
  for (size_t i = 0; i + 1 <= lines.size(); i += 2) {
    Peer peer;
    peer.address = core::TrimRight(lines[i]);
    if (peer.address.empty()) continue;
    if (i + 1 < lines.size()) peer.name = core::TrimRight(lines[i + 1]);
    // The slot is the count of peers kept so far, so a pair with a blank address uses none: the
    // third peer kept reads at 2 * kNodeRecordLength.
    const size_t at = peers.size() * core::kNodeRecordLength;
    if (nodes.size() >= at + core::kNodeRecordLength)
      peer.node_id = core::Trim(
          core::NodeRecord::FromBytes(
              std::string_view(nodes).substr(at, core::kNodeRecordLength))
              .node_id);
    peers.push_back(std::move(peer));
  }
  return peers;
}

bool IsPeer(const std::vector<Peer>& peers, const std::string& address) {
  for (const Peer& peer : peers) {
    if (peer.address == address) return true;
  }
  return false;
}

}  // namespace kit
