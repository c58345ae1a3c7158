// tlm-kit serve: this BBS's mailer as its server in the foreground, until
// it is stopped. serve holds the BBS's server lock all the while, so a
// second serve is refused before it could start a second server; what the
// server itself refuses and how its end is judged is the mailer's.
#include "kit/bbs/bbs_lock.h"
#include "kit/bbs/glyphs.h"
#include "kit/commands/commands.h"
#include "kit/mail/mail_programs.h"

namespace kit {

namespace {

// The server lock, or KitError (exit 1) naming the serve that holds it.
std::unique_ptr<platform::FolderLock> HoldServerLock(Bbs& bbs,
                                                     const Mailer& mailer) {
  if (auto held = LockServer(bbs)) return held;
  const long pid = mailer.ServerPid(bbs);
  throw KitError("the " + std::string(mailer.Name()) + " server of " +
                 Shown(bbs.root()) + " already runs" +
                 (pid ? " with pid " + std::to_string(pid) + " (" +
                            std::string(mailer.ServerPidFile()) + ")"
                      : std::string()) +
                 ", started by " +
                 LockHoldersText(bbs, bbs.Path(kServeLockFile)) +
                 ": this one does not start");
}

}  // namespace

int RunServe(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  bbs.Require();
  const Mailer& mailer = MailerOf(bbs);
  const auto server_lock = HoldServerLock(bbs, mailer);
  return mailer.Serve(bbs);
}

}  // namespace kit
