#include "kit/mail/messages.h"

#include <algorithm>
#include <utility>

#include "core/text.h"
#include "exchange/mail_program.h"
#include "kit/bbs/file_ops.h"
#include "kit/mail/mail_settings.h"

namespace kit {

namespace {

using exchange::StoredMessage;

int Word(std::string_view bytes, core::Field field) {
  return static_cast<uint16_t>(core::GetInt16(bytes, field.offset));
}

// The digits of `text` from `at`, -1 when there are none.
int Number(std::string_view text, size_t& at) {
  int value = -1;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' &&
         value < 100000) {
    value = (value < 0 ? 0 : value * 10) + (text[at] - '0');
    ++at;
  }
  return value;
}

}  // namespace

std::string MessageInfo::Destination() const {
  return Fido{zone, net, node, 0}.Text();
}

std::optional<MessageInfo> ReadMessage(std::string_view bytes) {
  if (bytes.size() < StoredMessage::kHeaderLength) return std::nullopt;
  MessageInfo info;
  info.zone = Word(bytes, StoredMessage::kDestinationZone);
  info.net = Word(bytes, StoredMessage::kDestinationNet);
  info.node = Word(bytes, StoredMessage::kDestinationNode);
  info.sent =
      (Word(bytes, StoredMessage::kAttribute) & StoredMessage::kSent) != 0;
  std::string subject(StoredMessage::kSubject.In(bytes));
  // The field ends at its NUL; blanks after the path are padding (crashmail
  // splits the subject at blanks).
  subject = core::TrimRight(subject.substr(0, subject.find('\0')));
  const size_t slash = subject.find_last_of("/\\");
  info.packet =
      slash == std::string::npos ? subject : subject.substr(slash + 1);
  const std::string_view text = bytes.substr(StoredMessage::kHeaderLength);
  const size_t intl = text.find("\x01INTL ");
  if (intl != std::string_view::npos) {
    size_t at = intl + 6;
    const int zone = Number(text, at);
    if (zone >= 0 && at < text.size() && text[at] == ':') {
      const int net = Number(text, ++at);
      if (net >= 0 && at < text.size() && text[at] == '/') {
        const int node = Number(text, ++at);
        if (node >= 0) {
          info.zone = zone;
          info.net = net;
          info.node = node;
        }
      }
    }
  }
  return info;
}

std::optional<MessageInfo> MessageAt(Context& context,
                                     const std::string& path) {
  const std::optional<std::string> bytes = ReadIfPresent(context, path);
  return bytes ? ReadMessage(*bytes) : std::nullopt;
}

std::vector<std::string> MessageFiles(Context& context,
                                      const std::string& folder) {
  if (!context.folders.Status(folder)) return {};
  const exchange::MailProgram& mail = exchange::MailProgramOfHost();
  std::vector<std::pair<int64_t, std::string>> found;
  for (const platform::Entry& entry : context.folders.ListAll(folder)) {
    if (entry.status.kind != platform::EntryKind::kRegular) continue;
    const int64_t number = mail.MessageNumber(entry.name);
    if (number >= 0) found.emplace_back(number, entry.name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [number, name] : found) names.push_back(std::move(name));
  return names;
}

int NextMessageNumber(Context& context, const std::string& folder) {
  const exchange::MailProgram& mail = exchange::MailProgramOfHost();
  int64_t highest = 1;
  for (const std::string& name : MessageFiles(context, folder))
    highest = std::max(highest, mail.MessageNumber(name));
  return static_cast<int>(std::min<int64_t>(highest + 1, INT32_MAX));
}

}  // namespace kit
