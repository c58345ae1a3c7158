#include "exchange/netmail.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/clock_text.h"
#include "core/failure.h"
#include "core/fields.h"
#include "core/record_file.h"
#include "core/text.h"
#include "core/version.h"
#include "exchange/file_names.h"
#include "exchange/packet_name.h"
#include "exchange/score_record.h"
#include "exchange/status_table.h"

namespace exchange {

namespace {

constexpr int kValueColumn = 59;
constexpr int kDestinationRow = 13;
constexpr int kCountRow = 15;
constexpr int kValueColour = 14;

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A digit of the export version text gives its value, anything else 0.
int16_t VersionDigit(std::string_view version, size_t position) {
  if (position > version.size()) return 0;
  char c = version[position - 1];
  return c >= '0' && c <= '9' ? static_cast<int16_t>(c - '0') : 0;
}

std::string StatusRecordFor(core::Run& run, const PacketOrder& order) {
  StatusRecord status;
  status.node_id = order.node_id;
  status.bbs_name = core::Fixed(run.config.bbs_name, 34) + " ";
  status.door_version = {VersionDigit(order.export_version, 7),
                         VersionDigit(order.export_version, 9),
                         VersionDigit(order.export_version, 11)};
  status.ibbs_version = core::kVersionParts;
  status.last_date = core::DateText(run.clock());
  status.last_time = core::TimeText(run.clock());
  status.filler = "   ";
  return status.ToBytes();
}

// "dd Mon yy  " and "hh:mm:ss" NUL: the stored-message date form, taken
// from the date text "mm-dd-yyyy" and the time text.
std::string HeaderDate(core::Run& run) {
  const std::string date = core::DateText(run.clock());
  const int month = (date[0] - '0') * 10 + (date[1] - '0');
  std::string text;
  text.reserve(20);
  text.append(date, 3, 2);
  text += ' ';
  text += month >= 1 && month <= 12 ? kMonths[month - 1] : "   ";
  text += ' ';
  text.append(date, 8, 2);
  text += "  ";
  text += core::TimeText(run.clock());
  text += '\0';
  return text;
}

std::string Header(core::Run& run, const PacketOrder& order,
                   const std::string& subject, int16_t attribute) {
  using M = StoredMessage;
  std::string header(M::kHeaderLength, '\0');
  header.replace(M::kFromName.offset, 8, "TLM-IBBS");
  header.replace(M::kToName.offset, 10, "Tolm Slots");
  header.replace(M::kSubject.offset, subject.size(), subject);
  header.replace(M::kDate.offset, M::kDate.width, HeaderDate(run));
  core::PutInt16(header, M::kTimesRead, 1);
  core::PutInt16(header, M::kDestinationNode, order.destination.node);
  core::PutInt16(header, M::kOriginNode, run.config.own_node);
  core::PutInt16(header, M::kCost, 0);
  core::PutInt16(header, M::kOriginNet, run.config.own_net);
  core::PutInt16(header, M::kDestinationNet, order.destination.net);
  core::PutInt16(header, M::kDestinationZone, order.destination.zone);
  core::PutInt16(header, M::kOriginZone, run.config.own_zone);
  // Points, reply-to and next reply stay 0.
  core::PutInt16(header, M::kAttribute, attribute);
  return header;
}

}  // namespace

// Copies the scratch packet and the status record into the packet file.
// The packet is written under its own name, whole in one write: the mail
// program takes a packet only through the message that attaches it, and
// that message is written after the packet is complete. An older file of
// the name is found not empty on opening and goes first, so a packet is
// never a mixture of an old one and a new one.
void NetmailWriter::WritePacket(const PacketOrder& order,
                                const std::string& packet_path) {
  run_.SetStage(core::Stage::kOpenScratchForCopy);
  if (!scratch_records_) {
    core::RecordFile scratch(run_.files(), kScratchFile, kScoreRecordLength);
    const uint64_t count = scratch.WholeRecords();
    scratch_records_ = count > 0 ? scratch.ReadRecords(1, count) : "";
  }
  std::string bytes = *scratch_records_;
  run_.SetStage(core::Stage::kWritePacketFile);
  // The status record goes behind the last whole record, in the same write.
  bytes += StatusRecordFor(run_, order);
  core::RecordFile packet =
      core::OpenEmpty(run_.files(), packet_path, kScoreRecordLength);
  packet.WriteRecords(1, bytes);
}

// The packet is made under the name given here, so its host path is its
// directory's and this name.
std::string NetmailWriter::Subject(const std::string& data_directory,
                                   const std::string& packet_path,
                                   const std::string& packet_name) {
  if (data_directory.empty()) return run_.files().HostPath(packet_path);
  if (!data_directory_) data_directory_ = run_.files().HostPath(data_directory);
  return *data_directory_ + "/" + packet_name;
}

void NetmailWriter::CheckRoomFor(uint64_t count) const {
  const int64_t last = MailProgram::kLastMessageNumber;
  if (next_message_number_ >= 0 &&
      count <= static_cast<uint64_t>(last - next_message_number_))
    return;
  throw core::Failure(
      "netmail directory " + core::Trim(run_.config.msg_path) +
      ": no message numbers left for " + std::to_string(count) +
      " message(s) from " + std::to_string(int64_t{next_message_number_} + 1) +
      " on; " + mail_program_.MessageName(static_cast<int32_t>(last)) +
      " is the highest a message can have");
}

void NetmailWriter::Write(const PacketOrder& order) {
  CheckRoomFor(1);
  const std::string packet_name = PacketName(order.node_id, order.sequence);
  if (!directories_) {
    directories_.emplace(core::TrimRight(run_.config.data_path),
                         core::Trim(run_.config.msg_path));
  }
  const std::string& data_directory = directories_->first;
  const std::string packet_path = JoinPath(data_directory, packet_name);
  const std::string subject = Subject(data_directory, packet_path, packet_name);
  mail_program_.CheckSubject(subject);

  WritePacket(order, packet_path);

  // A number whose message is still there (in any case) is passed over:
  // overwriting it would lose a message the mail program has not sent.
  const std::string& message_directory = directories_->second;
  std::string message_name;
  std::string message_path;
  do {
    CheckRoomFor(1);
    ++next_message_number_;
    message_name = mail_program_.MessageName(next_message_number_);
    message_path = JoinPath(message_directory, message_name);
  } while (run_.files().Exists(message_path));

  const bool direct = run_.config.direct_flag == core::kFlagOn;
  const int16_t attribute =
      mail_program_.Attribute(run_.config.attach_flag == core::kFlagOn, direct);
  const std::string& destination = order.destination.address_text;
  const std::string text =
      mail_program_.Text(destination, run_.working.own_address, direct);

  run_.SetStage(core::Stage::kWriteMessageHeader);
  // The text follows the header directly, and both go to disk in one write
  // into a file that has no name yet: the mail program, which may scan the
  // folder at any moment, sees the message only once it is complete.
  std::unique_ptr<platform::File> message =
      run_.files().OpenUnnamed(message_path);
  std::string bytes = Header(run_, order, subject, attribute);
  bytes += text;
  message->WriteAt(0, bytes);

  run_.log.WriteStatus("File: " + packet_name + ", attached to " +
                       message_name + " for " + destination);
  platform::Console& console = run_.console();
  console.Locate(kDestinationRow, kValueColumn);
  console.SetColour(kValueColour);
  console.PrintLine(destination);

  run_.SetStage(core::Stage::kWriteMessageBody);
  message->Publish();
  message.reset();

  ++packet_count_;
  console.Locate(kCountRow, kValueColumn);
  console.SetColour(kValueColour);
  console.PrintLine(core::TrimLeft(core::NumberText(int64_t{packet_count_})));
}

}  // namespace exchange
