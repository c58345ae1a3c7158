#ifndef EXCHANGE_MAIL_PROGRAM_H_
#define EXCHANGE_MAIL_PROGRAM_H_

// The stored netmail message a mail program picks up from its netmail
// folder, and the rules of the mail program this host carries the league's
// mail with: the message files' names and numbering, the high-water mark,
// what the subject may hold, the attribute word and the control lines.
// The netmail writer takes these from the MailProgram it is given, DIRLIST
// from MailProgramOfHost. The header's fields (StoredMessage) are the same
// for every mail program and are filled in by the netmail writer. A second
// mail program whose messages differ only in these rules is a second
// MailProgram constant; it serves a whole host, chosen at build time in
// MailProgramOfHost, which DIRLIST asks too (neither its command line nor
// the configuration names a mail program). One with another header or
// message format needs its own writer of them as well.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "core/fields.h"

namespace exchange {

// The header of a stored message, 190 bytes; the text follows it.
struct StoredMessage {
  static constexpr size_t kHeaderLength = 190;
  static constexpr core::Field kFromName{0, 36};
  static constexpr core::Field kToName{36, 36};
  static constexpr core::Field kSubject{72, 72};
  static constexpr core::Field kDate{144, 20};  // "dd Mon yy  hh:mm:ss" NUL
  static constexpr core::Field kTimesRead{164, 2};
  static constexpr core::Field kDestinationNode{166, 2};
  static constexpr core::Field kOriginNode{168, 2};
  static constexpr core::Field kCost{170, 2};
  static constexpr core::Field kOriginNet{172, 2};
  static constexpr core::Field kDestinationNet{174, 2};
  static constexpr core::Field kDestinationZone{176, 2};
  static constexpr core::Field kOriginZone{178, 2};
  static constexpr core::Field kDestinationPoint{180, 2};
  static constexpr core::Field kOriginPoint{182, 2};
  static constexpr core::Field kReplyTo{184, 2};
  static constexpr core::Field kAttribute{186, 2};
  static constexpr core::Field kNextReply{188, 2};

  // Attribute bits.
  static constexpr int16_t kPrivate = 0x0001;
  static constexpr int16_t kCrash = 0x0002;
  // Set by the mail program on a message it has exported and kept.
  static constexpr int16_t kSent = 0x0008;
  static constexpr int16_t kFileAttached = 0x0010;
  static constexpr int16_t kKillSent = 0x0080;
  static constexpr int16_t kLocal = 0x0100;
};

// What one mail program expects of the messages and of its netmail folder.
struct MailProgram {
  // Message N is the file N and this extension, written so; the folder's
  // messages are found in any letter case.
  std::string_view message_extension;
  // The message whose reply-to field keeps the high-water mark: the last
  // number the mail program has used. It is never sent itself, so the
  // first number a new message may take is one above it.
  int32_t high_water_message;
  // The mail program splits the subject (the packet's path) at these
  // characters and looks each word up as a file, in its letter case.
  std::string_view subject_separators;
  // What ends each control line of the text.
  std::string_view control_line_end;

  // "57.msg".
  std::string MessageName(int32_t number) const;
  // The number of a file name "<digits><extension>" in any letter case,
  // or -1. A number past the largest 32-bit number, which no message of
  // the league can have, gives kBeyondMessageNumbers.
  int64_t MessageNumber(std::string_view name) const;
  static constexpr int64_t kLastMessageNumber =
      std::numeric_limits<int32_t>::max();
  static constexpr int64_t kBeyondMessageNumbers = kLastMessageNumber + 1;
  // The name DIRLIST reads the high-water mark from.
  std::string HighWaterName() const;
  int32_t first_message_number() const { return high_water_message + 1; }
  // The attribute word of a file-attach message: private, file attached,
  // kill/sent and local; crash as well when sent crash. Without direct
  // delivery kill/sent is off, so the mail program keeps the message.
  int16_t Attribute(bool crash, bool direct) const;
  // The message text: the control lines and the closing NUL.
  std::string Text(std::string_view destination, std::string_view own,
                   bool direct) const;
  // Fails when the mail program could not take the path whole as the
  // subject: a message whose file it never finds.
  void CheckSubject(const std::string& subject) const;
};

// The tosser on this host picks up only lower-case extensions; it reads
// the control lines ending LF then CR, the order the mail programs of the
// league have always read.
inline constexpr MailProgram kHostMailProgram{".msg", 1, " ,", "\n\r"};

// The mail program of this host: the one place to choose another.
inline const MailProgram& MailProgramOfHost() { return kHostMailProgram; }

}  // namespace exchange

#endif  // EXCHANGE_MAIL_PROGRAM_H_
