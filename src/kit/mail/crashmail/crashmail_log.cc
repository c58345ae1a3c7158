#include "kit/mail/crashmail/crashmail_log.h"

#include "core/text.h"

namespace kit {

namespace {

bool Has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    text = end == text.npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// "1:234/6" from crashmail's "1:234/6.0".
std::string NodeAddress(std::string_view text) {
  text = text.substr(0, text.find_first_of(" ,"));
  if (text.size() > 2 && text.substr(text.size() - 2) == ".0")
    text.remove_suffix(2);
  return std::string(text);
}

constexpr std::string_view kFormatMark = "CST3";

}  // namespace

std::string WithoutCrashmailStamp(std::string_view line) {
  // "= 25-Dec-26 11:54:09 TEXT": a mark, a blank, the date and the time.
  if (line.size() > 21 && line[1] == ' ' && line[4] == '-' && line[8] == '-' &&
      line[11] == ' ' && line[14] == ':' && line[17] == ':' && line[20] == ' ')
    return std::string(line.substr(21));
  const size_t start = line.find_first_not_of(' ');
  return start == line.npos ? std::string() : std::string(line.substr(start));
}

CrashmailRun ReadCrashmailRun(std::string_view log_part,
                              std::string_view output) {
  CrashmailRun run;
  std::vector<std::string_view> lines = Lines(log_part);
  for (std::string_view line : Lines(output)) lines.push_back(line);
  for (std::string_view raw : lines) {
    const std::string text = WithoutCrashmailStamp(raw);
    if (Has(text, "node is busy")) {
      // "Cannot add to 00ea0006, node is busy..." or
      // "Cannot add "x_Crash_1_234_5_0.newpkt" to outbound, node is busy..."
      run.busy.push_back(text);
    } else if (text.rfind("No routing configured for ", 0) == 0) {
      run.lost.push_back(NodeAddress(std::string_view(text).substr(26)));
    } else if (text.rfind("Routing file ", 0) == 0) {
      const size_t to = text.find(" to ");
      if (to != text.npos)
        run.routed.push_back(
            {text.substr(13, to - 13),
             NodeAddress(std::string_view(text).substr(to + 4))});
    } else if (Has(text, "Unknown format of stats file")) {
      run.stats_refused = true;
    } else if (Has(text, "is already in use, waiting")) {
      run.waited_for_lock = true;
    } else if (Has(text, "Failed to") || Has(text, "Unable to") ||
               Has(text, "Can't open") || Has(text, "Cannot open") ||
               Has(text, "Error")) {
      run.errors.push_back(text);
    }
  }
  return run;
}

bool CrashmailTakesStats(std::string_view head) {
  return head.substr(0, kFormatMark.size()) == kFormatMark;
}

std::string CrashmailSettingsOf(const HostProcess& process) {
  if (process.argv.empty()) return "";
  const std::string& program = process.argv[0];
  const size_t slash = program.rfind('/');
  if (std::string_view(program).substr(slash == program.npos ? 0 : slash + 1) !=
      "crashmail")
    return "";
  for (size_t i = 1; i + 1 < process.argv.size(); ++i) {
    if (core::Upper(process.argv[i]) == "SETTINGS") return process.argv[i + 1];
  }
  return "crashmail.prefs";
}

std::vector<long> CrashmailLockOwners(
    const std::vector<HostProcess>& running,
    const std::function<bool(const HostProcess&, const std::string&)>&
        is_ours) {
  std::vector<long> owners;
  for (const HostProcess& process : running) {
    const std::string settings = CrashmailSettingsOf(process);
    if (!settings.empty() && is_ours(process, settings))
      owners.push_back(process.pid);
  }
  return owners;
}

}  // namespace kit
