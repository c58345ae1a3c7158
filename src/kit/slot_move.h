#ifndef KIT_SLOT_MOVE_H_
#define KIT_SLOT_MOVE_H_

// A member's slot in the co-ordinator's league database moved to its new
// name, so its scores stay one BBS's: the BBS index record of the old name
// (TLM-IBBS.IDX) takes the new one, and the name is written anew in the
// slot's score records (TLM-IBBS.DAT), in the member's status record
// (TLM-IBBS.PKS, by Node ID) and in the all-time high (TLM-IBBS.GHS) when
// it is the member's. Each file is written whole (aside, then renamed),
// the index last; a run stopped before it is finished by the same
// command again. The caller holds the module's run lock.

#include <cstdint>
#include <string>

#include "kit/bbs.h"

namespace kit {

struct SlotMove {
  uint64_t slot = 0;  // 0: the index has neither name (nothing filed yet)
  int scores = 0;     // the score records renamed
};

// KitError, with nothing written, when the index already has a slot under
// the new name that is not the member's (a BBS that left the league kept
// its scores under it, or the member's packets were filed under both).
SlotMove MoveSlot(Bbs& bbs, const std::string& node_id,
                  const std::string& old_name, const std::string& new_name);

}  // namespace kit

#endif  // KIT_SLOT_MOVE_H_
