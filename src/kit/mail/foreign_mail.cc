#include "kit/mail/foreign_mail.h"

#include "core/fields.h"
#include "core/text.h"
#include "exchange/mail_program.h"
#include "exchange/packet_name.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/bbs/report.h"
#include "kit/mail/delivery.h"
#include "kit/mail/messages.h"

namespace kit {

namespace {

using exchange::StoredMessage;

// A header's text field: up to its NUL.
std::string Text(std::string_view bytes, core::Field field) {
  const std::string_view text = field.In(bytes);
  return std::string(text.substr(0, text.find('\0')));
}

int Word(std::string_view bytes, core::Field field) {
  return static_cast<uint16_t>(core::GetInt16(bytes, field.offset));
}

std::string Address(std::string_view bytes, core::Field zone, core::Field net,
                    core::Field node) {
  return std::to_string(Word(bytes, zone)) + ":" +
         std::to_string(Word(bytes, net)) + "/" +
         std::to_string(Word(bytes, node));
}

// "a netmail from 1:234/6 (Sysop A) to 1:234/7 (Sysop B), "Hello"".
std::string Described(std::string_view bytes) {
  const std::optional<MessageInfo> message = ReadMessage(bytes);
  const std::string from =
      Address(bytes, StoredMessage::kOriginZone, StoredMessage::kOriginNet,
              StoredMessage::kOriginNode);
  return "a netmail from " + from + " (" +
         Shown(Text(bytes, StoredMessage::kFromName)) + ") to " +
         (message ? message->Destination() : std::string("?")) + " (" +
         Shown(Text(bytes, StoredMessage::kToName)) + "), subject \"" +
         Shown(core::TrimRight(Text(bytes, StoredMessage::kSubject))) + "\"";
}

}  // namespace

bool IsLeagueMessage(std::string_view bytes, const std::string& own,
                     bool bad_area) {
  if (bytes.size() < StoredMessage::kHeaderLength) return false;
  const int attribute = Word(bytes, StoredMessage::kAttribute);
  if (Text(bytes, StoredMessage::kFromName) != "TLM-IBBS" ||
      (attribute & StoredMessage::kFileAttached) == 0 ||
      (!bad_area && (attribute & StoredMessage::kLocal) == 0) ||
      bytes.substr(StoredMessage::kHeaderLength).find("\x01IBBS: ") ==
          std::string_view::npos)
    return false;
  const std::optional<MessageInfo> message = ReadMessage(bytes);
  return message && exchange::ListsPacket(message->packet) &&
         message->Destination() != own;
}

int SetAsideForeignMail(Bbs& bbs, const std::string& command) {
  Context& context = bbs.context();
  const std::string own = bbs.Address();
  const std::string foreign = bbs.Path(kForeignFolder);
  int moved = 0;
  for (const char* folder : {"netmail", kHeldFolder, "fido/bad"}) {
    const std::string path = bbs.Path(folder);
    const bool bad_area = std::string_view(folder) == "fido/bad";
    for (const std::string& name : MessageFiles(context, path)) {
      const std::string from = platform::JoinPath(path, name);
      const std::optional<std::string> bytes = ReadIfPresent(context, from);
      if (!bytes || IsLeagueMessage(*bytes, own, bad_area)) continue;
      context.folders.MakeDirectories(foreign);
      const std::string target =
          std::to_string(NextMessageNumber(context, foreign)) + ".msg";
      context.folders.RenameOver(from, platform::JoinPath(foreign, target));
      ++moved;
      Note(bbs, command,
           std::string(folder) + "/" + Shown(name) + ", " + Described(*bytes) +
               ", is not the league's: set aside as " + kForeignFolder + "/" +
               target +
               " (read it with a netmail reader, answer it if you like, "
               "then remove it)");
    }
  }
  return moved;
}

}  // namespace kit
