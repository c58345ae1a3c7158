/*
 * Puts a mail program's rules into effect: file names and numbers, the attribute word, the control
 * lines and the check of the subject. The methods keep no state and work from the constants of the
 * MailProgram they are called on.
 */
#include "exchange/mail_program.h"

#include <algorithm>

#include "core/failure.h"
#include "core/text.h"
#include "core/version.h"

namespace exchange {

std::string MailProgram::MessageName(int32_t number) const {
  return core::TrimLeft(core::NumberText(int64_t{number})) +
         std::string(message_extension);
}

// The extension runs from the first dot, so "57.MSG" gives 57 but "57.msg.bak" gives -1, as does a
// name with no digits before the dot.
int64_t MailProgram::MessageNumber(std::string_view name) const {
  const size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos ||
      core::Upper(name.substr(dot)) != core::Upper(message_extension))
    return -1;
  int64_t number = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    // Capping at every digit keeps the product far inside 64 bits, however long the name is.
    number = std::min(number * 10 + (name[i] - '0'), kBeyondMessageNumbers);
  }
  return number;
}

std::string MailProgram::HighWaterName() const {
  return core::TrimLeft(core::NumberText(int64_t{high_water_message})) +
         core::Upper(message_extension);
}

// Direct mail without crash gives 0x0191; without direct delivery it is 0x0111.
int16_t MailProgram::Attribute(bool crash, bool direct) const {
  int16_t attribute = StoredMessage::kPrivate | StoredMessage::kFileAttached |
                      StoredMessage::kKillSent | StoredMessage::kLocal;
  if (crash) attribute |= StoredMessage::kCrash;
  if (!direct) attribute &= ~StoredMessage::kKillSent;
  return attribute;
}

std::string MailProgram::Text(std::string_view destination,
                              std::string_view own, bool direct) const {
  // Built in one string: a message is written for every member.
  std::string text;
  text.reserve(64 + 2 * (destination.size() + own.size()) +
               4 * control_line_end.size());
  const auto addresses = [&] {
    text += destination;
    text += ' ';
    text += own;
    text += control_line_end;
  };
  text += "\x01IBBS: ";
  addresses();
  text += "\x01INTL ";
  addresses();
  // The literal is split after \x01 because F is a hex digit and would otherwise be read as part
  // of the escape.
  text += direct ? "\x01"
                   "FLAGS KFS DIR"
                 : "\x01"
                   "FLAGS KFS";
  text += control_line_end;
  text += "\x01TID: TLM-IBBS ";
  text += core::kVersionDigits;
  text += control_line_end;
  // Added as a character, since the literal "\0" would append nothing.
  text += '\0';
  return text;
}

void MailProgram::CheckSubject(const std::string& subject) const {
  const size_t field = StoredMessage::kSubject.width;
  // The 72-byte field needs room for a closing NUL, so 71 bytes is the longest path accepted.
  if (subject.size() >= field) {
    throw core::Failure("packet path longer than " + std::to_string(field - 1) +
                        " bytes: " + subject);
  }
  // A plain loop: the separators are one or two bytes.
  const bool separated =
      std::any_of(subject.begin(), subject.end(), [this](char c) {
        return std::any_of(subject_separators.begin(), subject_separators.end(),
                           [c](char separator) { return c == separator; });
      });
  if (separated) {
    throw core::Failure("packet path holds a blank or a comma: " + subject);
  }
}

}  // namespace exchange
