#include "exchange/node_inbound.h"

#include <string>

#include "core/record_file.h"
#include "core/run_screens.h"
#include "core/text.h"
#include "exchange/dir_scan.h"
#include "exchange/file_names.h"
#include "exchange/packet.h"
#include "exchange/packet_name.h"
#include "exchange/score_record.h"
#include "exchange/top_ten.h"

namespace exchange {

namespace {

constexpr char kModeText[] = " INBOUND ";
constexpr int kCaptionColumn = 34;

// Copies records 1 to 11 of a packet for this node into the game's
// TOP-IBBS.DAT and deletes the packet, only once the new top-ten is in
// place.
void TakeTopTen(core::Run& run, const std::string& path) {
  run.SetStage(core::Stage::kOpenReceivedPacket);
  core::RecordFile packet(run.files(), path, kScoreRecordLength);
  const uint64_t length = packet.Length();
  if (length < core::kPresentLength) {
    RemoveEmptyPacket(run, packet, path);
    return;
  }
  // A damaged or odd-sized packet would hand the game a top-ten made of
  // whatever lies at those offsets; it stays for the sysop to look at.
  if (length != kPacketLength) {
    run.log.WriteStatus("Refused File: " + core::Upper(path));
    return;
  }

  core::PaintProgressMark(run.console(), core::kDatabaseRow, 15, "Updating");
  // Reading the packet's records belongs to replacing the top-ten file.
  run.SetStage(core::Stage::kTakeTopTen);
  const std::string top_ten = packet.ReadRecords(1, kTopTenRecords);
  packet.Close();
  ReplaceTopTenFile(run.files(), run.working.game_directory, top_ten);
  run.files().Remove(path);
  core::PaintProgressMark(run.console(), core::kDatabaseRow, 14, "Completed");
}

}  // namespace

void NodeInbound(core::Run& run) {
  run.log.WriteStatus(std::string("Starting IBBS in") + kModeText + "Mode");
  const std::string inbound = core::TrimRight(run.config.inbound_path);
  ReadInboundListing(run, [&](const std::string& listed) {
    const std::string path = JoinPath(inbound, listed);
    run.log.WriteStatus("Scanning File: " + core::Upper(path));
    core::PaintModeCaption(run.console(), kModeText, kCaptionColumn);
    core::PaintProgressMark(run.console(), core::kGlobalRow, 10, "Scanning");
    // Letters as listed (see packet_name.h).
    if (IsPacketFor(listed, run.config.node_id)) TakeTopTen(run, path);
    core::PaintProgressMark(run.console(), core::kGlobalRow, 14, "Completed");
  });
}

}  // namespace exchange
