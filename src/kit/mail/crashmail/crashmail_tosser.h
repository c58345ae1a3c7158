#ifndef KIT_MAIL_CRASHMAIL_CRASHMAIL_TOSSER_H_
#define KIT_MAIL_CRASHMAIL_CRASHMAIL_TOSSER_H_

// crashmail as the kit's tosser: TOSS and SCAN on the BBS's settings.

#include "kit/mail/tosser.h"

namespace kit {

class CrashmailTosser final : public Tosser {
 public:
  std::string_view Name() const override { return "crashmail"; }
  bool Toss(Bbs& bbs, Report& report) const override;
  std::optional<Exported> Scan(Bbs& bbs, Report& report) const override;
  std::vector<KeptAside> KeptAsideCopies(Bbs& bbs) const override;
  std::vector<std::string> UnqueuedCopies(Bbs& bbs,
                                          const Queue& queue) const override;
  std::vector<long> Running(Bbs& bbs) const override;
  bool CheckLeftovers(Bbs& bbs, Report& report) const override;
  void CheckSettings(Bbs& bbs, Report& report, const std::string& mend,
                     bool refuses_start) const override;
};

}  // namespace kit

#endif  // KIT_MAIL_CRASHMAIL_CRASHMAIL_TOSSER_H_
