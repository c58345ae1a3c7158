// A received packet of any length and bytes: picked up by a node, filed by
// the co-ordinator (whose node list names the packet's Node ID), and then
// ranked and sent on by the co-ordinator's -IBBSOUT over the database the
// filing left.
//
// Only a packet of exactly twelve records is taken; one of under 2 bytes is
// deleted; any other stays untouched for the sysop, and so does one the
// co-ordinator refuses for what it holds. A taken packet's ten
// scores land in the slot of the name in its first record and nowhere
// else: the slots of the other BBSes of the league keep their scores.

#include <cstdint>
#include <string>

#include "core/address.h"
#include "core/text.h"
#include "exchange/bbs_index.h"
#include "exchange/packet.h"
#include "exchange/score_record.h"
#include "fuzz_site.h"

namespace {

constexpr size_t kRecord = exchange::kScoreRecordLength;
constexpr size_t kPacketLength = exchange::kPacketLength;
constexpr size_t kSlotLength = exchange::kScoresPerSlot * kRecord;
constexpr size_t kIndexRecord = exchange::kIndexRecordLength;
constexpr char kTopTen[] = "GAME\\TOP-IBBS.DAT";
constexpr char kDatabase[] = "TLM-IBBS.DAT";
constexpr char kIndex[] = "TLM-IBBS.IDX";

std::string PacketPath() {
  return "IN\\" +
         exchange::PacketName(core::DeriveNodeId(fuzz::kNodeAddress), "001");
}

// The slot (from 1) of the name in the index, 0 when it has none.
size_t SlotOf(const std::string& index, const std::string& name) {
  const std::string key =
      core::TrimRight(core::Upper(name).substr(0, kIndexRecord));
  for (size_t at = 0; at + kIndexRecord <= index.size(); at += kIndexRecord) {
    if (core::TrimRight(index.substr(at, kIndexRecord)) == key)
      return at / kIndexRecord + 1;
  }
  return 0;
}

std::string Slot(const std::string& database, size_t slot) {
  const size_t at = (slot - 1) * kSlotLength;
  return at < database.size() ? database.substr(at, kSlotLength)
                              : std::string();
}

// What happened to the packet in the inbound: one under 2 bytes is
// deleted; one of twelve records is taken (deleted) or refused; any other
// is refused. A refused packet stays as it came and the log says so.
bool CheckTaken(const fuzz::Site& site, const std::string& packet) {
  const std::string what =
      "packet of " + std::to_string(packet.size()) + " bytes";
  const bool left = site.host.files.Has(PacketPath());
  if (packet.size() < 2) {
    fuzz::Expect(!left, what + " left");
    return false;
  }
  if (!left) {
    fuzz::Expect(packet.size() == kPacketLength, what + " taken");
    return true;
  }
  fuzz::Expect(site.host.files.Get(PacketPath()) == packet, what + " changed");
  fuzz::Expect(
      site.host.files.Get("LOGS\\TLM-IBBS.LOG")
              .find("Refused File: " + PacketPath()) != std::string::npos,
      what + " left without a word in the log");
  return false;
}

void NodeTakesItsTopTen(const std::string& packet) {
  fuzz::Site node(false);
  node.Furnish();
  node.host.files.Put(PacketPath(), packet);
  fuzz::Expect(node.Run("-IBBSIN") == 0, "node's -IBBSIN failed");
  if (CheckTaken(node, packet)) {
    fuzz::Expect(node.host.files.Get(kTopTen) == packet.substr(0, 11 * kRecord),
                 "top-ten is not records 1 to 11 of the packet");
  } else {
    fuzz::Expect(!node.host.files.Has(kTopTen),
                 "top-ten from a refused packet");
  }
  node.CheckPaths();
  node.CheckLog();
}

void HubFilesIntoItsSlot(const std::string& packet) {
  fuzz::Site hub(true);
  hub.Furnish();
  // Two BBSes filed before: one the packet's seed sender, one another.
  const std::string index = core::Fixed("OTHER BBS", kIndexRecord) +
                            core::Fixed("TOLM BOARD", kIndexRecord);
  std::string database;
  for (int i = 1; i <= 20; ++i)
    database += fuzz::Score("Filed " + std::to_string(i), 7 * i);
  hub.host.files.Put(kIndex, index);
  hub.host.files.Put(kDatabase, database);
  hub.host.files.Put(PacketPath(), packet);
  fuzz::Expect(hub.Run("-IBBSIN") == 0, "co-ordinator's -IBBSIN failed");

  const std::string index_after = hub.host.files.Get(kIndex);
  const std::string database_after = hub.host.files.Get(kDatabase);
  size_t sender_slot = 0;
  if (CheckTaken(hub, packet)) {
    fuzz::Expect(index_after.substr(0, index.size()) == index,
                 "index records changed");
    fuzz::Expect(index_after.size() <= index.size() + kIndexRecord,
                 "index grew by more than one");
    sender_slot = SlotOf(
        index_after, std::string(exchange::ScoreRecord::kBbsName.In(packet)));
    fuzz::Expect(sender_slot != 0, "sender not in the index");
    // Only the name the node list gives the member chooses a slot.
    fuzz::Expect(sender_slot == 2, "filed under a name not the member's");
    fuzz::Expect(
        Slot(database_after, sender_slot) == packet.substr(0, kSlotLength),
        "scores not in the sender's slot");
  } else {
    fuzz::Expect(index_after == index && database_after == database,
                 "database changed by a refused packet");
  }

  fuzz::Expect(hub.Run("-IBBSOUT") == 0, "co-ordinator's -IBBSOUT failed");
  // Now only the sender's slot and the co-ordinator's own may differ.
  const std::string index_out = hub.host.files.Get(kIndex);
  const std::string database_out = hub.host.files.Get(kDatabase);
  const size_t own_slot = SlotOf(index_out, hub.config.bbs_name);
  for (size_t slot = 1; slot <= 2; ++slot) {
    if (slot == sender_slot || slot == own_slot) continue;
    fuzz::Expect(Slot(database_out, slot) == Slot(database, slot),
                 "slot " + std::to_string(slot) + " of another BBS changed");
  }
  hub.CheckPaths();
  hub.CheckLog();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string packet = fuzz::Input(data, size);
  NodeTakesItsTopTen(packet);
  HubFilesIntoItsSlot(packet);
  return 0;
}
