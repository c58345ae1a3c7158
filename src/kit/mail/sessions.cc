#include "kit/mail/sessions.h"

#include <algorithm>

namespace kit {

const Session* MailSessions::LastWith(std::string_view address) const {
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
    if (it->address == address) return &*it;
  }
  return nullptr;
}

MailSessions MailSessions::Calls() const {
  MailSessions calls = *this;
  std::erase_if(calls.sessions, [](const Session& s) { return !s.outgoing; });
  return calls;
}

std::string SessionCause(const Session& session, std::string_view settings) {
  const std::string reason =
      session.reason.empty() ? "" : " (" + session.reason + ")";
  switch (session.end) {
    case SessionEnd::kDelivered:
      return "delivered";
    case SessionEnd::kPasswordRefused:
      return "the session password was refused: it must be the same in both "
             "BBSes' " +
             std::string(settings);
    case SessionEnd::kUnreachable:
      return "its server could not be reached" + reason;
    case SessionEnd::kBusy:
      return "the link was busy (a busy flag on one side)";
    case SessionEnd::kNotKnown:
      return "it took the session without a password: it does not know this "
             "BBS";
    case SessionEnd::kStranger:
      return "it called with a password this BBS does not know it by";
    case SessionEnd::kFailed:
      return "the session broke off" + reason;
  }
  return "the session failed";
}

}  // namespace kit
