#ifndef KIT_BBS_BBS_LOCK_H_
#define KIT_BBS_BBS_LOCK_H_

// One tlm-kit command at a time per BBS. Every command that changes a BBS
// folder holds its lock (flock on fido/tlm-kit.lock) while it runs:
//
//   kSettings  init, add-member, remove-member, rename-member, config,
//              upgrade, units and every other command that changes the
//              BBS's settings: alone, no other command of the kit at the
//              same time;
//   kBatch     send, receive, cycle, fake-game, check: beside each other
//              (crashmail's lock and the module's run lock order their
//              work), never beside a settings command.
//
// A command that finds the lock held waits up to kBbsLockWait, then ends 75
// (BusyError) naming the command and pid that hold it. The kernel lets go
// of the lock when the process ends, however it ends; the mail programs and
// the module do not inherit it.
//
// serve holds a lock of its own (fido/tlm-kit-serve.lock) all the while
// its mailer's server runs: a second serve of the BBS is refused before it
// starts a server, and so never touches the running server's pid file.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "kit/bbs/bbs.h"

namespace kit {

inline constexpr char kBbsLockFile[] = "fido/tlm-kit.lock";
inline constexpr char kServeLockFile[] = "fido/tlm-kit-serve.lock";
inline constexpr std::chrono::seconds kBbsLockWait{60};

// Another command holds the BBS: exit 75, nothing was changed.
class BusyError : public KitError {
 public:
  explicit BusyError(const std::string& message) : KitError(message) {}
};

class BbsLock {
 public:
  enum Access { kBatch, kSettings };
  // Takes the lock of a set-up BBS (fido/ is there) for `command`; throws
  // BusyError when another command held it all of kBbsLockWait.
  BbsLock(Bbs& bbs, Access access, std::string_view command);

 private:
  std::unique_ptr<platform::FolderLock> held_;
};

// serve's lock, held while the returned object lives; nullptr when another
// serve holds it.
std::unique_ptr<platform::FolderLock> LockServer(Bbs& bbs);

// "add-member (pid 1234)" for the processes holding a lock file, as far as
// the host tells ("another tlm-kit command" when it cannot).
std::string LockHoldersText(Bbs& bbs, const std::string& path);

}  // namespace kit

#endif  // KIT_BBS_BBS_LOCK_H_
