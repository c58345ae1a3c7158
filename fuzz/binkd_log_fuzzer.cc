// binkd's log of any bytes, as another BBS's session can fill it: the
// reader never fails, reads a log with CR LF line ends as the same log
// with LF, and every text of it that reaches the sysop (a session's cause,
// a received or missing file's name, an address) shows no control byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_site.h"
#include "kit/bbs/glyphs.h"
#include "kit/mail/binkd/binkd_log.h"

namespace {

void ExpectPrintable(std::string_view text, const char* what) {
  for (unsigned char c : kit::OneLine(text))
    fuzz::Expect(c >= 32 && c != 127,
                 std::string(what) + " shows a control byte");
}

bool SameLog(const kit::MailSessions& a, const kit::MailSessions& b) {
  if (a.sessions.size() != b.sessions.size() ||
      a.received.size() != b.received.size() || a.sent != b.sent ||
      a.missing_files != b.missing_files)
    return false;
  for (size_t i = 0; i < a.sessions.size(); ++i) {
    const kit::Session& x = a.sessions[i];
    const kit::Session& y = b.sessions[i];
    if (x.address != y.address || x.end != y.end || x.reason != y.reason ||
        x.stamp != y.stamp || x.outgoing != y.outgoing)
      return false;
  }
  for (size_t i = 0; i < a.received.size(); ++i) {
    if (a.received[i].name != b.received[i].name ||
        a.received[i].from != b.received[i].from ||
        a.received[i].saved != b.received[i].saved ||
        a.received[i].authenticated != b.received[i].authenticated)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Input(data, size);
  const kit::MailSessions log = kit::ReadBinkdLog(text);

  // CR LF line ends read as LF: the same log once every LF has a CR.
  std::string crlf;
  for (char c : text) {
    if (c == '\n' && (crlf.empty() || crlf.back() != '\r')) crlf += '\r';
    crlf += c;
  }
  fuzz::Expect(SameLog(log, kit::ReadBinkdLog(crlf)),
               "a log with CR LF line ends reads otherwise than with LF");

  for (const kit::Session& session : log.sessions) {
    ExpectPrintable(kit::SessionCause(session, "fido/binkd.cfg"),
                    "a session's cause");
    ExpectPrintable(session.address, "a session's address");
    fuzz::Expect(session.address.find('@') == std::string::npos,
                 "an address with its domain");
  }
  for (const kit::ReceivedFile& file : log.received) {
    ExpectPrintable(file.name, "a received file's name");
    ExpectPrintable(file.from, "a sender's address");
  }
  for (const std::string& missing : log.missing_files)
    ExpectPrintable(missing, "a missing file's line");
  const kit::MailSessions calls = log.Calls();
  for (const kit::Session& session : calls.sessions)
    fuzz::Expect(session.outgoing, "a server's session among the calls");
  return 0;
}
