#include "kit/mail/mail_settings.h"

#include <algorithm>
#include <cctype>

namespace kit {

namespace {

// The co-ordinator's sessions at once (see LimitsFor): never fewer than
// binkd.cfg's own 64; one call at once for every 8 members up to 128.
constexpr int kLeastSessions = 64;
constexpr int kMembersPerCall = 8;
constexpr int kMostCalls = 128;

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string_view Stripped(std::string_view line) {
  const size_t a = line.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  const size_t b = line.find_last_not_of(" \t\r");
  return line.substr(a, b - a + 1);
}

bool StartsWithWord(std::string_view line, std::string_view word) {
  const std::string_view stripped = Stripped(line);
  if (stripped.size() < word.size()) return false;
  if (UpperText(stripped.substr(0, word.size())) != UpperText(word))
    return false;
  return stripped.size() == word.size() || stripped[word.size()] == ' ' ||
         stripped[word.size()] == '\t';
}

// A number of at most 5 digits, or nullopt.
std::optional<int> Number(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(from, end - from));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> SettingWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() &&
           (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    if (i >= line.size()) break;
    std::string word;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' &&
           line[i] != '\r') {
      if (line[i] == '"') {
        ++i;
        while (i < line.size() && line[i] != '"') word += line[i++];
        if (i < line.size()) ++i;
      } else {
        word += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::string Fido::Text() const {
  std::string text = std::to_string(zone) + ":" + std::to_string(net) + "/" +
                     std::to_string(node);
  if (point != 0) text += "." + std::to_string(point);
  return text;
}

std::optional<Fido> ParseFido(std::string_view text) {
  const size_t colon = text.find(':');
  const size_t slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos ||
      slash < colon)
    return std::nullopt;
  const auto zone = Number(text.substr(0, colon));
  const auto net = Number(text.substr(colon + 1, slash - colon - 1));
  const auto node = Number(text.substr(slash + 1));
  if (!zone || !net || !node || *zone < 1 || *zone > 32767 || *net > 32767 ||
      *node > 32767)
    return std::nullopt;
  return Fido{*zone, *net, *node, 0};
}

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
    const std::string keyword = UpperText(words[0]);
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
    const auto value = Number(parts[i]);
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

bool BinkdNodeOption(std::string_view word) {
  for (const char* known :
       {"-nr", "-nd", "-md", "-ip", "-crypt", "-pipe", "-noproxy", "-bw"})
    if (word == known) return true;
  return false;
}

std::vector<NodeLine> ReadNodes(std::string_view binkd_cfg) {
  std::vector<NodeLine> nodes;
  const std::vector<std::string> lines = SplitLines(binkd_cfg);
  for (size_t index = 0; index < lines.size(); ++index) {
    const std::vector<std::string> words = SettingWords(lines[index]);
    if (words.size() < 2 || UpperText(words[0]) != "NODE") continue;
    NodeLine node;
    node.address = words[1].substr(0, words[1].find('@'));
    // binkd's node line: node ADDR [HOST [PASSWORD ...]], where binkd takes
    // every word that starts with "-" (but "-" alone, "none") for an
    // option wherever it stands, -pipe and -bw with the word after it.
    std::vector<std::string> fields;
    for (size_t next = 2; next < words.size(); ++next) {
      const std::string& word = words[next];
      if (word.size() > 1 && word[0] == '-') {
        node.options.push_back(word);
        if ((word == "-pipe" || word == "-bw") && next + 1 < words.size())
          ++next;
        continue;
      }
      fields.push_back(word);
    }
    // A word binkd knows no option by makes it refuse the whole file: the
    // line is then read as the kit writes one (node ADDR HOST PASSWORD),
    // so a host such as "-x.example:24554" is never taken for an option
    // and the password behind it is still known (and redacted) as one.
    if (std::any_of(node.options.begin(), node.options.end(),
                    [](const std::string& o) { return !BinkdNodeOption(o); }))
      fields.assign(words.begin() + 2, words.end());
    if (!fields.empty()) node.host = fields[0];
    if (fields.size() > 1) node.password = fields[1];
    node.line = index;
    nodes.push_back(std::move(node));
  }
  return nodes;
}

std::optional<NodeLine> FindNode(std::string_view binkd_cfg,
                                 const std::string& address) {
  for (const NodeLine& node : ReadNodes(binkd_cfg)) {
    if (node.address == address) return node;
  }
  return std::nullopt;
}

std::string NodeLineFor(const std::string& address, const std::string& host,
                        const std::string& password) {
  return "node " + address + "@fidonet " + host + " " + password;
}

std::string WithNode(std::string_view binkd_cfg, const std::string& address,
                     const std::string& host, const std::string& password) {
  std::vector<std::string> lines = SplitLines(binkd_cfg);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  lines.push_back(NodeLineFor(address, host, password));
  return JoinLines(lines);
}

std::string WithoutNode(std::string_view binkd_cfg,
                        const std::string& address) {
  std::vector<std::string> lines = SplitLines(binkd_cfg);
  std::vector<size_t> drop;
  for (const NodeLine& node : ReadNodes(binkd_cfg)) {
    if (node.address == address) drop.push_back(node.line);
  }
  std::vector<std::string> kept;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (std::find(drop.begin(), drop.end(), i) == drop.end())
      kept.push_back(lines[i]);
  }
  return JoinLines(kept);
}

SessionLimits LimitsFor(size_t members) {
  const int n = static_cast<int>(std::min<size_t>(members, 100000));
  return {std::clamp(n / kMembersPerCall, kLeastSessions, kMostCalls),
          std::max(n, kLeastSessions)};
}

std::string WithLimitsAtLeast(std::string_view binkd_cfg, SessionLimits limits,
                              std::vector<std::string>& raised) {
  std::vector<std::string> lines = SplitLines(binkd_cfg);
  for (std::string& line : lines) {
    const std::vector<std::string> words = SettingWords(line);
    if (words.size() != 2) continue;
    const int want = words[0] == "maxclients"   ? limits.clients
                     : words[0] == "maxservers" ? limits.servers
                                                : 0;
    if (want == 0 ||
        words[1].find_first_not_of("0123456789") != std::string::npos ||
        words[1].size() > 6)
      continue;
    // 0 is binkd's "no limit".
    const int now = std::stoi(words[1]);
    if (now == 0 || now >= want) continue;
    raised.push_back(words[0] + " " + words[1] + " -> " + std::to_string(want));
    line = words[0] + " " + std::to_string(want);
  }
  return JoinLines(lines);
}

}  // namespace kit
