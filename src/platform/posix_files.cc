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
#include <set>
#include <unordered_map>

#include "platform/failure.h"

namespace platform {

namespace {

[[noreturn]] void Fail(const char* verb, const std::string& name, int error) {
  throw Failure(std::string(verb) + " " + name + ": " + std::strerror(error));
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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

// What a directory held when it was last read, by upper-cased name, with
// the stamp (device, inode, modification time) it had just before. Looking
// for a name that exists in no case would otherwise read the whole
// directory every time, which makes writing many new files into one
// directory quadratic. The stamp is checked on every use, so a change by
// another program makes the next look-up read the directory again; the
// program's own changes are applied to a listing that was current.
struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  std::unordered_map<std::string, std::set<std::string>> names;
};

std::unordered_map<std::string, Listing>& Listings() {
  static std::unordered_map<std::string, Listing> listings;
  return listings;
}

bool StampOf(const std::string& directory, struct stat& st) {
  return stat(directory.empty() ? "." : directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Current(const Listing& listing, const struct stat& st) {
  return listing.device == st.st_dev && listing.inode == st.st_ino &&
         listing.modified.tv_sec == st.st_mtim.tv_sec &&
         listing.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The name in `directory` that matches `name` in any case, or "" when none
// does. Of several, the first in byte order, so the choice is stable.
std::string FindAnyCase(const std::string& directory, const std::string& name,
                        const struct stat* known = nullptr) {
  struct stat st;
  if (known != nullptr) {
    st = *known;
  } else if (!StampOf(directory, st)) {
    return "";
  }
  auto& listings = Listings();
  auto cached = listings.find(directory);
  if (cached == listings.end() || !Current(cached->second, st)) {
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) return "";
    Listing listing;
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    listing.modified = st.st_mtim;
    while (dirent* entry = readdir(dir)) {
      listing.names[UpperName(entry->d_name)].insert(entry->d_name);
    }
    closedir(dir);
    cached = listings.insert_or_assign(directory, std::move(listing)).first;
  }
  auto found = cached->second.names.find(UpperName(name));
  return found == cached->second.names.end() ? "" : *found->second.begin();
}

// Keeps the listing of a host path's directory in step with a change this
// program makes there: taken before the change, applied after it.
class ListingChange {
 public:
  explicit ListingChange(const std::string& host) {
    size_t slash = host.rfind('/');
    directory_ = slash == std::string::npos ? "" : slash == 0 ? "/" : host.substr(0, slash);
    name_ = slash == std::string::npos ? host : host.substr(slash + 1);
    auto cached = Listings().find(directory_);
    struct stat st;
    current_ = cached != Listings().end() && StampOf(directory_, st) && Current(cached->second, st);
  }
  void Added() { Apply(true); }
  void Removed() { Apply(false); }

 private:
  void Apply(bool added) {
    auto cached = Listings().find(directory_);
    if (cached == Listings().end()) return;
    struct stat st;
    if (!current_ || !StampOf(directory_, st)) {
      Listings().erase(cached);
      return;
    }
    std::set<std::string>& variants = cached->second.names[UpperName(name_)];
    if (added) {
      variants.insert(name_);
    } else {
      variants.erase(name_);
      if (variants.empty()) cached->second.names.erase(UpperName(name_));
    }
    cached->second.modified = st.st_mtim;
  }

  std::string directory_;
  std::string name_;
  bool current_ = false;
};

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
  if (exact.empty()) exact.push_back('.');
  struct stat st;
  if (lstat(exact.c_str(), &st) == 0) return exact;

  // Usually only the last part is new (a file about to be created): its
  // directory exists as given, so only that directory is searched.
  if (!dos.parts.empty()) {
    std::string parent = root;
    for (size_t i = 0; i + 1 < dos.parts.size(); ++i) parent = Append(parent, dos.parts[i]);
    if (parent.empty() ||
        (lstat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
      std::string found = FindAnyCase(parent, dos.parts.back(), parent.empty() ? nullptr : &st);
      return Append(parent, found.empty() ? dos.parts.back() : found);
    }
  }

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
  ListingChange change(host);
  int fd;
  do {
    fd = open(host.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail("open", path, errno);
  if (create) change.Added();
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
  std::string host = Resolve(path);
  ListingChange change(host);
  if (unlink(host.c_str()) != 0) Fail("delete", path, errno);
  change.Removed();
}

void PosixFiles::DoRename(const std::string& from, const std::string& to) {
  std::string old_host = Resolve(from);
  struct stat st;
  if (lstat(old_host.c_str(), &st) != 0) Fail("rename", from, errno);
  // An existing file of the new name in any case resolves to that file, so
  // the refusal below covers it too.
  std::string new_host = Resolve(to);
  std::string note = from + " to " + to;
  ListingChange gone(old_host), added(new_host);
  // Whichever way the rename succeeds, both listings follow it.
  struct Applied {
    ListingChange& gone;
    ListingChange& added;
    bool done = false;
    ~Applied() {
      if (done) {
        gone.Removed();
        added.Added();
      }
    }
  } applied{gone, added};
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, old_host.c_str(), AT_FDCWD, new_host.c_str(),
                RENAME_NOREPLACE) == 0) {
    applied.done = true;
    return;
  }
  if (errno != EINVAL && errno != ENOSYS) Fail("rename", note, errno);
#endif
  // Without the no-replace flag, a hard link refuses an existing name just
  // as atomically; a file system without links gets a check first.
  if (link(old_host.c_str(), new_host.c_str()) == 0) {
    if (unlink(old_host.c_str()) != 0) Fail("rename", note, errno);
    applied.done = true;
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
