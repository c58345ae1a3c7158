#ifndef KIT_MAIL_SESSIONS_H_
#define KIT_MAIL_SESSIONS_H_

// The kit's reading of what its mailer did: how each session with a peer
// ended (delivered, password refused, server unreachable, busy, or taken
// without a password by a side that does not know the other), which files
// came and went, and which it refused. A mailer's adapter reads its own
// log into this; the kit's logic reads only this.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

enum class SessionEnd {
  kDelivered,        // both sides sent what waited
  kPasswordRefused,  // the session passwords differ
  kUnreachable,      // no connection to the peer's server
  kBusy,             // one side holds the link busy
  kNotKnown,         // the called side took it without a password
  kStranger,         // a caller this side has no password for
  kFailed,           // ended badly for another reason
};

struct Session {
  std::string address;  // ZONE:NET/NODE of the peer
  SessionEnd end = SessionEnd::kFailed;
  std::string reason;     // the mailer's own words where they add something
  std::string stamp;      // "25 Dec 11:54:05", when it ended
  bool outgoing = false;  // this side called, not its server
};

struct ReceivedFile {
  std::string name;  // as the sender named it
  std::string from;  // the sender's address
  // The name the mailer saved it under in its inbound: `name`, or `name`
  // with a postfix (".1") when a file of that name was there already.
  std::string saved;
  // Whether it came in a session that the session password of `from`
  // protected and in which the other side named no address but `from`:
  // only then is `from` known to have sent it.
  bool authenticated = false;
};

// A file the mailer refused to receive: by its settings (destructive: the
// sender is told to drop it) or for want of free space (the sender offers
// it again).
struct SkippedFile {
  std::string name;
  std::string from;  // the session's peer, "" when the log did not say
  uint64_t size = 0;
  bool destructive = false;
  std::string stamp;  // "03 Jan 14:36:14"
};

struct MailSessions {
  std::vector<Session> sessions;  // in the order they ended
  std::vector<ReceivedFile> received;
  std::vector<SkippedFile> skipped;
  // The names of the files sent, without their folders.
  std::vector<std::string> sent;
  // Files a call of this side was to send and could not find, in the
  // mailer's words.
  std::vector<std::string> missing_files;

  // The same without the sessions this side's server answered: what one
  // call did, when the server logs into the same file.
  MailSessions Calls() const;

  // The last session with `address`, or nullptr when there is none.
  const Session* LastWith(std::string_view address) const;
};

// What a session's end means to the sysop, for a problem line: "the
// session password was refused (...)", "its server could not be reached
// (Connection refused)" and so on; `settings` is the mailer's settings
// file, which holds the session passwords.
std::string SessionCause(const Session& session, std::string_view settings);

}  // namespace kit

#endif  // KIT_MAIL_SESSIONS_H_
