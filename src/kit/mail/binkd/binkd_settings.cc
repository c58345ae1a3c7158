#include "kit/mail/binkd/binkd_settings.h"

#include <algorithm>

#include "core/text.h"
#include "kit/mail/mail_settings.h"

namespace kit {

namespace {

// The co-ordinator's sessions at once (see LimitsFor): never fewer than
// binkd.cfg's own 64; one call at once for every 4 members up to 256 (a
// 1,000-member cycle over 100 ms links: 6 s at 250 calls, 9.6 to 9.9 s
// at 125).
constexpr int kLeastSessions = 64;
constexpr int kMembersPerCall = 4;
constexpr int kMostCalls = 256;

}  // namespace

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
    if (words.size() < 2 || core::Upper(words[0]) != "NODE") continue;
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

std::vector<std::string> MissingReceiveLimits(std::string_view cfg,
                                              std::string_view template_text) {
  const std::vector<std::string> have = SplitLines(cfg);
  std::vector<std::string> missing;
  for (const std::string& line : SplitLines(template_text)) {
    if ((line.rfind("skip ", 0) == 0 || line.rfind("minfree", 0) == 0) &&
        std::find(have.begin(), have.end(), line) == have.end())
      missing.push_back(line);
  }
  return missing;
}

std::string WithReceiveLimits(std::string_view cfg,
                              const std::vector<std::string>& lines) {
  std::vector<std::string> all = SplitLines(cfg);
  auto at = std::find_if(all.begin(), all.end(), [](const std::string& line) {
    return line.rfind("node ", 0) == 0;
  });
  all.insert(at, lines.begin(), lines.end());
  return JoinLines(all);
}

std::string WithoutBindAddress(std::string_view cfg) {
  std::vector<std::string> lines;
  for (const std::string& line : SplitLines(cfg)) {
    if (line.rfind("bindaddr ", 0) != 0) lines.push_back(line);
  }
  return JoinLines(lines);
}

}  // namespace kit
