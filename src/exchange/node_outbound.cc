#include "exchange/node_outbound.h"

#include <algorithm>
#include <string>

#include "core/address.h"
#include "core/failure.h"
#include "core/fields.h"
#include "core/record_file.h"
#include "core/run_screens.h"
#include "core/text.h"
#include "exchange/dir_scan.h"
#include "exchange/file_names.h"
#include "exchange/netmail.h"
#include "exchange/packet_name.h"
#include "exchange/score_record.h"
#include "exchange/sequence_counter.h"

namespace exchange {

namespace {

constexpr char kModeText[] = " OUTBOUND ";
constexpr int kCaptionColumn = 34;

struct ExportRecords {
  std::string bytes;  // the records as they go into a packet
  uint64_t records = 0;
  std::string version_text;
};

// Reads the first whole records of TOLM.IBT, as many as a slot holds, and
// puts the own BBS name where the game keeps its version text. The version
// text is that of the export's last whole record, also when the export is
// longer: the game writes it into every record, and the last is the one
// it wrote last.
ExportRecords ReadExport(core::Run& run) {
  core::RecordFile game_export(
      run.files(), JoinPath(run.working.game_directory, kExportFile),
      kScoreRecordLength);
  constexpr core::Field kName = ScoreRecord::kBbsName;
  ExportRecords copied;
  const uint64_t whole = game_export.WholeRecords();
  copied.records = std::min<uint64_t>(whole, kScoresPerSlot);
  if (copied.records == 0) return copied;
  copied.bytes = game_export.ReadRecords(1, copied.records);
  copied.version_text =
      whole == copied.records
          ? copied.bytes.substr(
                (copied.records - 1) * kScoreRecordLength + kName.offset,
                kName.width)
          : core::GetField(game_export.Read(whole), kName);
  const std::string own_name =
      core::Fixed(core::TrimRight(run.config.bbs_name), kName.width);
  for (uint64_t i = 0; i < copied.records; ++i)
    copied.bytes.replace(i * kScoreRecordLength + kName.offset, kName.width,
                         own_name);
  return copied;
}

// A place of the packet that the export did not fill: blanks, score 0.
std::string EmptyScoreRecord() { return ScoreRecord{}.ToBytes(); }

// Whether there is a packet to send: the send flag is set and the game has
// left an export. Without an export the send flag stays.
bool ReadyToSend(core::Run& run) {
  run.SetStage(core::Stage::kTestNodeSendFlag);
  const std::string& game = run.working.game_directory;
  if (!core::PresentOrRemoved(run.files(), JoinPath(game, kSendFlagFile)))
    return false;
  return core::PresentOrRemoved(run.files(), JoinPath(game, kExportFile));
}

// The packet is named by the Node ID: one that cannot name a file ends the
// run before anything is written.
void RequirePacketNodeId(core::Run& run) {
  run.SetStage(core::Stage::kCopyExport);
  if (!NamesAPacket(run.config.node_id)) {
    throw core::Failure(
        std::string(core::kConfigurationFile) + ": the Node ID " +
        ShownNodeId(core::Fixed(run.config.node_id,
                                core::Configuration::kNodeId.width)) +
        " cannot name a packet file; run CFGUPG if the file has the old "
        "510-byte layout, else TLM-IBBS -SETUP and save the configuration");
  }
}

// Writes the packet's records into the scratch packet and closes it;
// returns the export's version text, which the netmail carries.
std::string WriteScratchPacket(core::Run& run) {
  run.SetStage(core::Stage::kOpenScratchPacket);
  // A scratch packet left by a broken run could hold records past the ones
  // written now.
  core::RecordFile scratch =
      core::OpenEmpty(run.files(), kScratchFile, kScoreRecordLength);
  run.SetStage(core::Stage::kCopyExport);
  // The co-ordinator reads a packet by position, so a node always sends
  // ten score records: a short export is filled up with empty places, a
  // long one keeps its first ten. Every packet is then twelve records.
  ExportRecords copied = ReadExport(run);
  std::string records = copied.bytes;
  for (uint64_t i = copied.records; i < static_cast<uint64_t>(kScoresPerSlot);
       ++i) {
    records += EmptyScoreRecord();
  }
  records += BlankRecord();
  scratch.WriteRecords(1, records);
  scratch.Close();
  return copied.version_text;
}

// The order for the packet's netmail: the next sequence number, the own
// Node ID and the address the packet is routed to.
PacketOrder OrderFor(core::Run& run, const std::string& export_version) {
  PacketOrder order;
  order.sequence = SequenceCounter(run.files()).Next();
  order.node_id =
      core::Fixed(run.config.node_id, core::Configuration::kNodeId.width);
  const core::Address route_to =
      core::ParseAddress(run.working.route_to_address);
  order.destination = {
      run.working.route_to_address, core::ToInt16(route_to.zone),
      core::ToInt16(route_to.net), core::ToInt16(route_to.node)};
  order.export_version = export_version;
  return order;
}

}  // namespace

ExportCopyResult CopyExport(core::Run& run, core::RecordFile& scratch) {
  ExportRecords copied = ReadExport(run);
  if (copied.records > 0) scratch.WriteRecords(1, copied.bytes);
  return {copied.records, copied.version_text};
}

void NodeOutbound(core::Run& run) {
  run.log.WriteStatus(std::string("Starting IBBS in") + kModeText + "Mode");
  core::PaintModeCaption(run.console(), kModeText, kCaptionColumn);
  if (!ReadyToSend(run)) return;
  RequirePacketNodeId(run);

  core::PaintProgressMark(run.console(), core::kLocalRow, 10, "Scanning");
  NetmailWriter writer(run, MessageNumberQuery(run));
  const std::string export_version = WriteScratchPacket(run);
  const PacketOrder order = OrderFor(run, export_version);

  core::PaintProgressMark(run.console(), core::kLocalRow, 15, "Updating");
  run.SetStage(core::Stage::kHandNodePacket);
  writer.Write(order);

  run.files().Remove(kScratchFile);
  run.files().Remove(JoinPath(run.working.game_directory, kSendFlagFile));
  core::PaintProgressMark(run.console(), core::kLocalRow, 14, "Complete");
}

}  // namespace exchange
