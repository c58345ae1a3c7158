#ifndef KIT_MAIL_CRASHMAIL_CRASHMAIL_SETTINGS_H_
#define KIT_MAIL_CRASHMAIL_CRASHMAIL_SETTINGS_H_

// crashmail's ROUTE lines in fido/crashmail.prefs, the lines the kit keeps
// there. Each is read as a whole line and written as a whole line; every
// other line of the file stays as it is. The texts returned are the whole
// new file, for WriteWhole.

#include <string>
#include <string_view>
#include <vector>

#include "kit/mail/mail_settings.h"

namespace kit {

// crashmail's settings in a BBS's folder.
inline constexpr char kPrefsFile[] = "fido/crashmail.prefs";
// The template of crashmail's settings, among the kit's templates.
inline constexpr char kPrefsTemplate[] = "crashmail.prefs.in";

struct RouteLine {
  std::string pattern;  // the first word after ROUTE
  size_t line = 0;      // its index among the file's lines
};
std::vector<RouteLine> ReadRoutes(std::string_view prefs);

// Whether a crashmail node pattern covers an address: Z:N/F[.P] with "*"
// for any part, "ZONE z", "NET z:n", "NODE z:n/f".
bool PatternMatches(std::string_view pattern, const Fido& address);
// Whether any ROUTE line covers the address.
bool Routed(const std::vector<RouteLine>& routes, const Fido& address);

// The ROUTE line that sends mail for `address` straight to it.
std::string RouteLineFor(const std::string& address, const std::string& own);
// The prefs with that line added before the NETMAIL line (at the end when
// there is none), unless a ROUTE line covers the address already.
std::string WithRoute(std::string_view prefs, const std::string& address,
                      const std::string& own);
// The prefs without the ROUTE lines whose pattern is exactly `address`.
std::string WithoutRoute(std::string_view prefs, const std::string& address);

}  // namespace kit

#endif  // KIT_MAIL_CRASHMAIL_CRASHMAIL_SETTINGS_H_
