#ifndef KIT_LEAGUE_BBS_NAMES_H_
#define KIT_LEAGUE_BBS_NAMES_H_

// BBS names that two BBSes of one league share. The co-ordinator files a
// member's scores into the slot its name has in the BBS index, and the
// index knows a name by its slot key (exchange::SlotKey: upper-cased, the
// first 25 characters, trimmed right): two BBSes whose names have one key
// share one slot, and each packet filed replaces the other's scores.

#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "setup/nodelist_compiler.h"

namespace kit {

struct NamePair {
  std::string first;  // an address; the co-ordinator's comes first
  std::string first_name;
  std::string second;  // the other address
  std::string second_name;
};

// The pairs among the co-ordinator (its address and the name its
// configuration holds) and the members of `entries`, in order. An entry
// of the co-ordinator's own address is the co-ordinator, not a pair.
std::vector<NamePair> NamePairs(
    const std::string& coordinator, const std::string& coordinator_name,
    const std::vector<setup::NodeListEntry>& entries);
// The same for the co-ordinator `bbs` and its node list as it stands.
std::vector<NamePair> SharedNames(Bbs& bbs);
// What the sysop is told of a pair.
std::string NamePairText(const NamePair& pair, const std::string& coordinator);

// The kit's setting of a member renamed with tlm-kit config: the name its
// co-ordinator knows it by (Bbs::RegisteredName).
inline constexpr char kRegisteredNameKey[] = "registered-name";

// What a member named `name` in its configuration is told while its
// co-ordinator knows it as `registered`: its packets are refused until
// the co-ordinator renames it, and how to say that it has.
std::string RenamePendingText(Bbs& bbs, const std::string& name,
                              const std::string& registered);

// The name of the BBS as its configuration holds it ("" when there is
// none).
std::string OwnName(Bbs& bbs);

}  // namespace kit

#endif  // KIT_LEAGUE_BBS_NAMES_H_
