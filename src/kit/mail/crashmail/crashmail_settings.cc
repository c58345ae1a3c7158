#include "kit/mail/crashmail/crashmail_settings.h"

#include <algorithm>

#include "core/text.h"

namespace kit {

std::vector<RouteLine> ReadRoutes(std::string_view prefs) {
  std::vector<RouteLine> routes;
  const std::vector<std::string> lines = SplitLines(prefs);
  for (size_t index = 0; index < lines.size(); ++index) {
    if (!StartsWithWord(lines[index], "ROUTE")) continue;
    const std::vector<std::string> words = SettingWords(lines[index]);
    if (words.size() >= 2) routes.push_back({words[1], index});
  }
  return routes;
}

bool PatternMatches(std::string_view pattern_text, const Fido& address) {
  std::string pattern(Stripped(pattern_text));
  const std::vector<std::string> words = SettingWords(pattern);
  if (words.size() == 2) {
    const std::string keyword = core::Upper(words[0]);
    if (keyword == "ZONE")
      pattern = words[1] + ":*/*.*";
    else if (keyword == "NET")
      pattern = words[1] + "/*.*";
    else if (keyword == "NODE")
      pattern = words[1] + ".*";
  }
  // Z:N/F[.P]
  const size_t colon = pattern.find(':');
  const size_t slash =
      pattern.find('/', colon == std::string::npos ? 0 : colon);
  if (colon == std::string::npos || slash == std::string::npos) return false;
  const size_t dot = pattern.find('.', slash);
  const std::string parts[4] = {
      pattern.substr(0, colon), pattern.substr(colon + 1, slash - colon - 1),
      pattern.substr(slash + 1, dot == std::string::npos ? std::string::npos
                                                         : dot - slash - 1),
      dot == std::string::npos ? "0" : pattern.substr(dot + 1)};
  const int want[4] = {address.zone, address.net, address.node, address.point};
  for (int i = 0; i < 4; ++i) {
    if (parts[i] == "*") continue;
    const auto value = ShortNumber(parts[i]);
    if (!value || *value != want[i]) return false;
  }
  return true;
}

bool Routed(const std::vector<RouteLine>& routes, const Fido& address) {
  return std::any_of(routes.begin(), routes.end(), [&](const RouteLine& r) {
    return PatternMatches(r.pattern, address);
  });
}

std::string RouteLineFor(const std::string& address, const std::string& own) {
  return "ROUTE \"" + address + "\" \"" + address + "\" " + own;
}

std::string WithRoute(std::string_view prefs, const std::string& address,
                      const std::string& own) {
  const auto parsed = ParseFido(address);
  if (parsed && Routed(ReadRoutes(prefs), *parsed)) return std::string(prefs);
  std::vector<std::string> lines = SplitLines(prefs);
  auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return StartsWithWord(l, "NETMAIL");
  });
  lines.insert(at, RouteLineFor(address, own));
  return JoinLines(lines);
}

std::string WithoutRoute(std::string_view prefs, const std::string& address) {
  std::vector<std::string> lines = SplitLines(prefs);
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (StartsWithWord(line, "ROUTE")) {
      const std::vector<std::string> words = SettingWords(line);
      if (words.size() >= 2 && words[1] == address) continue;
    }
    kept.push_back(line);
  }
  return JoinLines(kept);
}

}  // namespace kit
