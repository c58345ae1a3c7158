#include "kit/mail/binkd/binkd_log.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace kit {

namespace {

struct Line {
  std::string_view stamp;
  std::string_view pid;
  std::string_view text;
};

// "M DD Mon HH:MM:SS [PID] TEXT"; nullopt for a line of another shape.
std::optional<Line> SplitLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t open = line.find(" [");
  if (line.size() < 3 || open == std::string_view::npos || open < 2)
    return std::nullopt;
  const size_t close = line.find("] ", open);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view pid = line.substr(open + 2, close - open - 2);
  if (pid.empty() || pid.find_first_not_of("0123456789") != pid.npos)
    return std::nullopt;
  return Line{line.substr(2, open - 2), pid, line.substr(close + 2)};
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool Has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The first word of `text`, up to a blank, comma or closing bracket.
std::string_view Word(std::string_view text) {
  return text.substr(0, text.find_first_of(" ,)"));
}

// A session under way: its peer and, once something went wrong, how;
// whether its password protects it, every address the other side named,
// and the names its files were saved under.
struct Open {
  bool outgoing = false;
  std::string address;
  std::optional<SessionEnd> failure;
  std::string reason;
  bool protected_by_password = false;
  std::set<std::string> addresses;
  std::map<std::string, std::string> saved;
};

}  // namespace

std::string PlainAddress(std::string_view text) {
  text = text.substr(0, text.find('@'));
  if (text.size() > 2 && text.substr(text.size() - 2) == ".0")
    text.remove_suffix(2);
  return std::string(text);
}

const Session* BinkdLog::LastWith(std::string_view address) const {
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
    if (it->address == address) return &*it;
  }
  return nullptr;
}

BinkdLog ReadBinkdLog(std::string_view text) {
  BinkdLog log;
  std::map<std::string, Open, std::less<>> open;
  auto fail = [&](Open& session, SessionEnd end, std::string_view reason) {
    // The first failure is the cause; what follows is its consequence.
    if (session.failure) return;
    session.failure = end;
    session.reason = std::string(reason);
  };
  auto finish = [&](const std::string& pid, const Line& line, bool ok) {
    auto it = open.find(pid);
    if (it == open.end()) return;
    Open& session = it->second;
    if (!session.address.empty()) {
      SessionEnd end = ok ? SessionEnd::kDelivered : SessionEnd::kFailed;
      if (session.failure) end = *session.failure;
      log.sessions.push_back({session.address, end, session.reason,
                              std::string(line.stamp), session.outgoing});
    }
    open.erase(it);
  };
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == text.npos ? std::string_view() : text.substr(end + 1);
    const std::optional<Line> line = SplitLine(raw);
    if (!line) continue;
    const std::string pid(line->pid);
    const std::string_view said = line->text;
    if (StartsWith(said, "call to ")) {
      open[pid] = Open{};
      open[pid].outgoing = true;
      open[pid].address = PlainAddress(Word(said.substr(8)));
    } else if (StartsWith(said, "incoming session with ")) {
      // A new session, whatever an earlier one of the same process left.
      open[pid] = Open{};
    } else if (StartsWith(said, "addr: ")) {
      Open& session = open[pid];
      const std::string address = PlainAddress(Word(said.substr(6)));
      if (session.address.empty()) session.address = address;
      session.addresses.insert(address);
    } else if (StartsWith(said, "pwd protected session")) {
      if (auto it = open.find(pid); it != open.end())
        it->second.protected_by_password = true;
    } else if (const size_t arrow = said.find(" -> /");
               arrow != said.npos && arrow > 0 &&
               said.substr(0, arrow).find(' ') == said.npos) {
      // "TM860629.001 -> /b/inbound/TM860629.001.1": where a file went.
      if (auto it = open.find(pid); it != open.end()) {
        const std::string_view path = said.substr(arrow + 4);
        it->second.saved[std::string(said.substr(0, arrow))] =
            std::string(path.substr(path.rfind('/') + 1));
      }
    } else if (StartsWith(said, "connection to ")) {
      // "connection to 1:234/5@fidonet failed: Connection refused": the
      // call ends here, without a "done" line.
      const size_t failed = said.find(" failed: ");
      if (failed == said.npos) continue;
      log.sessions.push_back({PlainAddress(Word(said.substr(14))),
                              SessionEnd::kUnreachable,
                              std::string(said.substr(failed + 9)),
                              std::string(line->stamp), true});
      open.erase(pid);
    } else if (StartsWith(said, "done (")) {
      finish(pid, *line, Has(said, ", OK,"));
    } else if (StartsWith(said, "rcvd: ")) {
      // "rcvd: NAME (888, 888.00 CPS, 1:234/6@fidonet)"
      const std::string_view rest = said.substr(6);
      const size_t paren = rest.rfind(" (");
      const size_t last = rest.rfind(", ");
      if (paren == rest.npos || last == rest.npos || last < paren) continue;
      ReceivedFile file;
      file.name = std::string(rest.substr(0, paren));
      file.from = PlainAddress(Word(rest.substr(last + 2)));
      file.saved = file.name;
      if (auto it = open.find(pid); it != open.end()) {
        const Open& session = it->second;
        if (auto saved = session.saved.find(file.name);
            saved != session.saved.end())
          file.saved = saved->second;
        file.authenticated = session.protected_by_password &&
                             session.addresses.size() == 1 &&
                             *session.addresses.begin() == file.from;
      }
      log.received.push_back(std::move(file));
    } else if (StartsWith(said, "skipping ")) {
      // "skipping notes.txt (destructive, 6 byte(s), mask *)"
      const std::string_view rest = said.substr(9);
      const size_t paren = rest.rfind(" (");
      if (paren == rest.npos) continue;
      SkippedFile file;
      file.name = std::string(rest.substr(0, paren));
      const std::string_view how = rest.substr(paren + 2);
      file.destructive = StartsWith(how, "destructive");
      const size_t comma = how.find(", ");
      if (comma != how.npos) {
        for (size_t at = comma + 2;
             at < how.size() && how[at] >= '0' && how[at] <= '9'; ++at)
          file.size = std::min<uint64_t>(file.size * 10 + (how[at] - '0'),
                                         UINT64_MAX / 100);
      }
      if (auto it = open.find(pid); it != open.end())
        file.from = it->second.address;
      file.stamp = std::string(line->stamp);
      log.skipped.push_back(std::move(file));
    } else if (StartsWith(said, "sent: ")) {
      // "sent: /b/fido/attach/TM863541.001 (888, 888.00 CPS, 1:234/5@...)"
      std::string_view path = said.substr(6);
      path = path.substr(0, path.rfind(" ("));
      log.sent.emplace_back(path.substr(path.rfind('/') + 1));
    } else if (Has(said, "start_file_transfer") && Has(said, "No such file")) {
      auto it = open.find(pid);
      if (it != open.end() && it->second.outgoing)
        log.missing_files.emplace_back(said);
    } else if (auto it = open.find(pid); it != open.end()) {
      Open& session = it->second;
      if (Has(said, "Bad password") || Has(said, "incorrect password") ||
          Has(said, "Security violation")) {
        fail(session, SessionEnd::kPasswordRefused, {});
      } else if (StartsWith(said, "got M_BSY") ||
                 Has(said, "busy, drop the session")) {
        fail(session, SessionEnd::kBusy, {});
      } else if (Has(said, "remote set UNSECURE session")) {
        fail(session, SessionEnd::kNotKnown, {});
      } else if (Has(said, "unexpected password digest")) {
        fail(session, SessionEnd::kStranger, {});
      } else if (StartsWith(said, "rerror: ") ||
                 StartsWith(said, "got M_ERR")) {
        // "rerror: WHY" / "got M_ERR: WHY"; the reason may be missing.
        std::string_view why = said.substr(said.find(':') + 1);
        if (!why.empty() && why.front() == ' ') why.remove_prefix(1);
        fail(session, SessionEnd::kFailed, why);
      }
    }
  }
  // A session that died on its way (binkd killed) says no "done"; one that
  // had failed already still tells its cause.
  for (auto& [pid, session] : open) {
    if (session.failure && !session.address.empty())
      log.sessions.push_back({session.address,
                              *session.failure,
                              session.reason,
                              {},
                              session.outgoing});
  }
  return log;
}

BinkdLog BinkdLog::Calls() const {
  BinkdLog calls = *this;
  std::erase_if(calls.sessions, [](const Session& s) { return !s.outgoing; });
  return calls;
}

std::string SessionCause(const Session& session) {
  const std::string reason =
      session.reason.empty() ? "" : " (" + session.reason + ")";
  switch (session.end) {
    case SessionEnd::kDelivered:
      return "delivered";
    case SessionEnd::kPasswordRefused:
      return "the session password was refused: it must be the same in both "
             "BBSes' fido/binkd.cfg";
    case SessionEnd::kUnreachable:
      return "its server could not be reached" + reason;
    case SessionEnd::kBusy:
      return "the link was busy (a busy flag on one side)";
    case SessionEnd::kNotKnown:
      return "it took the session without a password: it does not know this "
             "BBS";
    case SessionEnd::kStranger:
      return "it called with a password this BBS does not know it by";
    case SessionEnd::kFailed:
      return "the session broke off" + reason;
  }
  return "the session failed";
}

}  // namespace kit
