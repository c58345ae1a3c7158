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

namespace {

// The first failure of a session is its cause; what follows is its
// consequence.
void Fail(Open& session, SessionEnd end, std::string_view reason) {
  if (session.failure) return;
  session.failure = end;
  session.reason = std::string(reason);
}

// A line of an open session that may say how it failed.
void JudgeSessionLine(Open& session, std::string_view said) {
  if (Has(said, "Bad password") || Has(said, "incorrect password") ||
      Has(said, "Security violation")) {
    Fail(session, SessionEnd::kPasswordRefused, {});
  } else if (StartsWith(said, "got M_BSY") ||
             Has(said, "busy, drop the session")) {
    Fail(session, SessionEnd::kBusy, {});
  } else if (Has(said, "remote set UNSECURE session")) {
    Fail(session, SessionEnd::kNotKnown, {});
  } else if (Has(said, "unexpected password digest")) {
    Fail(session, SessionEnd::kStranger, {});
  } else if (StartsWith(said, "rerror: ") || StartsWith(said, "got M_ERR")) {
    // "rerror: WHY" / "got M_ERR: WHY"; the reason may be missing.
    std::string_view why = said.substr(said.find(':') + 1);
    if (!why.empty() && why.front() == ' ') why.remove_prefix(1);
    Fail(session, SessionEnd::kFailed, why);
  }
}

// "NAME (888, 888.00 CPS, 1:234/6@fidonet)" after "rcvd: ", with where the
// session saved it and whether its session vouches for the sender.
std::optional<ReceivedFile> ReceivedLine(std::string_view rest,
                                         const Open* session) {
  const size_t paren = rest.rfind(" (");
  const size_t last = rest.rfind(", ");
  if (paren == rest.npos || last == rest.npos || last < paren)
    return std::nullopt;
  ReceivedFile file;
  file.name = std::string(rest.substr(0, paren));
  file.from = PlainAddress(Word(rest.substr(last + 2)));
  file.saved = file.name;
  if (session != nullptr) {
    if (auto saved = session->saved.find(file.name);
        saved != session->saved.end())
      file.saved = saved->second;
    file.authenticated = session->protected_by_password &&
                         session->addresses.size() == 1 &&
                         *session->addresses.begin() == file.from;
  }
  return file;
}

// What follows "skipping ": the file's name, and how and how big.
std::optional<SkippedFile> SkippedLine(std::string_view rest) {
  // "skipping notes.txt (destructive, 6 byte(s), mask *)"
  const size_t paren = rest.rfind(" (");
  if (paren == rest.npos) return std::nullopt;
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
  return file;
}

}  // namespace

namespace {

// Reads binkd's log line by line: the sessions open in each process, and
// what they did.
class LogReader {
 public:
  void Take(const Line& line) {
    const std::string pid(line.pid);
    if (TakeSessionLine(pid, line) || TakeFileLine(pid, line)) return;
    if (auto it = open_.find(pid); it != open_.end())
      JudgeSessionLine(it->second, line.text);
  }

  // A session that died on its way (binkd killed) says no "done"; one that
  // had failed already still tells its cause.
  MailSessions Done() {
    for (auto& [pid, session] : open_) {
      if (session.failure && !session.address.empty())
        log_.sessions.push_back({session.address,
                                 *session.failure,
                                 session.reason,
                                 {},
                                 session.outgoing});
    }
    return std::move(log_);
  }

 private:
  // A line that opens, names, protects or ends a session.
  bool TakeSessionLine(const std::string& pid, const Line& line) {
    const std::string_view said = line.text;
    if (StartsWith(said, "call to ")) {
      open_[pid] = Open{};
      open_[pid].outgoing = true;
      open_[pid].address = PlainAddress(Word(said.substr(8)));
    } else if (StartsWith(said, "incoming session with ")) {
      // A new session, whatever an earlier one of the same process left.
      open_[pid] = Open{};
    } else if (StartsWith(said, "addr: ")) {
      Open& session = open_[pid];
      const std::string address = PlainAddress(Word(said.substr(6)));
      if (session.address.empty()) session.address = address;
      session.addresses.insert(address);
    } else if (StartsWith(said, "pwd protected session")) {
      if (auto it = open_.find(pid); it != open_.end())
        it->second.protected_by_password = true;
    } else if (const size_t arrow = said.find(" -> /");
               arrow != said.npos && arrow > 0 &&
               said.substr(0, arrow).find(' ') == said.npos) {
      // "TM860629.001 -> /b/inbound/TM860629.001.1": where a file went.
      if (auto it = open_.find(pid); it != open_.end()) {
        const std::string_view path = said.substr(arrow + 4);
        it->second.saved[std::string(said.substr(0, arrow))] =
            std::string(path.substr(path.rfind('/') + 1));
      }
    } else if (StartsWith(said, "connection to ")) {
      // "connection to 1:234/5@fidonet failed: Connection refused": the
      // call ends here, without a "done" line.
      const size_t failed = said.find(" failed: ");
      if (failed == said.npos) return true;
      log_.sessions.push_back({PlainAddress(Word(said.substr(14))),
                               SessionEnd::kUnreachable,
                               std::string(said.substr(failed + 9)),
                               std::string(line.stamp), true});
      open_.erase(pid);
    } else if (StartsWith(said, "done (")) {
      Finish(pid, line, Has(said, ", OK,"));
    } else {
      return false;
    }
    return true;
  }

  // A line about a file received, refused, sent or missing.
  bool TakeFileLine(const std::string& pid, const Line& line) {
    const std::string_view said = line.text;
    if (StartsWith(said, "rcvd: ")) {
      const auto it = open_.find(pid);
      if (std::optional<ReceivedFile> file = ReceivedLine(
              said.substr(6), it == open_.end() ? nullptr : &it->second))
        log_.received.push_back(std::move(*file));
    } else if (StartsWith(said, "skipping ")) {
      std::optional<SkippedFile> file = SkippedLine(said.substr(9));
      if (!file) return true;
      if (auto it = open_.find(pid); it != open_.end())
        file->from = it->second.address;
      file->stamp = std::string(line.stamp);
      log_.skipped.push_back(std::move(*file));
    } else if (StartsWith(said, "sent: ")) {
      // "sent: /b/fido/attach/TM863541.001 (888, 888.00 CPS, 1:234/5@...)"
      std::string_view path = said.substr(6);
      path = path.substr(0, path.rfind(" ("));
      log_.sent.emplace_back(path.substr(path.rfind('/') + 1));
    } else if (Has(said, "start_file_transfer") && Has(said, "No such file")) {
      auto it = open_.find(pid);
      if (it != open_.end() && it->second.outgoing)
        log_.missing_files.emplace_back(said);
    } else {
      return false;
    }
    return true;
  }

  void Finish(const std::string& pid, const Line& line, bool ok) {
    auto it = open_.find(pid);
    if (it == open_.end()) return;
    Open& session = it->second;
    if (!session.address.empty()) {
      SessionEnd end = ok ? SessionEnd::kDelivered : SessionEnd::kFailed;
      if (session.failure) end = *session.failure;
      log_.sessions.push_back({session.address, end, session.reason,
                               std::string(line.stamp), session.outgoing});
    }
    open_.erase(it);
  }

  MailSessions log_;
  std::map<std::string, Open, std::less<>> open_;
};

}  // namespace

MailSessions ReadBinkdLog(std::string_view text) {
  LogReader reader;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == text.npos ? std::string_view() : text.substr(end + 1);
    if (const std::optional<Line> line = SplitLine(raw)) reader.Take(*line);
  }
  return reader.Done();
}

}  // namespace kit
