#include "exchange/dir_scan.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/fields.h"
#include "core/record_file.h"
#include "core/text.h"
#include "exchange/file_names.h"

namespace exchange {

namespace {

constexpr size_t kScanOutRecordLength = 128;
constexpr size_t kScanOutNumberLength = 4;

// The directory argument as the command interpreter would have passed it:
// the line it split dropped the blanks around each word.
std::string DirectoryArgument(const std::string& configured) {
  return core::Trim(configured);
}

bool IsControl(unsigned char c) { return c < 32 || c == 127; }

// Names come from another BBS. Only a bare file name may be joined to the
// inbound directory; anything that could reach another directory, or
// carries bytes a terminal or a log reader would act on, is not.
bool IsBareName(std::string_view name) {
  if (name.find_first_of("\\/:") != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  for (unsigned char c : name) {
    if (IsControl(c)) return false;
  }
  return true;
}

std::string Printable(std::string_view name) {
  std::string shown(name);
  for (char& c : shown) {
    if (IsControl(static_cast<unsigned char>(c))) c = '?';
  }
  return shown;
}

}  // namespace

void InboundListing(core::Run& run) {
  run.runner().Run(
      kDirlistProgram,
      {"IN", DirectoryArgument(run.config.inbound_path), kPacketPrefix});
}

void ReadInboundListing(
    core::Run& run, const std::function<void(const std::string&)>& handler) {
  if (!core::PresentOrRemoved(run.files(), kScanInFile)) return;
  core::TextFile listing(run.files(), kScanInFile);
  while (!listing.AtEnd()) {
    const std::string name = core::TrimRight(listing.ReadLine());
    if (!ListsPacket(name)) continue;
    if (!IsBareName(name)) {
      run.log.WriteStatus("Skipping File: " + Printable(name));
      continue;
    }
    handler(name);
  }
  run.files().Remove(kScanInFile);
}

void RemoveEmptyPacket(core::Run& run, core::RecordFile& packet,
                       const std::string& path) {
  const bool arriving = packet.SecondsSinceWritten() < kStillArrivingSeconds;
  packet.Close();
  if (arriving) {
    run.log.WriteStatus("Keeping File: " + core::Upper(path) +
                        ", still arriving");
    return;
  }
  run.files().Remove(path);
}

int32_t MessageNumberQuery(core::Run& run) {
  run.SetStage(core::Stage::kBuildDirlistCommand);
  const std::vector<std::string> args{
      "OUT", DirectoryArgument(run.config.msg_path), kPacketPrefix};
  run.SetStage(core::Stage::kRunDirlist);
  run.runner().Run(kDirlistProgram, args);
  run.SetStage(core::Stage::kReadFreeNumber);
  int32_t first_free;
  bool answered;
  {
    core::RecordFile answer(run.files(), kScanOutFile, kScanOutRecordLength);
    answered = answer.Length() >= kScanOutNumberLength;
    first_free = core::GetInt32(answer.Read(1, kScanOutNumberLength), 0);
  }
  run.files().Remove(kScanOutFile);
  // Without an answer there is no free number to count from: numbering
  // from 0 would write 0.msg and then 1.msg, which mail programs keep for
  // themselves and never send.
  if (!answered)
    throw core::Failure(std::string(kScanOutFile) +
                        ": no free message number from " + kDirlistProgram);
  // A message is named by a positive number; 0 and below name none.
  if (first_free <= 0)
    throw core::Failure(std::string(kScanOutFile) + ": " + kDirlistProgram +
                        " gave " + std::to_string(first_free) +
                        ", not a message number, for " +
                        DirectoryArgument(run.config.msg_path));
  // The writer adds 1 back before each message.
  return first_free - 1;
}

}  // namespace exchange
