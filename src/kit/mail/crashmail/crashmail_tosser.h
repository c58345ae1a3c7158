#ifndef KIT_MAIL_CRASHMAIL_CRASHMAIL_TOSSER_H_
#define KIT_MAIL_CRASHMAIL_CRASHMAIL_TOSSER_H_

// crashmail as the kit's tosser: TOSS and SCAN on the BBS's settings, and
// the ROUTE lines of those settings.

#include <cstddef>

#include "kit/mail/crashmail/crashmail_settings.h"
#include "kit/mail/tosser.h"

namespace kit {

// crashmail names each netmail packet it writes by the second and a
// counter of 256 names, and keeps every packet of a run open until the
// run ends: past 256 destinations in one run it waits for the next second
// before each further packet (a 1,000-member co-ordinator's SCAN spent
// 2 to 3 s in such waits). A run of at most this many messages never
// waits.
inline constexpr size_t kScanBatch = 200;

class CrashmailTosser final : public Tosser {
 public:
  explicit CrashmailTosser(size_t scan_batch = kScanBatch)
      : scan_batch_(scan_batch) {}
  std::string_view Name() const override { return "crashmail"; }
  std::optional<std::vector<std::string>> Toss(Bbs& bbs,
                                               Report& report) const override;
  std::optional<Exported> Scan(Bbs& bbs, Report& report) const override;
  std::vector<KeptAside> KeptAsideCopies(Bbs& bbs) const override;
  std::vector<std::string> UnqueuedCopies(Bbs& bbs,
                                          const Queue& queue) const override;
  std::vector<long> Running(Bbs& bbs) const override;
  bool CheckLeftovers(Bbs& bbs, Report& report) const override;
  void CheckSettings(Bbs& bbs, Report& report, const std::string& mend,
                     bool refuses_start) const override;
  std::string_view CopiesFolder() const override;
  std::string_view SettingsFile() const override { return kPrefsFile; }
  std::string_view LogFile() const override;
  std::string_view Template() const override;
  std::function<bool(const Fido&)> RoutedBy(
      std::string_view settings) const override;
  bool HasRouteOf(std::string_view settings,
                  const std::string& address) const override;
  std::string RouteFor(const std::string& address,
                       const std::string& own) const override;
  std::string_view RoutePlace() const override {
    return "before the NETMAIL line";
  }
  std::string WithRoute(std::string_view settings, const std::string& address,
                        const std::string& own) const override;
  std::string WithoutRoute(std::string_view settings,
                           const std::string& address) const override;

 private:
  size_t scan_batch_;
};

}  // namespace kit

#endif  // KIT_MAIL_CRASHMAIL_CRASHMAIL_TOSSER_H_
