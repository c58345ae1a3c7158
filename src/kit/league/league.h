#ifndef KIT_LEAGUE_LEAGUE_H_
#define KIT_LEAGUE_LEAGUE_H_

// Who this BBS exchanges mail with: a co-ordinator its members (the node
// list, with the Node IDs its compiled form holds), a member its hub (the
// configuration's Route To Address).

#include <optional>
#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "setup/nodelist_compiler.h"

namespace kit {

struct Peer {
  std::string address;  // ZONE:NET/NODE
  std::string name;     // as the node list has it (another BBS's text)
  std::string node_id;  // trimmed; "" when the node file lacks its record
};

std::vector<Peer> LeaguePeers(Bbs& bbs);

// The co-ordinator's node list as the node list compiler reads it (a line
// ends at LF, CR LF or a lone CR); none when there is no list.
// `unreadable` says why the compiler cannot read it ("" when it can).
struct NodeList {
  std::vector<setup::NodeListEntry> entries;
  std::string unreadable;
  // TLM-NODE.DAT beside it, which the module reads; none when not read.
  std::optional<std::string> compiled;
};
NodeList ReadNodeList(Bbs& bbs);

// The one rule for an entry of the node list: the member's address when
// its address line is just ZONE:NET/NODE as the kit writes it (trailing
// blanks aside, as the compiler trims them), its zone one the mail
// programs serve; nullopt for any other line (a blank before it, a letter,
// a point, leading zeros), which the compiler would turn into another
// address or none.
std::optional<std::string> EntryAddress(const setup::NodeListEntry& entry);

// One line for each entry the rule refuses and each address listed twice
// (the co-ordinator would send it a packet per entry), each with a remedy
// that `root`'s sysop can carry out; none for a list that works.
std::vector<std::string> NodeListFaults(const NodeList& list,
                                        const std::string& root);

// The hub a member sends to, "" when the configuration names none.
std::string HubOf(Bbs& bbs);

bool IsPeer(const std::vector<Peer>& peers, const std::string& address);

}  // namespace kit

#endif  // KIT_LEAGUE_LEAGUE_H_
