#ifndef KIT_MAIL_MAILER_H_
#define KIT_MAIL_MAILER_H_

// What the kit asks of the program that carries its mail between BBSes:
// call the peers, serve the peers' calls, and tell which sessions ended how
// and which files went and came. The sessions are given in the kit's reading of
// them (kit/mail/sessions.h), whatever mailer had them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"
#include "kit/mail/outbound.h"
#include "kit/mail/sessions.h"
#include "platform/files.h"

namespace kit {

// A peer as the mailer's settings hold it.
struct MailPeer {
  std::string address;   // Z:N/F
  std::string host;      // HOST:PORT; "" or "-": none
  std::string password;  // "" or "-": none
};

// A peer's line of the mailer's settings that does not work as the kit
// wrote it: `fault` says where and how, `mend` what the line written again
// needs (it ends the kit's remedy of adding the peer again).
struct PeerFault {
  std::string address;
  std::string fault;
  std::string mend;
};

// What became of a running server told to read its changed settings.
struct Reread {
  long pid = 0;       // the server's; 0 when none runs
  bool read = false;  // it showed, within a bounded wait, that it read them
};

class Mailer {
 public:
  virtual ~Mailer() = default;

  // The program's name, as the kit's messages give it.
  virtual std::string_view Name() const = 0;

  // Calls every peer with mail waiting, and those of `fetch_from` to fetch
  // what waits there, then ends. Its failures go into the report; gives the
  // sessions of this call, nullopt when it did not run to its end.
  virtual std::optional<MailSessions> Call(
      Bbs& bbs, Report& report,
      const std::vector<std::string>& fetch_from) const = 0;

  // The sessions and files of the mailer's recent log, its server's too;
  // with the passwords masked first when `redacted` (text the sysop sees).
  virtual MailSessions Recent(Bbs& bbs, bool redacted) const = 0;

  // Names, once each, the files the mailer refused to receive since the
  // last run that named them, as notes of `command`. Gives how many.
  virtual int NameRefusals(Bbs& bbs, const std::string& command) const = 0;

  // The outbound the mailer sends from, which the tosser writes.
  virtual const Outbound& SendsFrom() const = 0;

  // The pid of this BBS's running server of the mailer, 0 when none runs.
  virtual long ServerPid(Bbs& bbs) const = 0;

  // After the kit wrote the settings anew (the file's time was `before`):
  // makes this BBS's running server read them again, and waits a bounded
  // time for it to show it did.
  virtual Reread ReadSettingsAgain(Bbs& bbs,
                                   const platform::FileTime& before) const = 0;

  // The file the server keeps its pid in, as the kit's messages name it
  // (relative to the BBS's folder).
  virtual std::string_view ServerPidFile() const = 0;

  // Runs the mailer's server for this BBS in the foreground, with the
  // signals passed on, until it is stopped; serve holds the BBS's server
  // lock all the while. Refuses (KitError) before it starts a server of
  // the BBS that runs already or a port another program holds, and fails
  // when the server could not start or listen. Gives the status serve
  // ends with: the server's own, or 128 and the signal that ended it.
  virtual int Serve(Bbs& bbs) const = 0;

  // For check: names in the report a mailer that is not installed, does
  // not take the BBS's settings or leaves them open to others; `mend` ends
  // a line on changed settings.
  virtual void CheckSettings(Bbs& bbs, Report& report,
                             const std::string& mend) const = 0;

  // Its settings file, relative to the BBS's folder; it holds the session
  // passwords, so only its owner reads it (mode 0600).
  virtual std::string_view SettingsFile() const = 0;
  // The file it logs its sessions to, relative to the BBS's folder.
  virtual std::string_view LogFile() const = 0;
  // The file name of the template of its settings, among the kit's
  // templates (init fills it in).
  virtual std::string_view Template() const = 0;
  // The settings init writes from the filled template, for a server that
  // listens on every interface (`every_interface`) or on one address.
  virtual std::string ForServer(std::string_view filled,
                                bool every_interface) const = 0;
  // For upgrade: the settings with what the kit's template holds now and
  // the settings of an earlier kit lack, each line added named in `added`
  // (none when the template cannot be found).
  virtual std::string Upgraded(Context& context, std::string_view settings,
                               std::vector<std::string>& added) const = 0;

  // The mailer's settings hold the BBS's peers, with their hosts and
  // session passwords, and how many sessions it takes at once. These read
  // and change them as text, every other line staying as it stands; a
  // text given back is the whole new file.

  // The peers of the settings, in the file's order.
  virtual std::vector<MailPeer> Peers(std::string_view settings) const = 0;
  // The first peer of the settings with that address.
  std::optional<MailPeer> FindPeer(std::string_view settings,
                                   const std::string& address) const;
  // The peers' lines the mailer would not take as the kit wrote them.
  virtual std::vector<PeerFault> PeerFaults(
      std::string_view settings) const = 0;
  // The settings line of a peer: a new BBS's settings take it.
  virtual std::string PeerLine(const std::string& address,
                               const std::string& host,
                               const std::string& password) const = 0;
  // The settings with that peer, in place of any line it had.
  virtual std::string WithPeer(std::string_view settings,
                               const std::string& address,
                               const std::string& host,
                               const std::string& password) const = 0;
  // The settings without the lines of the peer `address`.
  virtual std::string WithoutPeer(std::string_view settings,
                                  const std::string& address) const = 0;
  // The settings of a co-ordinator with `members`: the sessions it takes
  // at once raised where they are fewer than such a league needs (never
  // lowered), each setting raised named in `raised` ("maxservers 64 ->
  // 250").
  virtual std::string SizedFor(std::string_view settings, size_t members,
                               std::vector<std::string>& raised) const = 0;
};

}  // namespace kit

#endif  // KIT_MAIL_MAILER_H_
