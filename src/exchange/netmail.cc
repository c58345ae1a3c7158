#include "exchange/netmail.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/clock_text.h"
#include "core/failure.h"
#include "core/record_file.h"
#include "core/text.h"
#include "exchange/data_files.h"
#include "exchange/packet_name.h"

namespace exchange {

namespace {

constexpr size_t kHeaderLength = 190;
constexpr size_t kNameFieldLength = 36;
constexpr size_t kSubjectFieldLength = 72;
constexpr int kValueColumn = 59;
constexpr int kDestinationRow = 13;
constexpr int kCountRow = 15;
constexpr int kValueColour = 14;

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Attribute bits of a stored message.
constexpr int16_t kPrivate = 0x0001;
constexpr int16_t kCrash = 0x0002;
constexpr int16_t kFileAttached = 0x0010;
constexpr int16_t kKillSent = 0x0080;
constexpr int16_t kLocal = 0x0100;

// The mail program splits the subject at blanks and commas and looks each
// word up as a file, exactly as written and in its letter case. A path it
// cannot take whole would send a message whose file is never found, so
// such a packet is refused before anything is written.
void CheckSubject(const std::string& subject) {
  if (subject.size() >= kSubjectFieldLength) {
    throw core::Failure("packet path longer than " +
                        std::to_string(kSubjectFieldLength - 1) +
                        " bytes: " + subject);
  }
  if (subject.find_first_of(" ,") != std::string::npos) {
    throw core::Failure("packet path holds a blank or a comma: " + subject);
  }
}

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
  status.ibbs_version = {3, 0, 0};
  status.last_date = core::DateText(run.clock());
  status.last_time = core::TimeText(run.clock());
  status.filler = "   ";
  return status.ToBytes();
}

// Copies the scratch packet and the status record into the packet file.
// The packet is written under its own name, whole in one write: the mail
// program takes a packet only through the message that attaches it, and
// that message is written after the packet is complete. An older file of
// the name is found not empty on opening and goes first, so a packet is
// never a mixture of an old one and a new one.
void WritePacket(core::Run& run, const PacketOrder& order,
                 const std::string& packet_path) {
  run.SetStage(core::Stage::kOpenScratchForCopy);
  std::string bytes;
  if (order.kept != nullptr && order.kept->scratch_records.has_value()) {
    bytes = *order.kept->scratch_records;
  } else {
    core::RecordFile scratch(run.files(), kScratchFile, kScoreRecordLength);
    const uint64_t count = scratch.WholeRecords();
    if (count > 0) bytes = scratch.ReadRecords(1, count);
    if (order.kept != nullptr) order.kept->scratch_records = bytes;
  }
  run.SetStage(core::Stage::kWritePacketFile);
  // The status record goes behind the last whole record, in the same write.
  bytes += StatusRecordFor(run, order);
  core::RecordFile packet =
      core::OpenEmpty(run.files(), packet_path, kScoreRecordLength);
  packet.WriteRecords(1, bytes);
}

// "dd Mon yy  " and "hh:mm:ss" NUL: the stored-message date form.
std::string HeaderDate(core::Run& run) {
  const std::string date = core::DateText(run.clock());
  const int month =
      static_cast<int>(core::TextNumber(core::Substring(date, 1, 2)));
  const std::string name =
      month >= 1 && month <= 12 ? kMonths[month - 1] : "   ";
  return core::Substring(date, 4, 2) + " " + name + " " +
         core::Substring(date, 9, 2) + "  " + core::TimeText(run.clock()) +
         std::string(1, '\0');
}

std::string Header(core::Run& run, const PacketOrder& order,
                   const std::string& subject, int16_t attribute) {
  std::string header(kHeaderLength, '\0');
  header.replace(0, 8, "TLM-IBBS");
  header.replace(kNameFieldLength, 10, "Tolm Slots");
  header.replace(2 * kNameFieldLength, subject.size(), subject);
  header.replace(144, 20, HeaderDate(run));
  core::PutInt16(header, 164, 1);  // times read
  core::PutInt16(header, 166, order.destination.node);
  core::PutInt16(header, 168, run.config.own_node);
  core::PutInt16(header, 170, 0);  // cost
  core::PutInt16(header, 172, run.config.own_net);
  core::PutInt16(header, 174, order.destination.net);
  core::PutInt16(header, 176, order.destination.zone);
  core::PutInt16(header, 178, run.config.own_zone);
  // Points, reply-to and next reply stay 0.
  core::PutInt16(header, 186, attribute);
  return header;
}

// The message file name of a number: "57.msg". The tosser on this host
// picks up only lower-case extensions.
std::string MessageName(int32_t number, std::string_view extension) {
  return core::TrimLeft(core::NumberText(int64_t{number})) +
         std::string(extension);
}

int32_t Advance(int32_t number) {
  return static_cast<int32_t>(static_cast<uint32_t>(number) + 1u);
}

}  // namespace

void WriteNetmail(core::Run& run, const PacketOrder& order) {
  const std::string packet_name = PacketName(order.node_id, order.sequence);
  const std::string data_directory = core::TrimRight(run.config.data_path);
  const std::string packet_path = JoinPath(data_directory, packet_name);
  // The packet is made under the name given here, so its host path is its
  // directory's and this name.
  std::string subject;
  if (data_directory.empty()) {
    subject = run.files().HostPath(packet_path);
  } else {
    if (order.kept == nullptr || !order.kept->data_directory.has_value()) {
      subject = run.files().HostPath(data_directory);
      if (order.kept != nullptr) order.kept->data_directory = subject;
    } else {
      subject = *order.kept->data_directory;
    }
    subject += "/" + packet_name;
  }
  CheckSubject(subject);

  WritePacket(run, order, packet_path);

  // A number whose message is still there (in any case) is passed over:
  // overwriting it would lose a message the mail program has not sent.
  const std::string message_directory = core::Trim(run.config.msg_path);
  run.next_message_number = Advance(run.next_message_number);
  while (run.files().Exists(JoinPath(
      message_directory, MessageName(run.next_message_number, ".msg")))) {
    run.next_message_number = Advance(run.next_message_number);
  }
  const std::string message_name = MessageName(run.next_message_number, ".msg");
  const std::string message_path = JoinPath(message_directory, message_name);

  const bool attach = run.config.attach_flag == core::kFlagOn;
  const bool direct = run.config.direct_flag == core::kFlagOn;
  int16_t attribute = kPrivate | kFileAttached | kKillSent | kLocal;
  if (attach) attribute |= kCrash;
  // Without direct delivery the message asks the mail program to keep it.
  if (!direct) attribute &= ~kKillSent;

  const std::string& destination = order.destination.address_text;
  const std::string& own = run.working.own_address;
  // Each control line ends LF then CR, the order the mail programs of the
  // league have always read.
  const std::string body = "\x01IBBS: " + destination + " " + own + "\n\r" +
                           "\x01INTL " + destination + " " + own + "\n\r" +
                           "\x01" + (direct ? "FLAGS KFS DIR" : "FLAGS KFS") +
                           "\n\r" + "\x01TID: TLM-IBBS 300\n\r" +
                           std::string(1, '\0');

  run.SetStage(core::Stage::kWriteMessageHeader);
  // The text follows the header directly, and both go to disk in one write
  // into a file that has no name yet: the mail program, which may scan the
  // folder at any moment, sees the message only once it is complete.
  std::unique_ptr<platform::File> message =
      run.files().OpenUnnamed(message_path);
  message->WriteAt(0, Header(run, order, subject, attribute) + body);

  run.log.WriteStatus("File: " + packet_name + ", attached to " + message_name +
                      " for " + destination);
  platform::Console& console = run.console();
  console.Locate(kDestinationRow, kValueColumn);
  console.SetColour(kValueColour);
  console.PrintLine(destination);

  run.SetStage(core::Stage::kWriteMessageBody);
  message->Publish();
  message.reset();

  ++run.packet_count;
  console.Locate(kCountRow, kValueColumn);
  console.SetColour(kValueColour);
  console.PrintLine(
      core::TrimLeft(core::NumberText(int64_t{run.packet_count})));
}

}  // namespace exchange
