#include "exchange/coordinator_outbound.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/fields.h"
#include "core/node_record.h"
#include "core/record_file.h"
#include "core/run_screens.h"
#include "core/text.h"
#include "exchange/bbs_index.h"
#include "exchange/dir_scan.h"
#include "exchange/file_names.h"
#include "exchange/netmail.h"
#include "exchange/node_outbound.h"
#include "exchange/packet_name.h"
#include "exchange/score_record.h"
#include "exchange/sequence_counter.h"
#include "exchange/top_ten.h"

namespace exchange {

namespace {

constexpr char kModeText[] = " CO-ORDINATOR OUTBOUND ";
constexpr int kCaptionColumn = 28;

// Copies the game export into the scratch packet and files up to ten of
// its records into the co-ordinator's own slot, the rest of the slot
// emptied. Gives the export version text for the status records.
std::string FileOwnScores(core::Run& run) {
  run.SetStage(core::Stage::kOpenHubScratch);
  ExportCopyResult copied;
  {
    core::RecordFile scratch(run.files(), kScratchFile, kScoreRecordLength);
    run.SetStage(core::Stage::kCopyHubExport);
    copied = CopyExport(run, scratch);
  }
  core::PaintProgressMark(run.console(), core::kDatabaseRow, 15, "Updating");
  run.SetStage(core::Stage::kLookUpOwnSlot);
  const uint64_t slot = BbsIndex(run.files()).Lookup(run.config.bbs_name);

  run.SetStage(core::Stage::kReopenHubScratch);
  core::RecordFile scratch(run.files(), kScratchFile, kScoreRecordLength);
  run.SetStage(core::Stage::kFileOwnScores);
  core::RecordFile database(run.files(), kScoreDatabase, kScoreRecordLength);
  // The slot holds exactly what the game exported now, as a member's slot
  // holds its padded packet: places the export did not fill are empty
  // (blanks, score 0), so no older own score counts in the top-ten.
  const uint64_t filed = std::min<uint64_t>(copied.records, kScoresPerSlot);
  std::string scores;
  for (uint64_t j = 1; j <= filed; ++j) scores += scratch.Read(j);
  for (uint64_t j = filed; j < static_cast<uint64_t>(kScoresPerSlot); ++j)
    scores += ScoreRecord{}.ToBytes();
  database.WriteRecords((slot - 1) * kScoresPerSlot + 1, scores);
  return copied.version_text;
}

// Ranks every record of the score database, in file order.
TopTen RankDatabase(core::Run& run) {
  run.SetStage(core::Stage::kRankDatabase);
  core::RecordFile database(run.files(), kScoreDatabase, kScoreRecordLength);
  return RankScoreDatabase(database);
}

// The scratch packet's records 1 to 11: the top-ten, then the all-time high
// (kept up to date in TLM-IBBS.GHS) under the number one's game_data.
void WriteTopTen(core::Run& run, const TopTen& top_ten) {
  run.SetStage(core::Stage::kWriteTopTen);
  {
    core::RecordFile scratch(run.files(), kScratchFile, kScoreRecordLength);
    scratch.WriteRecords(1, top_ten.ToRecords());
  }
  const TopTenEntry& first = top_ten.at(1);
  AllTimeHigh high;
  {
    core::RecordFile file(run.files(), kAllTimeHighFile, kAllTimeHighLength);
    // An equal score hands the all-time high to the current number one.
    high = NextAllTimeHigh(AllTimeHigh::FromBytes(file.Read(1)), first);
    file.Write(1, high.ToBytes());
  }
  core::RecordFile scratch(run.files(), kScratchFile, kScoreRecordLength);
  scratch.Write(TopTen::kPlaces + 1,
                core::Fixed(first.game_data, ScoreRecord::kGameData.width) +
                    high.ToBytes());
}

// One packet of the scratch packet to every node record but the
// co-ordinator's own address.
void SendToNodes(core::Run& run, NetmailWriter& writer,
                 const std::string& export_version) {
  run.SetStage(core::Stage::kOpenNodeList);
  core::RecordFile nodes(run.files(), core::kNodeFile, core::kNodeRecordLength);
  // The members that get a packet, in node-list order. A member may share
  // the co-ordinator's node number in another net or zone; only the
  // co-ordinator's own full address gets nothing.
  std::vector<core::NodeRecord> members;
  const uint64_t count = nodes.WholeRecordsAtMost(kMostBbses);
  nodes.ReadInPieces(count, [&](uint64_t first, std::string_view bytes) {
    for (uint64_t r = 0; r * core::kNodeRecordLength < bytes.size(); ++r) {
      core::NodeRecord node = core::NodeRecord::FromBytes(
          core::RecordIn(bytes, r + 1, core::kNodeRecordLength));
      if (node.zone == run.config.own_zone && node.net == run.config.own_net &&
          node.node == run.config.own_node)
        continue;
      // Every packet is named by its node's Node ID. A node list with one
      // that cannot name a file (a damaged TLM-NODE.DAT) ends the run
      // before any packet goes out, so a rerun after compiling it again
      // sends each member one packet.
      if (!NamesAPacket(node.node_id)) {
        throw core::Failure(
            std::string(core::kNodeFile) + " record " +
            std::to_string(first + r) + " (" + core::AddressText(node) +
            "): the Node ID " + ShownNodeId(node.node_id) +
            " cannot name a packet file; compile the node list again with "
            "TLM-IBBS -SETUP");
      }
      members.push_back(std::move(node));
    }
  });
  nodes.Close();
  // Numbers for all the messages, or not one packet goes out.
  writer.CheckRoomFor(members.size());
  // Every packet and message of the run is a new name made exclusively:
  // the data and netmail directories are read once for all of them, not
  // checked anew for each name.
  platform::DirectoryHold packets(run.files(),
                                  core::TrimRight(run.config.data_path));
  platform::DirectoryHold messages(run.files(),
                                   core::Trim(run.config.msg_path));
  SequenceCounter sequence(run.files());
  for (const core::NodeRecord& node : members) {
    run.SetStage(core::Stage::kOpenNodeList);
    PacketOrder order;
    order.sequence = sequence.Next();
    order.node_id = node.node_id;
    order.destination.zone = node.zone;
    order.destination.net = node.net;
    order.destination.node = node.node;
    order.destination.address_text = core::AddressText(node);
    order.export_version = export_version;
    run.SetStage(core::Stage::kHandNodesPacket);
    // The scratch packet and the data directory do not change while the
    // packets go out: the writer reads or looks up each once.
    writer.Write(order);
  }
}

// Replaces the co-ordinator's own TOP-IBBS.DAT with the scratch packet.
void RefreshOwnTopTen(core::Run& run) {
  run.SetStage(core::Stage::kOpenTopTenScratch);
  core::RecordFile scratch(run.files(), kScratchFile, kScoreRecordLength);
  run.SetStage(core::Stage::kReplaceOwnTopTen);
  const uint64_t count = scratch.WholeRecords();
  const std::string records =
      count == 0 ? std::string() : scratch.ReadRecords(1, count);
  scratch.Close();
  ReplaceTopTenFile(run.files(), run.working.game_directory, records);
}

}  // namespace

void CoordinatorOutbound(core::Run& run) {
  run.log.WriteStatus(std::string("Starting TLM-IBBS in") + kModeText + "Mode");
  core::PaintModeCaption(run.console(), kModeText, kCaptionColumn);

  run.SetStage(core::Stage::kTestHubSendFlag);
  const std::string send_flag =
      JoinPath(run.working.game_directory, kSendFlagFile);
  if (!core::PresentOrRemoved(run.files(), send_flag)) return;
  // Without an export the flag stays, so the next run tries again.
  if (!core::PresentOrRemoved(
          run.files(), JoinPath(run.working.game_directory, kExportFile))) {
    return;
  }

  core::PaintProgressMark(run.console(), core::kLocalRow, 10, "Scanning");
  MessageNumberQuery(run);
  core::PaintProgressMark(run.console(), core::kLocalRow, 15, "Sorting");
  const std::string export_version = FileOwnScores(run);
  core::PaintProgressMark(run.console(), core::kDatabaseRow, 14, "Completed");
  core::PaintProgressMark(run.console(), core::kLocalRow, 14, "Completed");
  run.files().Remove(kScratchFile);

  core::PaintProgressMark(run.console(), core::kGlobalRow, 10, "Scanning");
  // The second answer is the one the messages are numbered from.
  NetmailWriter writer(run, MessageNumberQuery(run));
  core::PaintProgressMark(run.console(), core::kGlobalRow, 15, "Sorting");
  const TopTen top_ten = RankDatabase(run);
  WriteTopTen(run, top_ten);
  core::PaintProgressMark(run.console(), core::kGlobalRow, 14, "Completed");

  SendToNodes(run, writer, export_version);
  RefreshOwnTopTen(run);
  run.files().Remove(kScratchFile);
  run.files().Remove(send_flag);
}

}  // namespace exchange
