#ifndef EXCHANGE_NETMAIL_H_
#define EXCHANGE_NETMAIL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/run.h"
#include "exchange/mail_program.h"

namespace exchange {

// Where one packet goes.
struct Destination {
  std::string address_text;  // zone:net/node as written into the message
  int16_t zone = 0;
  int16_t net = 0;
  int16_t node = 0;
};

// What the caller prepares for each packet.
struct PacketOrder {
  std::string sequence;  // three digits
  std::string node_id;   // the six bytes of a node_id field, whole
  Destination destination;
  std::string export_version;  // the export version text
};

// The netmail writer of one run. Write copies TLM-IBBS.TMP into the data
// directory as the packet file, appends the status record and writes the
// file-attach netmail message into the netmail directory (markers
// ERROR:027 to ERROR:030); it logs the packet and shows destination and
// count in the status box.
//
// The writer numbers the messages, counts them, and keeps what does not
// change while the packets of one run go out: the scratch packet's records
// and the data directory's host path, read or looked up for the first
// packet and reused for every later one.
class NetmailWriter {
 public:
  // Numbers the messages on from `next_message_number`, as the message
  // number query gives it: one below the first free number.
  NetmailWriter(core::Run& run, int32_t next_message_number,
                const MailProgram& mail_program = MailProgramOfHost())
      : run_(run),
        mail_program_(mail_program),
        next_message_number_(next_message_number) {}

  void Write(const PacketOrder& order);

  // Fails, naming the netmail directory, unless `count` more messages can
  // be numbered from here with positive 32-bit numbers; Write asks this
  // for its own message before it writes anything.
  void CheckRoomFor(uint64_t count) const;

  // The number of the last message written (or the starting number).
  int32_t next_message_number() const { return next_message_number_; }
  // Messages written so far.
  int packet_count() const { return packet_count_; }

 private:
  std::string Subject(const std::string& data_directory,
                      const std::string& packet_path,
                      const std::string& packet_name);
  void WritePacket(const PacketOrder& order, const std::string& packet_path);

  core::Run& run_;
  const MailProgram& mail_program_;
  int32_t next_message_number_;
  int packet_count_ = 0;
  std::optional<std::string> scratch_records_;
  std::optional<std::string> data_directory_;
  // The data and netmail directories as the configuration names them.
  std::optional<std::pair<std::string, std::string>> directories_;
};

}  // namespace exchange

#endif  // EXCHANGE_NETMAIL_H_
