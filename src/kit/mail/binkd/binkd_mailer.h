#ifndef KIT_MAIL_BINKD_BINKD_MAILER_H_
#define KIT_MAIL_BINKD_BINKD_MAILER_H_

// binkd as the kit's mailer: binkd -p on the BBS's settings, its log, and
// binkd -s as the BBS's server, and the node lines and session limits of
// its settings.

#include "kit/mail/binkd/binkd_settings.h"
#include "kit/mail/mailer.h"

namespace kit {

class BinkdMailer final : public Mailer {
 public:
  std::string_view Name() const override { return "binkd"; }
  std::optional<MailSessions> Call(
      Bbs& bbs, Report& report,
      const std::vector<std::string>& fetch_from) const override;
  MailSessions Recent(Bbs& bbs, bool redacted) const override;
  int NameRefusals(Bbs& bbs, const std::string& command) const override;
  const Outbound& SendsFrom() const override;
  long ServerPid(Bbs& bbs) const override;
  std::string_view ServerPidFile() const override;
  Reread ReadSettingsAgain(Bbs& bbs,
                           const platform::FileTime& before) const override;
  int Serve(Bbs& bbs) const override;
  void CheckSettings(Bbs& bbs, Report& report,
                     const std::string& mend) const override;
  std::string_view SettingsFile() const override { return kBinkdFile; }
  std::string_view LogFile() const override;
  std::string_view Template() const override;
  std::string ForServer(std::string_view filled,
                        bool every_interface) const override;
  std::string Upgraded(Context& context, std::string_view settings,
                       std::vector<std::string>& added) const override;
  std::vector<MailPeer> Peers(std::string_view settings) const override;
  std::vector<PeerFault> PeerFaults(std::string_view settings) const override;
  std::string PeerLine(const std::string& address, const std::string& host,
                       const std::string& password) const override;
  std::string WithPeer(std::string_view settings, const std::string& address,
                       const std::string& host,
                       const std::string& password) const override;
  std::string WithoutPeer(std::string_view settings,
                          const std::string& address) const override;
  std::string SizedFor(std::string_view settings, size_t members,
                       std::vector<std::string>& raised) const override;
};

}  // namespace kit

#endif  // KIT_MAIL_BINKD_BINKD_MAILER_H_
