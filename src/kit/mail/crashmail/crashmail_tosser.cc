#include "kit/mail/crashmail/crashmail_tosser.h"

#include "kit/mail/crashmail/crashmail_run.h"

namespace kit {

bool CrashmailTosser::Toss(Bbs& bbs, Report& report) const {
  return RunCrashmail(bbs, report, "TOSS").has_value();
}

std::optional<Exported> CrashmailTosser::Scan(Bbs& bbs, Report& report) const {
  const std::optional<CrashmailRun> said = RunCrashmail(bbs, report, "SCAN");
  if (!said) return std::nullopt;
  return Exported{said->busy, said->lost};
}

std::vector<long> CrashmailTosser::Running(Bbs& bbs) const {
  return RunningCrashmails(bbs);
}

}  // namespace kit
