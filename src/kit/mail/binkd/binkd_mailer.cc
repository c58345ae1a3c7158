#include "kit/mail/binkd/binkd_mailer.h"

#include "kit/mail/binkd/binkd_run.h"

namespace kit {

std::optional<BinkdLog> BinkdMailer::Call(
    Bbs& bbs, Report& report,
    const std::vector<std::string>& fetch_from) const {
  return PollBinkd(bbs, report, fetch_from);
}

BinkdLog BinkdMailer::Recent(Bbs& bbs, bool redacted) const {
  const std::string text = RecentBinkdLog(bbs);
  return ReadBinkdLog(redacted ? bbs.Redact(text) : text);
}

}  // namespace kit
