#include "exchange/coordinator_inbound.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/fields.h"
#include "core/node_record.h"
#include "core/record_file.h"
#include "core/run_screens.h"
#include "core/text.h"
#include "exchange/bbs_index.h"
#include "exchange/dir_scan.h"
#include "exchange/file_names.h"
#include "exchange/packet.h"
#include "exchange/packet_name.h"
#include "exchange/score_record.h"
#include "exchange/status_table.h"

namespace exchange {

namespace {

constexpr char kModeText[] = " CO-ORDINATOR INBOUND ";
constexpr int kCaptionColumn = 28;

// The state of one -IBBSIN run on the co-ordinator. The node list, the BBS
// index and the status table are read once and kept, so each packet costs
// the same however large the league is.
class Filing {
 public:
  explicit Filing(core::Run& run)
      : run_(run),
        own_prefix_(PacketPrefix(core::Fixed(
            run.config.node_id, core::Configuration::kNodeId.width))),
        index_(run.files()),
        status_table_(run.files()) {}

  void FilePacket(const std::string& listed);

 private:
  void LoadNodeList();
  void FileFor(const std::string& listed, const std::string& registered);
  std::optional<std::string> ReadAccepted(const std::string& path,
                                          const std::string& shown,
                                          const std::string& listed,
                                          const std::string& registered);
  void Store(const std::string& path, const std::string& packet);

  core::Run& run_;
  const std::string own_prefix_;
  bool node_list_loaded_ = false;
  // The node list's members by packet prefix, each with the BBS name it is
  // listed under. A member listed twice is one prefix, with the name of its
  // first record: its packet is filed once, then deleted, and never opened
  // again, which would make it anew as an empty file.
  std::unordered_map<std::string, std::string> members_;
  BbsIndex index_;
  StatusTable status_table_;
  std::unique_ptr<core::RecordFile> database_;
  std::unique_ptr<core::RecordFile> send_flag_;
};

// Whether the packet's records agree about who sent it, as every packet of
// a member does: the status record carries the Node ID the packet is named
// with, and every filled score place names one BBS (empty places are
// blank). A packet named with the co-ordinator's own Node ID comes from
// the co-ordinator above it and holds a league's top-ten, so it is taken
// as it is.
bool SenderAgrees(std::string_view packet, const std::string& prefix,
                  const std::string& own_prefix) {
  if (prefix == own_prefix) return true;
  if (PacketPrefix(StatusRecord::kNodeId.In(PacketStatus(packet))) != prefix)
    return false;
  const std::string blank(ScoreRecord::kBbsName.width, ' ');
  std::string_view named;
  for (int n = 1; n <= kScoresPerSlot; ++n) {
    const std::string_view name =
        ScoreRecord::kBbsName.In(core::RecordIn(packet, n, kScoreRecordLength));
    if (name == blank) continue;
    if (named.empty()) named = name;
    if (name != named) return false;
  }
  return true;
}

void Filing::LoadNodeList() {
  // Opening creates a missing node list, which then has no records.
  core::RecordFile nodes(run_.files(), core::kNodeFile,
                         core::kNodeRecordLength);
  const uint64_t count = nodes.WholeRecordsAtMost(kMostBbses);
  const std::string own_id =
      core::Fixed(run_.config.node_id, core::Configuration::kNodeId.width);
  const bool multi_coord = run_.config.multi_coord_flag != 0;
  nodes.ReadInPieces(count, [&](uint64_t, std::string_view bytes) {
    for (uint64_t r = 0; r * core::kNodeRecordLength < bytes.size(); ++r) {
      const core::NodeRecord node = core::NodeRecord::FromBytes(
          core::RecordIn(bytes, r + 1, core::kNodeRecordLength));
      // The co-ordinator's own entry files nothing unless it also runs as
      // a member of another league's co-ordinator.
      if (node.node_id == own_id && !multi_coord) continue;
      members_.emplace(PacketPrefix(node.node_id), node.bbs_name);
    }
  });
  node_list_loaded_ = true;
}

void Filing::FilePacket(const std::string& listed) {
  core::PaintModeCaption(run_.console(), kModeText, kCaptionColumn);
  core::PaintProgressMark(run_.console(), core::kGlobalRow, 15, "Scanning");
  run_.SetStage(core::Stage::kSearchNodeList);
  if (!node_list_loaded_) LoadNodeList();
  const auto member = members_.find(ParsePacketName(listed).owner());
  if (member != members_.end()) FileFor(listed, member->second);
  core::PaintProgressMark(run_.console(), core::kDatabaseRow, 14, "Completed");
  core::PaintProgressMark(run_.console(), core::kGlobalRow, 14, "Completed");
}

void Filing::FileFor(const std::string& listed, const std::string& registered) {
  const std::string path =
      JoinPath(core::TrimRight(run_.config.inbound_path), listed);
  const std::string shown = core::Upper(path);
  run_.log.WriteStatus("Scanning File: " + shown);
  const std::optional<std::string> packet =
      ReadAccepted(path, shown, listed, registered);
  if (packet) Store(path, *packet);
}

// Reads the packet at path when it is one to file, and closes it again
// before anything is filed. An empty packet is removed, a refused one stays
// in the inbound with the reason logged; neither is returned.
std::optional<std::string> Filing::ReadAccepted(const std::string& path,
                                                const std::string& shown,
                                                const std::string& listed,
                                                const std::string& registered) {
  run_.SetStage(core::Stage::kOpenSendersPacket);
  core::RecordFile file(run_.files(), path, kScoreRecordLength);
  uint64_t length = file.Length();
  if (length < core::kPresentLength) {
    RemoveEmptyPacket(run_, file, path);
    return std::nullopt;
  }
  // Only a whole packet is filed: a damaged or odd-sized one stays in the
  // inbound for the sysop to look at.
  if (length != kPacketLength) {
    run_.log.WriteStatus("Refused File: " + shown);
    return std::nullopt;
  }
  core::PaintProgressMark(run_.console(), core::kGlobalRow, 15, "Sorting");
  // The packet is read once; its first record, its scores and its status
  // record all come from this one read.
  run_.SetStage(core::Stage::kReadSendersPacket);
  std::string packet =
      core::Padded(file.ReadRecords(1, kPacketRecords), kPacketLength);
  // Filed, it would overwrite another member's slot or status line.
  const std::string owner = ParsePacketName(listed).owner();
  if (!SenderAgrees(packet, owner, own_prefix_)) {
    run_.log.WriteStatus("Refused File: " + shown);
    return std::nullopt;
  }
  // The slot is chosen by the name inside the packet, which the member
  // writes as it likes: only the name the node list gives the member
  // whose Node ID names the packet may choose it, else one member could
  // overwrite another's scores. The co-ordinator's own packets, from the
  // co-ordinator above it, carry that league's top-ten and are taken as
  // they are.
  const std::string carried = SlotKey(ScoreRecord::kBbsName.In(packet));
  if (owner != own_prefix_ && carried != SlotKey(registered)) {
    run_.log.WriteStatus("Refused File: " + shown + " names " + carried +
                         ", listed as " + SlotKey(registered));
    return std::nullopt;
  }
  return packet;
}

// Files an accepted packet: sets the send flag, writes the scores into the
// sender's slot and its status line into the table, then deletes it.
void Filing::Store(const std::string& path, const std::string& packet) {
  const std::string sender = core::Upper(ScoreRecord::kBbsName.In(packet));

  // Set before each packet is filed. The flag file stays open for the
  // run's later packets: nothing deletes it while the run holds the lock,
  // and writing it again is all that opening it anew would add.
  if (!send_flag_) {
    send_flag_ = std::make_unique<core::RecordFile>(
        run_.files(), JoinPath(run_.working.game_directory, kSendFlagFile),
        kSendFlagRecordLength);
  }
  send_flag_->Write(1, kSendFlagRecord);
  core::PaintProgressMark(run_.console(), core::kDatabaseRow, 15, "Processing");

  run_.SetStage(core::Stage::kLookUpSender);
  const uint64_t slot = index_.Lookup(sender);

  run_.SetStage(core::Stage::kFileSendersPacket);
  if (!database_) {
    database_ = std::make_unique<core::RecordFile>(run_.files(), kScoreDatabase,
                                                   kScoreRecordLength);
  }
  database_->WriteRecords(
      (slot - 1) * kScoresPerSlot + 1,
      std::string_view(packet).substr(0, kScoresPerSlot * kScoreRecordLength));
  status_table_.Store(PacketStatus(packet));
  run_.files().Remove(path);
}

}  // namespace

void CoordinatorInbound(core::Run& run) {
  run.log.WriteStatus(std::string("Starting IBBS in") + kModeText + "Mode");
  Filing filing(run);
  // The run deletes the packets it files and sets the send flag, and looks
  // up only names listed before it began: the inbound and game directories
  // are read once, not checked anew for each packet.
  platform::DirectoryHold inbound(run.files(),
                                  core::TrimRight(run.config.inbound_path));
  platform::DirectoryHold game(run.files(), run.working.game_directory);
  // Names upper-cased (see packet_name.h).
  ReadInboundListing(run, [&filing](const std::string& listed) {
    filing.FilePacket(CoordinatorName(listed));
  });
}

}  // namespace exchange
