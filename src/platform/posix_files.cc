#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <string_view>
#include <utility>

#include "platform/beneath.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/host_directories.h"

namespace platform {

namespace {

using Located = HostDirectories::Located;

[[noreturn]] void Fail(const char* verb, const std::string& name, int error,
                       const std::string& symlink = "") {
  throw Failure(FailureNote(verb, name, error, symlink));
}

// The no-follow flags of an open through a place: below the confining
// folder a symlink as the file itself is refused, and a FIFO planted
// there does not hold the open (it is then refused as no regular file).
int NoFollow(const Beneath::Place& place) {
  return place.confined ? O_NOFOLLOW | O_NONBLOCK : 0;
}

// An open file. Its length is taken when it is opened and follows this
// program's own writes, so asking for it costs no call to the system: the
// files of a run are held open only by the run itself (the run lock keeps a
// second one out), and a file another program is still writing is no file
// to read yet.
class PosixFile : public FileImpl {
 public:
  PosixFile(int fd, std::string name, uint64_t length)
      : fd_(fd), name_(std::move(name)), length_(length) {}
  ~PosixFile() override { close(fd_); }

  uint64_t Length() override { return length_; }

  uint64_t SecondsSinceWritten() override {
    struct stat st;
    struct timespec now;
    if (fstat(fd_, &st) != 0 || clock_gettime(CLOCK_REALTIME, &now) != 0)
      return UINT64_MAX;
    const int64_t seconds = static_cast<int64_t>(now.tv_sec) -
                            static_cast<int64_t>(st.st_mtim.tv_sec);
    return static_cast<uint64_t>(seconds < 0 ? -seconds : seconds);
  }

  std::string ReadAt(uint64_t offset, size_t count) override {
    // The buffer starts at what the file holds (a limit can be far larger
    // than the file: zeroing a megabyte for a flow file of 50 bytes, a
    // thousand times over, was most of a large league's outbound read) and
    // grows should the file have grown meanwhile.
    struct stat st;
    size_t room = count;
    if (fstat(fd_, &st) == 0 && st.st_size >= 0) {
      const uint64_t size = static_cast<uint64_t>(st.st_size);
      room = static_cast<size_t>(
          std::min<uint64_t>(count, (size > offset ? size - offset : 0) + 1));
    }
    std::string bytes(room, '\0');
    size_t got = 0;
    while (got < count) {
      if (got == bytes.size())
        bytes.resize(std::min(count, std::max<size_t>(2 * got, 4096)));
      ssize_t n = pread(fd_, bytes.data() + got, bytes.size() - got,
                        Offset(offset + got));
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail("read", name_, errno);
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    return bytes;
  }

  void WriteAt(uint64_t offset, std::string_view bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done,
                         Offset(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        Fail("write", name_, errno);
      }
      // A write that takes nothing will not take more on a retry.
      if (n == 0) Fail("write", name_, ENOSPC);
      done += static_cast<size_t>(n);
      length_ = std::max<uint64_t>(length_, offset + done);
    }
  }

  void Sync() override {
    if (fsync(fd_) != 0) Fail("sync", name_, errno);
  }

 protected:
  int fd() const { return fd_; }

 private:
  off_t Offset(uint64_t offset) const {
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
      Fail("seek", name_, EFBIG);
    }
    return static_cast<off_t>(offset);
  }

  int fd_;
  std::string name_;
  uint64_t length_;
};

// Renames without ever replacing a file: an existing new name, in any
// case, is a failure.
// A rename's two ends on the host, each a directory descriptor and the
// name beneath it, with the names its failures are reported under.
struct RenameEnds {
  const std::string& from;
  const std::string& note;  // "FROM to TO"
  int old_at;
  const char* old_host;
  int new_at;
  const char* new_host;
};

[[noreturn]] void FailRename(const RenameEnds& ends, int error) {
  // A missing old file is named alone, as there is nothing to move.
  struct stat st;
  if (error == ENOENT &&
      fstatat(ends.old_at, ends.old_host, &st, AT_SYMLINK_NOFOLLOW) != 0)
    Fail("rename", ends.from, ENOENT);
  Fail("rename", ends.note, error);
}

// Moves the file on the host without replacing one; whichever way the
// rename succeeds, both listings follow it.
void MoveNoReplace(HostDirectories& directories, const RenameEnds& ends,
                   const Located& old_file, const Located& new_file) {
  auto renamed = [&] {
    if (old_file.place.directory == new_file.place.directory) {
      directories.Adopt(old_file.place,
                        {{&old_file.name, false}, {&new_file.name, true}});
    } else {
      directories.Adopt(old_file.place, {{&old_file.name, false}});
      directories.Adopt(new_file.place, {{&new_file.name, true}});
    }
  };
#ifdef RENAME_NOREPLACE
  if (renameat2(ends.old_at, ends.old_host, ends.new_at, ends.new_host,
                RENAME_NOREPLACE) == 0) {
    renamed();
    return;
  }
  if (errno != EINVAL && errno != ENOSYS) FailRename(ends, errno);
#endif
  // Without the no-replace flag, a hard link refuses an existing name just
  // as atomically; a file system without links gets a check first.
  if (linkat(ends.old_at, ends.old_host, ends.new_at, ends.new_host, 0) == 0) {
    if (unlinkat(ends.old_at, ends.old_host, 0) != 0) {
      int error = errno;
      directories.Adopt(new_file.place, {{&new_file.name, true}});
      Fail("rename", ends.note, error);
    }
    renamed();
    return;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP &&
      errno != EMLINK) {
    FailRename(ends, errno);
  }
  struct stat st;
  if (fstatat(ends.new_at, ends.new_host, &st, AT_SYMLINK_NOFOLLOW) == 0)
    Fail("rename", ends.note, EEXIST);
  if (renameat(ends.old_at, ends.old_host, ends.new_at, ends.new_host) != 0)
    FailRename(ends, errno);
  renamed();
}

void RenameNoReplace(HostDirectories& directories, const Beneath& beneath,
                     const std::string& from, const std::string& to) {
  const DosPath old_dos = SplitDosPath(from);
  const DosPath new_dos = SplitDosPath(to);
  if (old_dos.parts.empty()) Fail("rename", from, EINVAL);
  if (new_dos.parts.empty()) Fail("rename", from + " to " + to, EEXIST);
  const Located old_file =
      directories.LocateIn(old_dos, directories.FindPlace(old_dos));
  // Both in one directory: the listing just checked serves the new name.
  // An existing file of the new name in any case resolves to that file, so
  // the refusal in MoveNoReplace covers it too.
  const bool one_directory = DirectoryKey(old_dos) == DirectoryKey(new_dos);
  const Located new_file = directories.LocateIn(
      new_dos, one_directory ? old_file.place : directories.FindPlace(new_dos));
  const std::string note = from + " to " + to;
  const Beneath::Place old_place = beneath.Find(old_file.host);
  const Beneath::Place new_place = beneath.Find(new_file.host);
  if (old_place.error != 0)
    Fail("rename", from, old_place.error, old_place.symlink);
  if (new_place.error != 0)
    Fail("rename", note, new_place.error, new_place.symlink);
  const RenameEnds ends{from,         note,
                        old_place.at, old_place.name.c_str(),
                        new_place.at, new_place.name.c_str()};
  MoveNoReplace(directories, ends, old_file, new_file);
}

// A file made in its directory without a name (O_TMPFILE), linked in
// under its name once written. Where the file system cannot make such a
// file, it is written under the name with ".tmp" behind it, which no mail
// program takes, and renamed into place.
class UnnamedPosixFile : public PosixFile {
 public:
  UnnamedPosixFile(HostDirectories& directories, const Beneath& beneath, int fd,
                   std::string path, std::string scratch)
      : PosixFile(fd, path, 0),
        directories_(directories),
        beneath_(beneath),
        path_(std::move(path)),
        scratch_(std::move(scratch)) {}

  void Publish() override {
    if (!scratch_.empty()) {
      RenameNoReplace(directories_, beneath_, scratch_, path_);
      scratch_.clear();
      return;
    }
    const Located located = directories_.Locate(path_);
    if (Listed(located)) Fail("publish", path_, EEXIST);
    // The descriptor itself is linked where the kernel lets a program link
    // a file it made so (newer kernels, or with the right to read any
    // folder): one call, no /proc name to walk. Elsewhere the refusal comes
    // once and the /proc name serves for the rest of the run.
    const Beneath::Place below = beneath_.Find(located.host);
    if (below.error != 0)
      Fail("publish", path_, below.error, below.Symlink(located.host));
    const auto [at, name] =
        below.confined
            ? std::pair<int, const char*>(below.at, below.name.c_str())
            : directories_.MakingPlace(located.place.directory, located.name,
                                       located.host);
    if (!directories_.descriptor_link_refused) {
      if (linkat(fd(), "", at, name, AT_EMPTY_PATH) == 0) {
        directories_.Adopt(located.place, {{&located.name, true}});
        return;
      }
      if (errno != ENOENT && errno != EPERM) Fail("publish", path_, errno);
    }
    // "/proc/self/fd/" and the descriptor's digits.
    char own[32] = "/proc/self/fd/";
    char digits[12];
    int count = 0;
    for (int n = fd(); count == 0 || n > 0; n /= 10)
      digits[count++] = static_cast<char>('0' + n % 10);
    char* end = own + std::strlen(own);
    while (count > 0) *end++ = digits[--count];
    *end = '\0';
    if (linkat(AT_FDCWD, own, at, name, AT_SYMLINK_FOLLOW) != 0) {
      Fail("publish", path_, errno);
    }
    directories_.descriptor_link_refused = true;
    directories_.Adopt(located.place, {{&located.name, true}});
  }

 private:
  HostDirectories& directories_;
  const Beneath& beneath_;
  std::string path_;
  std::string scratch_;  // the fallback's DOS path, until published
};

}  // namespace

PosixFiles::PosixFiles(Seam& seam)
    : Files(seam),
      directories_(std::make_unique<HostDirectories>()),
      beneath_(std::make_unique<Beneath>()) {}

void PosixFiles::DoConfine(const std::string& root) { beneath_->SetRoot(root); }

PosixFiles::~PosixFiles() = default;

std::string PosixFiles::Resolve(const std::string& path) {
  // Without a PosixFiles to remember them, the directories are looked up
  // afresh.
  HostDirectories directories;
  return directories.Locate(path).host;
}

std::unique_ptr<FileImpl> PosixFiles::DoOpen(const std::string& path,
                                             bool create) {
  return OpenAs(path, create, 0666, false);
}

std::unique_ptr<FileImpl> PosixFiles::DoOpenWithMode(const std::string& path,
                                                     unsigned mode,
                                                     bool exclusive) {
  return OpenAs(path, true, mode, exclusive);
}

std::unique_ptr<FileImpl> PosixFiles::OpenAs(const std::string& path,
                                             bool create, unsigned mode,
                                             bool exclusive) {
  const Located located = directories_->Locate(path);
  const Beneath::Place below = beneath_->Find(located.host);
  if (below.error != 0)
    Fail("open", path, below.error, below.Symlink(located.host));
  // Opening a name the listing holds makes nothing new in the directory.
  const bool may_add = create && (exclusive || !Listed(located));
  const int no_follow = NoFollow(below);
  const mode_t made = static_cast<mode_t>(mode);
  int fd;
  if (may_add) {
    // Most often the name is new: made exclusively, the file is known to be
    // an empty regular file without asking again.
    const auto [at, name] =
        below.confined
            ? std::pair<int, const char*>(below.at, below.name.c_str())
            : directories_->MakingPlace(located.place.directory, located.name,
                                        located.host);
    do {
      fd = openat(at, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | no_follow,
                  made);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      directories_->Adopt(located.place, {{&located.name, true}});
      return std::make_unique<PosixFile>(fd, path, 0);
    }
    if (errno != EEXIST || exclusive) Fail("open", path, errno);
  }
  const int flags = create ? O_RDWR | O_CREAT : O_RDONLY;
  do {
    fd = openat(below.at, below.name.c_str(), flags | O_CLOEXEC | no_follow,
                made);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail("open", path, errno, below.Symlink(located.host));
  if (may_add) directories_->Adopt(located.place, {{&located.name, true}});
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    Fail("open", path, error);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    Fail("open", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  }
  return std::make_unique<PosixFile>(fd, path,
                                     static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<FileImpl> PosixFiles::DoOpenUnnamed(const std::string& path) {
#ifdef O_TMPFILE
  // Only the directory is needed now: where it was found before serves
  // (the name is checked when the file is published). A directory gone
  // since makes the open fail.
  std::string directory;
  if (const std::string* held = directories_->HeldDirectoryOf(path)) {
    directory = *held;
  } else {
    const DosPath dos = SplitDosPath(path);
    if (dos.parts.empty()) Fail("open", path, EISDIR);
    const std::string* known = directories_->KnownDirectoryOf(dos);
    directory =
        known != nullptr ? *known : directories_->FindPlace(dos).directory;
  }
  const std::string here = ".";
  const std::string host_directory = DirectoryName(directory);
  const Beneath::Place below = beneath_->Find(host_directory);
  if (below.error != 0)
    Fail("open", path, below.error, below.Symlink(host_directory));
  const auto [at, name] =
      below.confined
          ? std::pair<int, const char*>(below.at, below.name.c_str())
          : directories_->MakingPlace(directory, here, host_directory);
  int fd;
  do {
    fd = openat(at, name, O_TMPFILE | O_RDWR | O_CLOEXEC | NoFollow(below),
                0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0)
    return std::make_unique<UnnamedPosixFile>(*directories_, *beneath_, fd,
                                              path, "");
  const int error = errno;
  if (below.Why(error) == ELOOP)
    Fail("open", path, ELOOP, below.Symlink(host_directory));
  errno = error;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    Fail("open", path, errno);
#endif
  // A scratch left by a broken run is emptied: it was never published.
  const std::string scratch = path + ".tmp";
  const Located scratch_file = directories_->Locate(scratch);
  const bool may_add = !Listed(scratch_file);
  const Beneath::Place scratch_place = beneath_->Find(scratch_file.host);
  if (scratch_place.error != 0)
    Fail("open", scratch, scratch_place.error,
         scratch_place.Symlink(scratch_file.host));
  int scratch_fd;
  do {
    scratch_fd = openat(
        scratch_place.at, scratch_place.name.c_str(),
        O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | NoFollow(scratch_place), 0666);
  } while (scratch_fd < 0 && errno == EINTR);
  if (scratch_fd < 0)
    Fail("open", scratch, errno, scratch_place.Symlink(scratch_file.host));
  if (may_add)
    directories_->Adopt(scratch_file.place, {{&scratch_file.name, true}});
  return std::make_unique<UnnamedPosixFile>(*directories_, *beneath_,
                                            scratch_fd, path, scratch);
}

bool PosixFiles::DoExists(const std::string& path) {
  const Located located = directories_->Locate(path);
  // A name the current listing does not hold is in no case there.
  if (located.place.listed && !Listed(located)) return false;
  const Beneath::Place below = beneath_->Find(located.host);
  if (below.error != 0) return false;
  struct stat st;
  return fstatat(below.at, below.name.c_str(), &st,
                 below.confined ? AT_SYMLINK_NOFOLLOW : 0) == 0 &&
         S_ISREG(st.st_mode);
}

void PosixFiles::DoRemove(const std::string& path) {
  const Located located = directories_->Locate(path);
  const Beneath::Place below = beneath_->Find(located.host);
  if (below.error != 0) Fail("delete", path, below.error, below.symlink);
  if (unlinkat(below.at, below.name.c_str(), 0) != 0)
    Fail("delete", path, errno);
  directories_->Adopt(located.place, {{&located.name, false}});
}

void PosixFiles::DoRename(const std::string& from, const std::string& to) {
  RenameNoReplace(*directories_, *beneath_, from, to);
}

std::vector<std::string> PosixFiles::DoList(const std::string& directory) {
  std::string host = directories_->Locate(directory).host;
  bool confined = false;
  DIR* dir = beneath_->OpenListing(host, directory, &confined);
  const int follow = confined ? AT_SYMLINK_NOFOLLOW : 0;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN || (entry->d_type == DT_LNK && !confined)) {
      struct stat st;
      regular = fstatat(dirfd(dir), entry->d_name, &st, follow) == 0 &&
                S_ISREG(st.st_mode);
    }
    if (regular) names.push_back(entry->d_name);
  }
  closedir(dir);
  // Upper-cased order, as a DOS listing of the same names would sort.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) {
              std::string ua = UpperName(a), ub = UpperName(b);
              return ua != ub ? ua < ub : a < b;
            });
  return names;
}

std::vector<ListedFile> PosixFiles::DoListWithTimes(
    const std::string& directory) {
  std::string host = directories_->Locate(directory).host;
  bool confined = false;
  DIR* dir = beneath_->OpenListing(host, directory, &confined);
  const int follow = confined ? AT_SYMLINK_NOFOLLOW : 0;
  std::vector<ListedFile> files;
  while (dirent* entry = readdir(dir)) {
    struct stat st;
    // A file gone since the directory was read is simply not listed.
    if (fstatat(dirfd(dir), entry->d_name, &st, follow) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    files.push_back(
        {entry->d_name, FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec}});
  }
  closedir(dir);
  return files;
}

bool PosixFiles::DoHold(const std::string& directory, bool held) {
  if (held) return directories_->Hold(directory);
  directories_->EndHold(directory);
  return false;
}

std::string PosixFiles::DoHostPath(const std::string& path) {
  std::string host = directories_->Locate(path).host;
  if (host[0] == '/') return WithoutDotParts(host);
  std::vector<char> cwd(4096);
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) Fail("host path", path, errno);
    cwd.resize(cwd.size() * 2);
  }
  std::string base = cwd.data();
  return WithoutDotParts(host == "." ? base : AppendPart(base, host));
}

}  // namespace platform
