#ifndef KIT_LEAGUE_SLOT_MOVE_H_
#define KIT_LEAGUE_SLOT_MOVE_H_

// A member's slot in the co-ordinator's league database moved to its new
// name, so its scores stay one BBS's: the BBS index record of the old name
// (TLM-IBBS.IDX) takes the new one, and the name is written anew in the
// slot's score records (TLM-IBBS.DAT), in the member's status record
// (TLM-IBBS.PKS, by Node ID) and in the all-time high (TLM-IBBS.GHS) when
// it is the member's. Each file is written whole (aside, then renamed),
// the index last. The caller holds the module's run lock.
//
// A rename (rename-member for a member, config bbs-name= for the
// co-ordinator) is kept in the state file as "renaming=ADDR OLD-NAME"
// from before its first write until the slot has moved: the node list or
// the configuration takes the new name first (so the module files nothing
// under the old one meanwhile), then the slot moves. A rename stopped
// midway is finished by the same command again, and by the next cycle,
// before it files anything; check names it.

#include <cstdint>
#include <optional>
#include <string>

#include "kit/bbs/bbs.h"

namespace kit {

struct SlotMove {
  uint64_t slot = 0;  // 0: the index has neither name (nothing filed yet)
  int scores = 0;     // the score records renamed
};

enum class Moving {
  kCheckOnly,  // only whether it can move: nothing is written
  // Moves it; the rename is kept pending (BeginRename), so an index with
  // the new name and not the old one is this rename's, moved by a run
  // that stopped.
  kMove,
};

// KitError, with nothing written, when the index already has a slot under
// the new name besides the old one's (the member's packets were filed
// under both), or, checking, under the new name alone (a BBS that left
// the league kept its scores under it).
SlotMove MoveSlot(Bbs& bbs, const std::string& node_id,
                  const std::string& old_name, const std::string& new_name,
                  Moving moving);

inline constexpr char kRenamingKey[] = "renaming";

struct PendingRename {
  std::string address;  // the member's, or the co-ordinator's own
  std::string old_name;
};

std::optional<PendingRename> PendingRenameOf(Bbs& bbs);
// Keeps the rename in the state file before anything else is written.
void BeginRename(Bbs& bbs, const PendingRename& rename);
// Moves the slot of `rename` to `name` (the BBS's name now), sets the
// send flag when scores moved, and ends the rename.
SlotMove FinishRename(Bbs& bbs, const PendingRename& rename,
                      const std::string& name, const std::string& node_id);
// The same for a rename a stopped run left, with the name the node list
// (or the co-ordinator's configuration) holds now; false when none is
// pending or its BBS cannot be found (it stays pending).
bool FinishStoppedRename(Bbs& bbs);

}  // namespace kit

#endif  // KIT_LEAGUE_SLOT_MOVE_H_
