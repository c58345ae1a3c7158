#ifndef PLATFORM_FOLDERS_H_
#define PLATFORM_FOLDERS_H_

// What a program that keeps a whole folder tree needs of the host beyond
// reading and writing files (Files): the kind, size, mode and time of any
// entry, listings that include entries of every kind, making folders,
// modes, file times, renaming over an existing file, and whether a
// process lives. Paths are host paths ("/" separates, letter case counts).
// Operations are steps of the seam; queries are not.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/seam.h"

namespace platform {

enum class EntryKind { kRegular, kDirectory, kSymlink, kFifo, kOther };

// What lstat tells of an entry (a symlink is not followed).
struct EntryStatus {
  EntryKind kind = EntryKind::kOther;
  uint64_t size = 0;
  unsigned mode = 0;  // the permission bits, 0777 at most
  FileTime modified;
  // When the entry itself last changed (written, renamed, its mode set):
  // unlike `modified`, no one can set it back.
  FileTime changed;
  unsigned owner = 0;  // the owner's user id
  unsigned group = 0;  // the owning group's id
};

// A process of the host and the arguments it was started with.
struct RunningProcess {
  long pid = 0;
  std::vector<std::string> argv;
};

struct Entry {
  std::string name;
  EntryStatus status;
};

// Held while it lives; see Folders::LockFolder.
class FolderLock {
 public:
  virtual ~FolderLock() = default;
};

class Folders {
 public:
  explicit Folders(Seam& seam) : seam_(seam) {}
  virtual ~Folders() = default;

  // A query: the entry's status, nullopt when there is none.
  std::optional<EntryStatus> Status(const std::string& path) {
    return DoStatus(path);
  }
  // Every entry of a folder but "." and "..", sorted by name. A missing
  // folder is a failure.
  std::vector<Entry> ListAll(const std::string& folder);
  // Makes the folder and every missing parent (mode 0777 less the umask;
  // below a confining folder 0755 less the umask); one that exists already
  // is no failure.
  void MakeDirectories(const std::string& folder);
  void SetMode(const std::string& path, unsigned mode);
  void SetModified(const std::string& path, FileTime when);
  // Renames `from` to `to`, replacing a file of that name at once, so a
  // reader finds the old file or the new one, never neither.
  void RenameOver(const std::string& from, const std::string& to);
  // Removes an entry of any kind but a folder (a symlink, not its target).
  void RemoveEntry(const std::string& path);
  // The target a symlink names, as stored. A query.
  std::string ReadLink(const std::string& path) { return DoReadLink(path); }
  // The module's run lock of a folder (RunLock), held while the returned
  // object lives; nullptr when another process held it all of `wait`. A
  // folder that cannot be locked at all is a failure. An operation.
  std::unique_ptr<FolderLock> LockFolder(const std::string& folder,
                                         std::chrono::milliseconds wait);
  // A lock of a program's own on a file of the folder tree (RunLock on a
  // file: made mode 0600 when missing, a symlink there a failure, never
  // followed), shared or exclusive, held while the returned object lives;
  // nullptr when other processes held a conflicting one all of `wait`.
  // Helper programs do not inherit it. An operation.
  enum class LockKind { kShared, kExclusive };
  std::unique_ptr<FolderLock> LockFile(const std::string& path, LockKind kind,
                                       std::chrono::milliseconds wait);
  // A query: the processes holding a lock on that file, as far as the host
  // tells (empty when it cannot).
  virtual std::vector<long> LockHolders(const std::string& path) = 0;
  // Queries: whether two paths name one file (symlinks followed: the same
  // device and inode), false when either is missing; how many seconds ago
  // a process started, by the host's steady clock (nullopt when it is gone
  // or the host cannot tell).
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;
  virtual std::optional<uint64_t> ProcessAge(long pid) = 0;
  // Sends a signal to a process (SIGHUP: read the settings again). A
  // process that is gone is no failure. An operation.
  void Signal(long pid, int number);
  // Waits that long (a poll for a program's answer). Not an operation.
  virtual void Pause(std::chrono::milliseconds time) = 0;
  // Queries: whether a process of that id exists; this process's id; the
  // host's current time.
  virtual bool ProcessAlive(long pid) = 0;
  virtual long OwnPid() = 0;
  virtual FileTime Now() = 0;
  // A query: the host's processes with their argument vectors (those whose
  // arguments cannot be read are left out).
  virtual std::vector<RunningProcess> Processes() = 0;
  // The name of a user id ("" when the host knows none).
  virtual std::string UserName(unsigned uid) = 0;
  // The absolute form of a path, against the current directory; "." and
  // ".." parts are resolved by name, symlinks are not followed. A query.
  virtual std::string Absolute(const std::string& path) = 0;
  // The user id this process acts as (0: root). A query.
  virtual unsigned OwnUser() = 0;
  // Whether another program listens on HOST:PORT already (a server's bind
  // there is refused); a host that does not resolve is not taken. A query.
  virtual bool PortTaken(const std::string& host, int port) = 0;
  // From now on no symlink below the folder `root` (absolute, without "."
  // or ".." parts) is followed, as Files::Confine tells: Status of a path
  // whose way passes a symlink there is nullopt, every operation on it a
  // failure naming the symlink. "" ends it. Not an operation.
  void Confine(const std::string& root) { DoConfine(root); }

 protected:
  virtual void DoConfine(const std::string& root) { (void)root; }
  virtual std::optional<EntryStatus> DoStatus(const std::string& path) = 0;
  virtual std::vector<Entry> DoListAll(const std::string& folder) = 0;
  virtual void DoMakeDirectories(const std::string& folder) = 0;
  virtual void DoSetMode(const std::string& path, unsigned mode) = 0;
  virtual void DoSetModified(const std::string& path, FileTime when) = 0;
  virtual void DoRenameOver(const std::string& from, const std::string& to) = 0;
  virtual void DoRemoveEntry(const std::string& path) = 0;
  virtual std::string DoReadLink(const std::string& path) = 0;
  virtual std::unique_ptr<FolderLock> DoLockFolder(
      const std::string& folder, std::chrono::milliseconds wait) = 0;
  virtual std::unique_ptr<FolderLock> DoLockFile(
      const std::string& path, LockKind kind,
      std::chrono::milliseconds wait) = 0;
  virtual void DoSignal(long pid, int number) = 0;

 private:
  Seam& seam_;
};

// An absolute path without "." or ".." parts or doubled "/" (by name:
// symlinks are not followed).
std::string NormalPath(const std::string& absolute);

// Joins a folder and a name with one "/".
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace platform

#endif  // PLATFORM_FOLDERS_H_
