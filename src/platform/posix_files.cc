#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/failure.h"

namespace platform {

namespace {

[[noreturn]] void Fail(const char* verb, const std::string& name, int error) {
  throw Failure(std::string(verb) + " " + name + ": " + std::strerror(error));
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// DOS names compare without regard to the case of ASCII letters only.
bool SameName(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (i >= b.size() || Upper(a[i]) != Upper(b[i])) return false;
  }
  return i == b.size();
}

std::string UpperName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = Upper(c);
  return upper;
}

std::string Append(const std::string& directory, const std::string& part) {
  if (directory.empty()) return part;
  if (directory.back() == '/') return directory + part;
  return directory + "/" + part;
}

struct DosPath {
  bool absolute = false;
  std::vector<std::string> parts;
};

DosPath Split(const std::string& path) {
  DosPath dos;
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') ||
       (path[0] >= 'a' && path[0] <= 'z'))) {
    // Every drive is the host's root: there is only one disk here.
    dos.absolute = true;
    start = 2;
  }
  if (start < path.size() && (path[start] == '\\' || path[start] == '/')) {
    dos.absolute = true;
  }
  std::string part;
  for (size_t i = start; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (!part.empty() && part != ".") dos.parts.push_back(part);
      part.clear();
    } else {
      part += path[i];
    }
  }
  return dos;
}

// The name in `directory` that matches `name` in any case, or "" when none
// does. Of several, the first in byte order, so the choice is stable.
std::string FindAnyCase(const std::string& directory, const std::string& name) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return "";
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (!SameName(entry->d_name, name)) continue;
    if (found.empty() || found > entry->d_name) found = entry->d_name;
  }
  closedir(dir);
  return found;
}

bool IsRegular(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class PosixFile : public FileImpl {
 public:
  PosixFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~PosixFile() override { close(fd_); }

  uint64_t Length() override {
    struct stat st;
    if (fstat(fd_, &st) != 0) Fail("length", name_, errno);
    return static_cast<uint64_t>(st.st_size);
  }

  std::string ReadAt(uint64_t offset, size_t count) override {
    std::string bytes(count, '\0');
    size_t got = 0;
    while (got < count) {
      ssize_t n =
          pread(fd_, bytes.data() + got, count - got, Offset(offset + got));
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
    }
  }

  void Sync() override {
    if (fsync(fd_) != 0) Fail("sync", name_, errno);
  }

 private:
  off_t Offset(uint64_t offset) const {
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
      Fail("seek", name_, EFBIG);
    }
    return static_cast<off_t>(offset);
  }

  int fd_;
  std::string name_;
};

}  // namespace

std::string PosixFiles::Resolve(const std::string& path) {
  DosPath dos = Split(path);
  std::string root = dos.absolute ? "/" : "";
  std::string exact = root;
  for (const std::string& part : dos.parts) exact = Append(exact, part);
  if (exact.empty()) exact = ".";
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return exact;

  // Some part differs in case or does not exist: walk the parts, reading a
  // directory only for a part whose exact name is not there.
  std::string resolved = root;
  bool missing = false;
  for (const std::string& part : dos.parts) {
    std::string candidate = Append(resolved, part);
    if (!missing && lstat(candidate.c_str(), &st) != 0) {
      std::string found = FindAnyCase(resolved, part);
      if (found.empty()) {
        missing = true;
      } else {
        candidate = Append(resolved, found);
      }
    }
    resolved = candidate;
  }
  return resolved.empty() ? "." : resolved;
}

std::unique_ptr<FileImpl> PosixFiles::DoOpen(const std::string& path,
                                             bool create) {
  std::string host = Resolve(path);
  int flags = create ? O_RDWR | O_CREAT : O_RDONLY;
  int fd;
  do {
    fd = open(host.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail("open", path, errno);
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
  return std::make_unique<PosixFile>(fd, path);
}

bool PosixFiles::DoExists(const std::string& path) {
  return IsRegular(Resolve(path));
}

void PosixFiles::DoRemove(const std::string& path) {
  if (unlink(Resolve(path).c_str()) != 0) Fail("delete", path, errno);
}

void PosixFiles::DoRename(const std::string& from, const std::string& to) {
  std::string old_host = Resolve(from);
  struct stat st;
  if (lstat(old_host.c_str(), &st) != 0) Fail("rename", from, errno);
  // An existing file of the new name in any case resolves to that file, so
  // the refusal below covers it too.
  std::string new_host = Resolve(to);
  std::string note = from + " to " + to;
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, old_host.c_str(), AT_FDCWD, new_host.c_str(),
                RENAME_NOREPLACE) == 0) {
    return;
  }
  if (errno != EINVAL && errno != ENOSYS) Fail("rename", note, errno);
#endif
  // Without the no-replace flag, a hard link refuses an existing name just
  // as atomically; a file system without links gets a check first.
  if (link(old_host.c_str(), new_host.c_str()) == 0) {
    if (unlink(old_host.c_str()) != 0) Fail("rename", note, errno);
    return;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP &&
      errno != EMLINK) {
    Fail("rename", note, errno);
  }
  if (lstat(new_host.c_str(), &st) == 0) Fail("rename", note, EEXIST);
  if (rename(old_host.c_str(), new_host.c_str()) != 0)
    Fail("rename", note, errno);
}

std::vector<std::string> PosixFiles::DoList(const std::string& directory) {
  std::string host = Resolve(directory);
  DIR* dir = opendir(host.c_str());
  if (dir == nullptr) Fail("list", directory, errno);
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st;
      regular = fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 &&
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

std::string PosixFiles::DoHostPath(const std::string& path) {
  std::string host = Resolve(path);
  if (host[0] == '/') return host;
  std::vector<char> cwd(4096);
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) Fail("host path", path, errno);
    cwd.resize(cwd.size() * 2);
  }
  std::string base = cwd.data();
  return host == "." ? base : Append(base, host);
}

}  // namespace platform
