#ifndef KIT_MAIL_MESSAGES_H_
#define KIT_MAIL_MESSAGES_H_

// The stored netmail messages the kit looks at (the module's in netmail/,
// those the kit holds back in fido/held, crashmail's in fido/bad): where
// each goes and which packet it carries. The header is read through
// exchange::StoredMessage; a cross-zone message names its destination in
// its INTL line, which wins over the header's zone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbs/context.h"

namespace kit {

struct MessageInfo {
  int zone = 0;
  int net = 0;
  int node = 0;
  std::string packet;  // the attached file's name, without its folder
  // crashmail exported it and kept it, marked Sent (a message without
  // kill/sent); it never exports it again.
  bool sent = false;
  std::string Destination() const;  // "Z:N/F"
};

// nullopt for a file shorter than a header.
std::optional<MessageInfo> ReadMessage(std::string_view bytes);

// The message stored at `path`, nullopt when there is none or it is
// shorter than a header.
std::optional<MessageInfo> MessageAt(Context& context, const std::string& path);

// The messages of a folder ("N.msg" in any letter case, regular files),
// by number; a missing folder has none.
std::vector<std::string> MessageFiles(Context& context,
                                      const std::string& folder);

// The number a new message of `folder` gets: one above every message there
// (at least 2).
int NextMessageNumber(Context& context, const std::string& folder);

}  // namespace kit

#endif  // KIT_MAIL_MESSAGES_H_
