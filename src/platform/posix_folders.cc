#include "platform/posix_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/failure.h"
#include "platform/port_probe.h"
#include "platform/run_lock.h"

namespace platform {

namespace {

[[noreturn]] void Fail(const char* verb, const std::string& path, int error,
                       const std::string& symlink = "") {
  throw Failure(FailureNote(verb, path, error, symlink));
}

// The place of `path`, or a failure naming what stands in its way.
Beneath::Place Reach(const Beneath& beneath, const char* verb,
                     const std::string& path) {
  Beneath::Place place = beneath.Find(path);
  if (place.error != 0) Fail(verb, path, place.error, place.symlink);
  return place;
}

EntryStatus FromStat(const struct stat& st) {
  EntryStatus status;
  if (S_ISREG(st.st_mode))
    status.kind = EntryKind::kRegular;
  else if (S_ISDIR(st.st_mode))
    status.kind = EntryKind::kDirectory;
  else if (S_ISLNK(st.st_mode))
    status.kind = EntryKind::kSymlink;
  else if (S_ISFIFO(st.st_mode))
    status.kind = EntryKind::kFifo;
  status.size = static_cast<uint64_t>(st.st_size);
  status.mode = st.st_mode & 0777;
  status.modified = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  status.changed = {st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  status.owner = st.st_uid;
  status.group = st.st_gid;
  return status;
}

class HeldRunLock : public FolderLock {
 public:
  explicit HeldRunLock(const std::string& folder) : lock(folder) {}
  HeldRunLock(const std::string& file, RunLock::OnFile on_file)
      : lock(file, on_file) {}
  RunLock lock;
};

std::unique_ptr<FolderLock> Held(std::unique_ptr<HeldRunLock> held,
                                 const std::string& path,
                                 std::chrono::milliseconds wait) {
  switch (held->lock.Acquire(wait)) {
    case RunLock::Outcome::kHeld:
      return held;
    case RunLock::Outcome::kBusy:
      return nullptr;
    case RunLock::Outcome::kUnavailable:
      break;
  }
  throw Failure("lock " + path + ": " + held->lock.reason());
}

}  // namespace

void PosixFolders::Pause(std::chrono::milliseconds time) {
  struct timespec pause = {static_cast<time_t>(time.count() / 1000),
                           static_cast<long>(time.count() % 1000) * 1000000};
  // An interrupted nanosleep writes the time still left back into pause, so the next round sleeps
  // just the remainder and signals do not lengthen the wait.
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

std::unique_ptr<FolderLock> PosixFolders::DoLockFolder(
    const std::string& folder, std::chrono::milliseconds wait) {
  return Held(std::make_unique<HeldRunLock>(folder), folder, wait);
}

std::unique_ptr<FolderLock> PosixFolders::DoLockFile(
    const std::string& path, LockKind kind, std::chrono::milliseconds wait) {
  return Held(std::make_unique<HeldRunLock>(
                  path, RunLock::OnFile{kind == LockKind::kShared}),
              path, wait);
}

bool PosixFolders::SameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::optional<uint64_t> PosixFolders::ProcessAge(long pid) {
  // Field 22 of /proc/PID/stat is the start in clock ticks since boot; the
  // name in field 2 may hold blanks and ")", so fields count from its
  // last ")".
  std::string stat_line;
  {
    FILE* file =
        fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
    if (file == nullptr) return std::nullopt;
    char buffer[1024];
    const size_t got = fread(buffer, 1, sizeof buffer - 1, file);
    fclose(file);
    stat_line.assign(buffer, got);
  }
  const size_t name_end = stat_line.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  unsigned long long start_ticks = 0;
  if (sscanf(stat_line.c_str() + name_end + 1,
             " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d "
             "%*d %*d %*d %*d %llu",
             &start_ticks) != 1)
    return std::nullopt;
  FILE* uptime_file = fopen("/proc/uptime", "re");
  if (uptime_file == nullptr) return std::nullopt;
  double uptime = 0;
  const int read = fscanf(uptime_file, "%lf", &uptime);
  fclose(uptime_file);
  const long ticks = sysconf(_SC_CLK_TCK);
  if (read != 1 || ticks <= 0) return std::nullopt;
  const double started = static_cast<double>(start_ticks) / ticks;
  return uptime > started ? static_cast<uint64_t>(uptime - started) : 0;
}

std::vector<long> PosixFolders::LockHolders(const std::string& path) {
  // /proc/locks: "N: FLOCK  ADVISORY  WRITE PID MAJ:MIN:INODE 0 EOF", the
  // device's numbers in hex; "N: -> ..." lines are waiters.
  std::vector<long> holders;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return holders;
  char device[64];
  snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev),
           minor(st.st_dev), static_cast<unsigned long long>(st.st_ino));
  FILE* locks = fopen("/proc/locks", "re");
  if (locks == nullptr) return holders;
  char line[512];
  while (fgets(line, sizeof line, locks) != nullptr) {
    char kind[32], advisory[32], access[32], where[64];
    long pid = 0;
    if (sscanf(line, "%*d: %31s %31s %31s %ld %63s", kind, advisory, access,
               &pid, where) != 5)
      continue;
    if (std::string(where) == device && pid > 0 &&
        std::find(holders.begin(), holders.end(), pid) == holders.end())
      holders.push_back(pid);
  }
  fclose(locks);
  return holders;
}

void PosixFolders::DoSignal(long pid, int number) {
  // A process that has already gone (ESRCH) counts as success, since it may end at any moment
  // before the signal is sent.
  if (kill(static_cast<pid_t>(pid), number) != 0 && errno != ESRCH)
    Fail("signal", std::to_string(pid), errno);
}

bool PosixFolders::ProcessAlive(long pid) {
  // To kill, zero and negative numbers mean process groups or all processes, so they are answered
  // here.
  if (pid <= 0) return false;
  // Signal 0 only checks that the process exists. EPERM means it does, but belongs to someone this
  // process may not signal.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::vector<RunningProcess> PosixFolders::Processes() {
  std::vector<RunningProcess> running;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return running;
  while (const struct dirent* entry = readdir(proc)) {
    const std::string name = entry->d_name;
    // Process folders in /proc are named by number alone; the other entries are skipped.
    if (name.empty() || name.find_first_not_of("0123456789") != name.npos)
      continue;
    const int fd =
        open(("/proc/" + name + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    // A process may end between the listing and this open, and is then left out.
    if (fd < 0) continue;
    std::string cmdline;
    char buffer[4096];
    ssize_t got;
    // Reads until end of file, or stops once 65536 bytes or more are held, so a huge command line
    // is cut.
    while ((got = read(fd, buffer, sizeof buffer)) > 0 &&
           cmdline.size() < (1 << 16))
      cmdline.append(buffer, static_cast<size_t>(got));
    close(fd);
    RunningProcess process;
    process.pid = std::stol(name);
    size_t start = 0;
    // Each argument ends in a zero byte: "sh\0-c\0" gives "sh" and "-c", and start then equals the
    // size, so no empty argument is added at the end. Text without a final zero is taken as the
    // last argument.
    while (start < cmdline.size()) {
      const size_t end = cmdline.find('\0', start);
      process.argv.push_back(cmdline.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // A process with an empty command line, such as a kernel thread, is not reported.
    if (!process.argv.empty()) running.push_back(std::move(process));
  }
  closedir(proc);
  return running;
}

std::string PosixFolders::UserName(unsigned uid) {
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // An unknown uid is not an error to getpwuid_r: it returns 0 and leaves found null, so both are
  // tested.
  if (getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(),
                 &found) != 0 ||
      found == nullptr)
    return "";
  // pw_name points into buffer; the returned string is a copy that outlives it.
  return entry.pw_name;
}

long PosixFolders::OwnPid() { return static_cast<long>(getpid()); }

unsigned PosixFolders::OwnUser() { return static_cast<unsigned>(geteuid()); }

FileTime PosixFolders::Now() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return {now.tv_sec, now.tv_nsec};
}

std::string PosixFolders::Absolute(const std::string& path) {
  std::string joined = path;
  if (path.empty() || path[0] != '/') {
    std::vector<char> cwd(4096);
    // ERANGE means the path did not fit, so the buffer doubles (4096, 8192, ...) until it does;
    // other errors throw.
    while (getcwd(cwd.data(), cwd.size()) == nullptr) {
      if (errno != ERANGE) Fail("current folder", path, errno);
      cwd.resize(cwd.size() * 2);
    }
    joined = JoinPath(cwd.data(), path);
  }
  return NormalPath(joined);
}

std::optional<EntryStatus> PosixFolders::DoStatus(const std::string& path) {
  const Beneath::Place place = beneath_.Find(path);
  if (place.error != 0) return std::nullopt;
  struct stat st;
  if (fstatat(place.at, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return FromStat(st);
}

std::vector<Entry> PosixFolders::DoListAll(const std::string& folder) {
  bool confined = false;
  DIR* dir = beneath_.OpenListing(folder, folder, &confined);
  std::vector<Entry> entries;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // An entry gone between the listing and its status is left out.
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    entries.push_back({name, FromStat(st)});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

void PosixFolders::DoMakeDirectories(const std::string& folder) {
  if (beneath_.Below(folder)) {
    // The root as its path says, then each part below it made or found
    // without following a symlink.
    DoMakeDirectories(beneath_.root());
    std::string reached = beneath_.root();
    const size_t start =
        reached.back() == '/' ? reached.size() : reached.size() + 1;
    size_t from = start;
    while (from <= folder.size()) {
      size_t slash = folder.find('/', from);
      if (slash == std::string::npos) slash = folder.size();
      reached = folder.substr(0, slash);
      from = slash + 1;
      if (slash == start - 1 || reached.back() == '/') continue;
      const Beneath::Place place = Reach(beneath_, "mkdir", reached);
      // Never writable by group or others, whatever the umask: as root
      // the kit refuses a folder others can write.
      if (mkdirat(place.at, place.name.c_str(), 0755) != 0 && errno != EEXIST)
        Fail("mkdir", reached, errno);
      struct stat st;
      if (fstatat(place.at, place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        Fail("mkdir", reached, errno);
      if (S_ISLNK(st.st_mode)) Fail("mkdir", folder, ELOOP, reached);
      if (!S_ISDIR(st.st_mode)) Fail("mkdir", reached, ENOTDIR);
    }
    return;
  }
  std::string path;
  size_t from = 0;
  while (from <= folder.size()) {
    size_t slash = folder.find('/', from);
    if (slash == std::string::npos) slash = folder.size();
    path = folder.substr(0, slash);
    from = slash + 1;
    if (path.empty()) continue;
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
      Fail("mkdir", path, errno);
  }
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) Fail("mkdir", folder, errno);
  if (!S_ISDIR(st.st_mode)) Fail("mkdir", folder, ENOTDIR);
}

void PosixFolders::DoSetMode(const std::string& path, unsigned mode) {
  const Beneath::Place place = Reach(beneath_, "chmod", path);
  if (!place.confined) {
    if (chmod(path.c_str(), static_cast<mode_t>(mode)) != 0)
      Fail("chmod", path, errno);
    return;
  }
  // The entry itself, never what a symlink there names: held by a
  // descriptor that does not follow one, and set through that descriptor.
  const int fd =
      openat(place.at, place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) Fail("chmod", path, errno);
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISLNK(st.st_mode)) {
    error = ELOOP;
  } else {
    const std::string own = "/proc/self/fd/" + std::to_string(fd);
    if (chmod(own.c_str(), static_cast<mode_t>(mode)) != 0) error = errno;
  }
  close(fd);
  if (error != 0) Fail("chmod", path, error, error == ELOOP ? path : "");
}

void PosixFolders::DoSetModified(const std::string& path, FileTime when) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(when.seconds);
  times[1].tv_nsec = static_cast<long>(when.nanoseconds);
  const Beneath::Place place = Reach(beneath_, "touch", path);
  if (utimensat(place.at, place.name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    Fail("touch", path, errno);
}

void PosixFolders::DoRenameOver(const std::string& from,
                                const std::string& to) {
  const Beneath::Place old_place = Reach(beneath_, "rename", from);
  const Beneath::Place new_place = Reach(beneath_, "rename", to);
  if (renameat(old_place.at, old_place.name.c_str(), new_place.at,
               new_place.name.c_str()) != 0)
    Fail("rename", from, errno);
}

void PosixFolders::DoRemoveEntry(const std::string& path) {
  const Beneath::Place place = Reach(beneath_, "delete", path);
  if (unlinkat(place.at, place.name.c_str(), 0) != 0)
    Fail("delete", path, errno);
}

std::string PosixFolders::DoReadLink(const std::string& path) {
  std::vector<char> buffer(4096);
  const Beneath::Place place = beneath_.Find(path);
  if (place.error != 0) return "";
  ssize_t n =
      readlinkat(place.at, place.name.c_str(), buffer.data(), buffer.size());
  if (n < 0) return "";
  return std::string(buffer.data(), static_cast<size_t>(n));
}

bool PosixFolders::PortTaken(const std::string& host, int port) {
  return platform::PortTaken(host, port);
}

}  // namespace platform
