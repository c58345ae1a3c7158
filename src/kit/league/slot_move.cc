#include "kit/league/slot_move.h"

#include <optional>

#include "core/fields.h"
#include "core/text.h"
#include "exchange/bbs_index.h"
#include "exchange/file_names.h"
#include "exchange/score_record.h"
#include "exchange/status_table.h"
#include "exchange/top_ten.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/commands/batch_steps.h"
#include "kit/league/league.h"

namespace kit {

namespace {

std::string ModuleFile(const char* name) {
  return std::string("module/") + name;
}

// The first whole record of the index whose key is `key`, 0 when none.
uint64_t SlotOf(const std::string& index, const std::string& key) {
  const size_t length = exchange::kIndexRecordLength;
  for (uint64_t n = 1; n * length <= index.size(); ++n) {
    if (core::TrimRight(
            std::string_view(index).substr((n - 1) * length, length)) == key)
      return n;
  }
  return 0;
}

// The member's status record: the first of its Node ID.
std::optional<size_t> StatusAt(const std::string& table,
                               const std::string& node_id) {
  const size_t length = exchange::kStatusRecordLength;
  for (size_t at = 0; at + length <= table.size(); at += length) {
    if (core::Trim(exchange::StatusRecord::kNodeId.In(
            std::string_view(table).substr(at, length))) == node_id)
      return at;
  }
  return std::nullopt;
}

void Rewrite(Bbs& bbs, const std::string& relative, const std::string& bytes) {
  const std::string path = bbs.Path(relative);
  const auto status = bbs.context().folders.Status(path);
  WriteWhole(bbs.context(), path, bytes, status ? status->mode & 07777 : 0644);
}

// The slot of the old name. A slot held under the new name as well stops
// the rename, unless only the new name is there when moving: then a
// stopped run of this rename moved the slot already.
uint64_t SlotToMove(const std::string& index, const std::string& old_key,
                    const std::string& new_key, Moving moving) {
  uint64_t slot = SlotOf(index, old_key);
  const uint64_t taken = old_key == new_key ? 0 : SlotOf(index, new_key);
  if (taken == 0) return slot;
  if (slot == 0 && moving == Moving::kMove) return taken;
  throw KitError(
      "not renamed: the league's database already holds scores under \"" +
      Shown(new_key) + "\" in slot " + std::to_string(taken) +
      (slot != 0
           ? " (a BBS that is no longer a member, or this one under a name "
             "it sent before), besides this member's slot " +
                 std::to_string(slot) +
                 ": one BBS's scores would stand in two slots"
           : std::string(" (a BBS that is no longer a member): its scores "
                         "would count as this member's")) +
      "; give it another name, or start a new season (TLM-IBBS -RESET) "
      "first; nothing was changed");
}

// The all-time high under the new name, when the old name holds it.
void RenameAllTimeHigh(Bbs& bbs, const std::string& old_key,
                       const std::string& new_name) {
  const std::string high_file = ModuleFile(exchange::kAllTimeHighFile);
  std::string high =
      ReadIfPresent(bbs.context(), bbs.Path(high_file)).value_or("");
  if (high.size() >= exchange::kAllTimeHighLength &&
      exchange::SlotKey(exchange::AllTimeHigh::kBbsName.In(high)) == old_key) {
    core::SetField(high, exchange::AllTimeHigh::kBbsName, new_name);
    Rewrite(bbs, high_file, high);
  }
}

// The slot's score records under the new name; returns how many there were.
int RenameScores(Bbs& bbs, uint64_t slot, const std::string& new_name) {
  const std::string database_file = ModuleFile(exchange::kScoreDatabase);
  std::string database =
      ReadIfPresent(bbs.context(), bbs.Path(database_file)).value_or("");
  const size_t length = exchange::kScoreRecordLength;
  int scores = 0;
  for (uint64_t n = (slot - 1) * exchange::kScoresPerSlot;
       n < slot * exchange::kScoresPerSlot &&
       (n + 1) * length <= database.size();
       ++n) {
    std::string record = database.substr(n * length, length);
    // Records of a slot that were never written read as NUL bytes.
    if (record.find_first_not_of('\0') == std::string::npos) continue;
    core::SetField(record, exchange::ScoreRecord::kBbsName, new_name);
    database.replace(n * length, length, record);
    ++scores;
  }
  if (scores > 0) Rewrite(bbs, database_file, database);
  return scores;
}

}  // namespace

SlotMove MoveSlot(Bbs& bbs, const std::string& node_id,
                  const std::string& old_name, const std::string& new_name,
                  Moving moving) {
  Context& context = bbs.context();
  const std::string old_key = exchange::SlotKey(old_name);
  const std::string new_key = exchange::SlotKey(new_name);
  const std::string index_file = ModuleFile(exchange::kBbsIndexFile);
  const std::string status_file = ModuleFile(exchange::kStatusTable);
  std::string index = ReadIfPresent(context, bbs.Path(index_file)).value_or("");
  std::string table =
      ReadIfPresent(context, bbs.Path(status_file)).value_or("");
  const std::optional<size_t> status = StatusAt(table, node_id);

  SlotMove moved;
  moved.slot = SlotToMove(index, old_key, new_key, moving);
  if (moved.slot == 0 || moving == Moving::kCheckOnly) return moved;

  RenameAllTimeHigh(bbs, old_key, new_name);
  if (status) {
    std::string record = table.substr(*status, exchange::kStatusRecordLength);
    // The sender's 34-byte name and one blank.
    core::SetField(record, exchange::StatusRecord::kBbsName,
                   core::Fixed(new_name, 34));
    table.replace(*status, record.size(), record);
    Rewrite(bbs, status_file, table);
  }
  moved.scores = RenameScores(bbs, moved.slot, new_name);
  if (old_key != new_key) {
    index.replace((moved.slot - 1) * exchange::kIndexRecordLength,
                  exchange::kIndexRecordLength,
                  core::Fixed(new_key, exchange::kIndexRecordLength));
    Rewrite(bbs, index_file, index);
  }
  return moved;
}

std::optional<PendingRename> PendingRenameOf(Bbs& bbs) {
  const auto found = bbs.State().find(kRenamingKey);
  const std::string value = found == bbs.State().end() ? "" : found->second;
  const size_t blank = value.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  return PendingRename{value.substr(0, blank), value.substr(blank + 1)};
}

void BeginRename(Bbs& bbs, const PendingRename& rename) {
  bbs.SetState(kRenamingKey, rename.address + " " + rename.old_name);
}

SlotMove FinishRename(Bbs& bbs, const PendingRename& rename,
                      const std::string& name, const std::string& node_id) {
  const SlotMove moved =
      MoveSlot(bbs, node_id, rename.old_name, name, Moving::kMove);
  // The standings changed: the next cycle ranks and sends them, as after
  // a packet filed.
  if (moved.scores > 0)
    WriteWhole(bbs.context(),
               platform::JoinPath(GameFolder(bbs), exchange::kSendFlagFile),
               exchange::kSendFlagRecord, 0644);
  bbs.SetState(kRenamingKey, "");
  bbs.Log("rename",
          rename.address + " renamed from " + rename.old_name + " to " + name +
              (moved.slot != 0
                   ? ", slot " + std::to_string(moved.slot) + " with its " +
                         std::to_string(moved.scores) + " score(s)"
                   : std::string(", no scores filed under it")));
  return moved;
}

bool FinishStoppedRename(Bbs& bbs) {
  const std::optional<PendingRename> rename = PendingRenameOf(bbs);
  if (!rename) return false;
  if (rename->address == bbs.Address()) {
    const std::optional<core::Configuration> config = bbs.Config();
    if (!config) return false;
    FinishRename(bbs, *rename, FieldText(config->bbs_name),
                 core::Trim(config->node_id));
    return true;
  }
  for (const Peer& peer : LeaguePeers(bbs)) {
    if (peer.address == rename->address && !peer.node_id.empty()) {
      FinishRename(bbs, *rename, peer.name, peer.node_id);
      return true;
    }
  }
  return false;
}

}  // namespace kit
