#include "kit/mail/mailer.h"

namespace kit {

std::optional<MailPeer> Mailer::FindPeer(std::string_view settings,
                                         const std::string& address) const {
  for (MailPeer& peer : Peers(settings)) {
    if (peer.address == address) return std::move(peer);
  }
  return std::nullopt;
}

}  // namespace kit
