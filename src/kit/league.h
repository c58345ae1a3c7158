#ifndef KIT_LEAGUE_H_
#define KIT_LEAGUE_H_

// Who this BBS exchanges mail with: a co-ordinator its members (the node
// list, with the Node IDs its compiled form holds), a member its hub (the
// configuration's Route To Address).

#include <string>
#include <vector>

#include "kit/bbs.h"

namespace kit {

struct Peer {
  std::string address;  // ZONE:NET/NODE
  std::string name;     // as the node list has it (another BBS's text)
  std::string node_id;  // trimmed; "" when the node file lacks its record
};

std::vector<Peer> LeaguePeers(Bbs& bbs);

// The hub a member sends to, "" when the configuration names none.
std::string HubOf(Bbs& bbs);

bool IsPeer(const std::vector<Peer>& peers, const std::string& address);

}  // namespace kit

#endif  // KIT_LEAGUE_H_
