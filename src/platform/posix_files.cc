#include "platform/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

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
  // Made at its length at once: every file a run names passes through here.
  std::string path;
  path.reserve(directory.size() + 1 + part.size());
  path += directory;
  if (directory.back() != '/') path += '/';
  path += part;
  return path;
}

// An absolute host path without "." and ".." parts, as the directories
// lie on disk: ".." goes to the parent of the folder reached so far as
// the system finds it, so a folder reached through a symbolic link has
// the parent of the link's target. Parts that do not exist yet stay as
// given.
std::string WithoutDotParts(const std::string& absolute) {
  std::string path = "/";
  size_t at = 0;
  while (at < absolute.size()) {
    size_t end = absolute.find('/', at);
    if (end == std::string::npos) end = absolute.size();
    const std::string part = absolute.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (char* real = realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
      }
      const size_t slash = path.rfind('/');
      path.erase(slash == 0 ? 1 : slash);
      continue;
    }
    path = Append(path, part);
  }
  return path;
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
  const size_t end = path.size();
  dos.parts.reserve(8);
  if (start < end && (path[start] == '\\' || path[start] == '/'))
    dos.absolute = true;
  auto separator = [&](size_t i) { return path[i] == '\\' || path[i] == '/'; };
  for (size_t i = start; i < end;) {
    while (i < end && separator(i)) ++i;
    size_t next = i;
    while (next < end && !separator(next)) ++next;
    if (next > i && !(next - i == 1 && path[i] == '.'))
      dos.parts.emplace_back(path, i, next - i);
    i = next;
  }
  return dos;
}

// What a directory held when it was last read, by upper-cased name (the
// variants of one name in byte order), with the stamp (device, inode,
// modification time to the nanosecond) it had then. Looking for a name
// that exists in no case would otherwise read the whole directory every
// time, which makes writing many new files into one directory quadratic.
//
// The rule that keeps it sound: a listing is used only while one stat of
// the directory, taken for that very look-up, still shows the same stamp.
// Any file made, removed or renamed there, by this program or another (a
// mailer adding packets), moves the directory's modification time, so the
// next look-up reads the directory again. The kernel gives a directory a
// fresh fine-grained time on the first change after its time was read, so
// two changes cannot share a stamp that was seen in between. This
// program's own change is applied to the listing, and the stamp taken
// right after it adopted, only when the listing was current just before
// the change; otherwise the listing is dropped and read again when needed.
struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  std::unordered_map<std::string, std::vector<std::string>> names;
};

std::unordered_map<std::string, Listing>& Listings() {
  static std::unordered_map<std::string, Listing> listings;
  return listings;
}

// Where each directory named in a path (as given, parts joined exactly) was
// found on disk, with the identity it had. It is used while the directory
// found still stats as the same directory (device and inode), so a
// directory removed, replaced or seen from another working directory is
// looked up afresh; a twin in another case made after the look-up is not
// preferred to the one already found.
struct KnownDirectory {
  std::string host;
  dev_t device = 0;
  ino_t inode = 0;
};

std::unordered_map<std::string, KnownDirectory>& KnownDirectories() {
  static std::unordered_map<std::string, KnownDirectory> known;
  return known;
}

// Host directories under a DirectoryHold, with how many holds each has.
// Their listings are taken as current without a stat, and this program's
// own changes are applied to them without one.
std::unordered_map<std::string, int>& Held() {
  static std::unordered_map<std::string, int> held;
  return held;
}

bool IsHeld(const std::string& host_directory) {
  return !Held().empty() && Held().count(host_directory) > 0;
}

// A held directory's own descriptor (O_PATH), taken when its first hold
// began: the names this run makes there are made relative to it, without
// walking the directory's path again for each.
std::unordered_map<std::string, int>& HeldDescriptors() {
  static std::unordered_map<std::string, int> descriptors;
  return descriptors;
}

// The descriptor to make `name` in `host_directory` through, and the name
// to give it: the held directory's and the bare name, else the current
// directory's and the whole host path.
std::pair<int, const char*> MakingPlace(const std::string& host_directory,
                                        const std::string& name,
                                        const std::string& host) {
  if (!HeldDescriptors().empty()) {
    auto held = HeldDescriptors().find(host_directory);
    if (held != HeldDescriptors().end()) return {held->second, name.c_str()};
  }
  return {AT_FDCWD, host.c_str()};
}

const char* DirectoryName(const std::string& directory) {
  return directory.empty() ? "." : directory.c_str();
}

bool StampOf(const std::string& directory, struct stat& st) {
  return stat(DirectoryName(directory), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Current(const Listing& listing, const struct stat& st) {
  return listing.device == st.st_dev && listing.inode == st.st_ino &&
         listing.modified.tv_sec == st.st_mtim.tv_sec &&
         listing.modified.tv_nsec == st.st_mtim.tv_nsec;
}

bool SameStamp(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The listing of `directory`, read again unless `st` (a stat of it taken
// just now) shows it unchanged. Null when the directory cannot be read.
Listing* CurrentListing(const std::string& directory, const struct stat& st) {
  auto& listings = Listings();
  auto cached = listings.find(directory);
  if (cached != listings.end() && Current(cached->second, st))
    return &cached->second;
  DIR* dir = opendir(DirectoryName(directory));
  if (dir == nullptr) {
    if (cached != listings.end()) listings.erase(cached);
    return nullptr;
  }
  Listing listing;
  listing.device = st.st_dev;
  listing.inode = st.st_ino;
  listing.modified = st.st_mtim;
  while (dirent* entry = readdir(dir)) {
    listing.names[UpperName(entry->d_name)].push_back(entry->d_name);
  }
  closedir(dir);
  for (auto& [upper, variants] : listing.names)
    std::sort(variants.begin(), variants.end());
  return &listings.insert_or_assign(directory, std::move(listing))
              .first->second;
}

// The name in the listing that matches `name`: the exact one if present,
// else the first in byte order of those equal in any case, so the choice is
// stable; "" when none does.
std::string Pick(const Listing& listing, const std::string& name) {
  auto found = listing.names.find(UpperName(name));
  if (found == listing.names.end()) return "";
  const std::vector<std::string>& variants = found->second;
  if (std::binary_search(variants.begin(), variants.end(), name)) return name;
  return variants.front();
}

// The name in `directory` that matches `name` in any case, or "".
std::string FindAnyCase(const std::string& directory, const std::string& name) {
  struct stat st;
  if (!StampOf(directory, st)) return "";
  Listing* listing = CurrentListing(directory, st);
  return listing == nullptr ? "" : Pick(*listing, name);
}

// A directory of a path as found on disk, with the stamp it had when its
// listing was last checked for this operation.
struct Place {
  std::string directory;  // host path of the directory ("" for the current one)
  bool listed = false;    // whether the listing was current at `checked`
  timespec checked{};
};

// A path resolved to the host, with where its last part lives.
struct Located {
  std::string host;
  std::string name;  // the last part as it is (or will be) on disk
  Place place;
  bool in_listing = false;  // the name was found in the place's listing
};

// The walk of the parts of `dos` before `end`: each part that exists in
// its case is taken as it is, a directory is read only for a part whose
// exact name is not there, and parts missing in every case stay as given.
std::string Walk(const DosPath& dos, size_t end, bool* complete) {
  std::string resolved = dos.absolute ? "/" : "";
  bool missing = false;
  struct stat st;
  for (size_t i = 0; i < end; ++i) {
    const std::string& part = dos.parts[i];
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
  if (complete != nullptr) *complete = !missing;
  return resolved;
}

// The exact join of the parts before the last: the key of the directory.
std::string DirectoryKey(const DosPath& dos) {
  std::string key;
  key.reserve(64);
  if (dos.absolute) key.push_back('/');
  for (size_t i = 0; i + 1 < dos.parts.size(); ++i) {
    if (!key.empty() && key.back() != '/') key.push_back('/');
    key += dos.parts[i];
  }
  return key;
}

// Finds the directory holding the last part of `dos` and checks its
// listing with one stat. Without a directory there (missing, or no
// directory) the place is not listed.
Place FindPlace(const DosPath& dos) {
  Place place;
  const std::string key = DirectoryKey(dos);
  struct stat st;
  auto& known = KnownDirectories();
  auto entry = known.find(key);
  if (entry != known.end() && IsHeld(entry->second.host)) {
    auto cached = Listings().find(entry->second.host);
    if (cached != Listings().end()) {
      place.directory = entry->second.host;
      place.listed = true;
      place.checked = cached->second.modified;
      return place;
    }
  }
  if (entry != known.end() && StampOf(entry->second.host, st) &&
      st.st_dev == entry->second.device && st.st_ino == entry->second.inode) {
    place.directory = entry->second.host;
  } else {
    if (entry != known.end()) known.erase(entry);
    bool complete = false;
    if (StampOf(key, st)) {
      place.directory = key;  // it exists as given
    } else {
      place.directory = Walk(dos, dos.parts.size() - 1, &complete);
      if (!complete || !StampOf(place.directory, st)) return place;
    }
    known.insert_or_assign(
        key, KnownDirectory{place.directory, st.st_dev, st.st_ino});
  }
  Listing* listing = CurrentListing(place.directory, st);
  place.listed = listing != nullptr;
  place.checked = st.st_mtim;
  return place;
}

// The last part of `dos` in `place`: as it is on disk in any case, or as
// given when it is new.
Located LocateIn(const DosPath& dos, const Place& place) {
  Located located;
  located.place = place;
  const std::string& given = dos.parts.back();
  auto cached =
      place.listed ? Listings().find(place.directory) : Listings().end();
  if (cached != Listings().end()) located.name = Pick(cached->second, given);
  located.in_listing = !located.name.empty();
  if (located.name.empty()) located.name = given;
  located.host = Append(place.directory, located.name);
  return located;
}

// Held directories by the text that names them in a path: everything
// before the path's last separator, exactly as written. A run names the
// files of a held directory always through the same text, so each name
// there is found without splitting the whole path again. The text decides
// the directory alone, as splitting it does.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
using Spellings =
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;

Spellings& HeldSpellings() {
  static Spellings spellings;
  return spellings;
}

// Where the directory text of `path` ends, when its last part is a plain
// name; npos otherwise.
size_t DirectoryTextEnd(const std::string& path) {
  // Searched from the end by hand: this runs for every file a run names.
  size_t cut = path.size();
  while (cut > 0 && path[cut - 1] != '\\' && path[cut - 1] != '/') --cut;
  cut = cut == 0 ? std::string::npos : cut - 1;
  if (cut == std::string::npos || cut + 1 == path.size()) return cut;
  if (path.size() - cut == 2 && path[cut + 1] == '.') return std::string::npos;
  return cut;
}

// The host directory of `path` when it lies in a held directory named so
// before; null otherwise.
const std::string* HeldDirectoryOf(const std::string& path) {
  if (Held().empty()) return nullptr;
  const size_t cut = DirectoryTextEnd(path);
  if (cut == std::string::npos || cut + 1 == path.size()) return nullptr;
  auto spelled = HeldSpellings().find(std::string_view(path).substr(0, cut));
  if (spelled == HeldSpellings().end() || !IsHeld(spelled->second))
    return nullptr;
  return &spelled->second;
}

void RememberSpelling(const std::string& path, const std::string& directory) {
  const size_t cut = DirectoryTextEnd(path);
  if (cut == std::string::npos || cut + 1 == path.size()) return;
  HeldSpellings().insert_or_assign(path.substr(0, cut), directory);
}

Located Locate(const std::string& path) {
  if (const std::string* directory = HeldDirectoryOf(path)) {
    auto cached = Listings().find(*directory);
    if (cached != Listings().end()) {
      Located located;
      located.place.directory = *directory;
      located.place.listed = true;
      located.place.checked = cached->second.modified;
      const std::string given = path.substr(DirectoryTextEnd(path) + 1);
      located.name = Pick(cached->second, given);
      located.in_listing = !located.name.empty();
      if (located.name.empty()) located.name = given;
      located.host = Append(*directory, located.name);
      return located;
    }
  }
  DosPath dos = Split(path);
  if (dos.parts.empty()) {
    Located located;
    located.host.push_back(dos.absolute ? '/' : '.');
    return located;
  }
  Located located = LocateIn(dos, FindPlace(dos));
  if (located.place.listed && IsHeld(located.place.directory))
    RememberSpelling(path, located.place.directory);
  return located;
}

// Brings the listing of a place in step with changes this program has just
// made there: applied when the listing is still the one checked before the
// change, with the stamp the directory has now; dropped otherwise.
void Adopt(const Place& place,
           std::initializer_list<std::pair<const std::string*, bool>> changes) {
  auto& listings = Listings();
  auto cached = listings.find(place.directory);
  if (cached == listings.end()) return;
  Listing& listing = cached->second;
  struct stat st;
  const bool held = IsHeld(place.directory);
  if (!place.listed || !SameStamp(listing.modified, place.checked) ||
      (!held && (!StampOf(place.directory, st) || st.st_dev != listing.device ||
                 st.st_ino != listing.inode))) {
    listings.erase(cached);
    return;
  }
  for (const auto& [name, added] : changes) {
    std::vector<std::string>& variants = listing.names[UpperName(*name)];
    auto at = std::lower_bound(variants.begin(), variants.end(), *name);
    bool present = at != variants.end() && *at == *name;
    if (added && !present) variants.insert(at, *name);
    if (!added && present) variants.erase(at);
    if (variants.empty()) listing.names.erase(UpperName(*name));
  }
  // A held listing keeps the stamp it was read with: once the hold ends,
  // the first look-up finds the directory changed and reads it again.
  if (!held) listing.modified = st.st_mtim;
}

// Whether the listing held the name when it was located, which is in the
// same operation: nothing has changed the listing since.
bool Listed(const Located& located) {
  return located.place.listed && located.in_listing;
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
void RenameNoReplace(const std::string& from, const std::string& to) {
  const DosPath old_dos = Split(from);
  const DosPath new_dos = Split(to);
  if (old_dos.parts.empty()) Fail("rename", from, EINVAL);
  if (new_dos.parts.empty()) Fail("rename", from + " to " + to, EEXIST);
  const Located old_file = LocateIn(old_dos, FindPlace(old_dos));
  // Both in one directory: the listing just checked serves the new name.
  // An existing file of the new name in any case resolves to that file, so
  // the refusal below covers it too.
  const bool one_directory = DirectoryKey(old_dos) == DirectoryKey(new_dos);
  const Located new_file =
      LocateIn(new_dos, one_directory ? old_file.place : FindPlace(new_dos));
  const std::string note = from + " to " + to;
  // Whichever way the rename succeeds, both listings follow it.
  auto renamed = [&] {
    if (old_file.place.directory == new_file.place.directory) {
      Adopt(old_file.place, {{&old_file.name, false}, {&new_file.name, true}});
    } else {
      Adopt(old_file.place, {{&old_file.name, false}});
      Adopt(new_file.place, {{&new_file.name, true}});
    }
  };
  auto fail = [&](int error) {
    // A missing old file is named alone, as there is nothing to move.
    struct stat st;
    if (error == ENOENT && lstat(old_file.host.c_str(), &st) != 0)
      Fail("rename", from, ENOENT);
    Fail("rename", note, error);
  };
  const char* old_host = old_file.host.c_str();
  const char* new_host = new_file.host.c_str();
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, old_host, AT_FDCWD, new_host, RENAME_NOREPLACE) ==
      0) {
    renamed();
    return;
  }
  if (errno != EINVAL && errno != ENOSYS) fail(errno);
#endif
  // Without the no-replace flag, a hard link refuses an existing name just
  // as atomically; a file system without links gets a check first.
  if (link(old_host, new_host) == 0) {
    if (unlink(old_host) != 0) {
      int error = errno;
      Adopt(new_file.place, {{&new_file.name, true}});
      Fail("rename", note, error);
    }
    renamed();
    return;
  }
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP &&
      errno != EMLINK) {
    fail(errno);
  }
  struct stat st;
  if (lstat(new_host, &st) == 0) Fail("rename", note, EEXIST);
  if (rename(old_host, new_host) != 0) fail(errno);
  renamed();
}

// A file made in its directory without a name (O_TMPFILE), linked in
// under its name once written. Where the file system cannot make such a
// file, it is written under the name with ".tmp" behind it, which no mail
// program takes, and renamed into place.
class UnnamedPosixFile : public PosixFile {
 public:
  UnnamedPosixFile(int fd, std::string path, std::string scratch)
      : PosixFile(fd, path, 0),
        path_(std::move(path)),
        scratch_(std::move(scratch)) {}

  void Publish() override {
    if (!scratch_.empty()) {
      RenameNoReplace(scratch_, path_);
      scratch_.clear();
      return;
    }
    const Located located = Locate(path_);
    if (Listed(located)) Fail("publish", path_, EEXIST);
    // The descriptor itself is linked where the kernel lets a program link
    // a file it made so (newer kernels, or with the right to read any
    // folder): one call, no /proc name to walk. Elsewhere the refusal comes
    // once and the /proc name serves for the rest of the run.
    static bool descriptor_refused = false;
    const auto [at, name] =
        MakingPlace(located.place.directory, located.name, located.host);
    if (!descriptor_refused) {
      if (linkat(fd(), "", at, name, AT_EMPTY_PATH) == 0) {
        Adopt(located.place, {{&located.name, true}});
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
    descriptor_refused = true;
    Adopt(located.place, {{&located.name, true}});
  }

 private:
  std::string path_;
  std::string scratch_;  // the fallback's DOS path, until published
};

}  // namespace

std::string PosixFiles::Resolve(const std::string& path) {
  return Locate(path).host;
}

std::unique_ptr<FileImpl> PosixFiles::DoOpen(const std::string& path,
                                             bool create) {
  const Located located = Locate(path);
  // Opening a name the listing holds makes nothing new in the directory.
  const bool may_add = create && !Listed(located);
  int fd;
  if (may_add) {
    // Most often the name is new: made exclusively, the file is known to be
    // an empty regular file without asking again.
    const auto [at, name] =
        MakingPlace(located.place.directory, located.name, located.host);
    do {
      fd = openat(at, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
      Adopt(located.place, {{&located.name, true}});
      return std::make_unique<PosixFile>(fd, path, 0);
    }
    if (errno != EEXIST) Fail("open", path, errno);
  }
  const int flags = create ? O_RDWR | O_CREAT : O_RDONLY;
  do {
    fd = open(located.host.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail("open", path, errno);
  if (may_add) Adopt(located.place, {{&located.name, true}});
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
  if (const std::string* held = HeldDirectoryOf(path)) {
    directory = *held;
  } else {
    const DosPath dos = Split(path);
    if (dos.parts.empty()) Fail("open", path, EISDIR);
    const auto known = KnownDirectories().find(DirectoryKey(dos));
    directory = known != KnownDirectories().end() ? known->second.host
                                                  : FindPlace(dos).directory;
  }
  const std::string here = ".";
  const std::string host_directory = DirectoryName(directory);
  const auto [at, name] = MakingPlace(directory, here, host_directory);
  int fd;
  do {
    fd = openat(at, name, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) return std::make_unique<UnnamedPosixFile>(fd, path, "");
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    Fail("open", path, errno);
#endif
  // A scratch left by a broken run is emptied: it was never published.
  const std::string scratch = path + ".tmp";
  const Located scratch_file = Locate(scratch);
  const bool may_add = !Listed(scratch_file);
  int scratch_fd;
  do {
    scratch_fd = open(scratch_file.host.c_str(),
                      O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (scratch_fd < 0 && errno == EINTR);
  if (scratch_fd < 0) Fail("open", scratch, errno);
  if (may_add) Adopt(scratch_file.place, {{&scratch_file.name, true}});
  return std::make_unique<UnnamedPosixFile>(scratch_fd, path, scratch);
}

bool PosixFiles::DoExists(const std::string& path) {
  const Located located = Locate(path);
  // A name the current listing does not hold is in no case there.
  if (located.place.listed && !Listed(located)) return false;
  struct stat st;
  return stat(located.host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void PosixFiles::DoRemove(const std::string& path) {
  const Located located = Locate(path);
  if (unlink(located.host.c_str()) != 0) Fail("delete", path, errno);
  Adopt(located.place, {{&located.name, false}});
}

void PosixFiles::DoRename(const std::string& from, const std::string& to) {
  RenameNoReplace(from, to);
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

std::vector<ListedFile> PosixFiles::DoListWithTimes(
    const std::string& directory) {
  std::string host = Resolve(directory);
  DIR* dir = opendir(host.c_str());
  if (dir == nullptr) Fail("list", directory, errno);
  std::vector<ListedFile> files;
  while (dirent* entry = readdir(dir)) {
    struct stat st;
    // A file gone since the directory was read is simply not listed.
    if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
      continue;
    files.push_back(
        {entry->d_name, FileTime{st.st_mtim.tv_sec, st.st_mtim.tv_nsec}});
  }
  closedir(dir);
  return files;
}

bool PosixFiles::DoHold(const std::string& directory, bool held) {
  // Each hold ends on the host directory it began on, whatever happens to
  // the directory in between; holds of one text nest.
  static std::unordered_map<std::string, std::vector<std::string>> begun;
  if (held) {
    // The place of a name in the directory: found, and its listing read, as
    // for any look-up there.
    DosPath dos = Split(directory);
    dos.parts.push_back("*");
    const Place place = FindPlace(dos);
    // A directory that cannot be read is not held: every look-up there
    // goes on asking the file system.
    if (!place.listed) return false;
    if (++Held()[place.directory] == 1) {
      const int fd = open(DirectoryName(place.directory),
                          O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (fd >= 0) HeldDescriptors()[place.directory] = fd;
    }
    begun[directory].push_back(place.directory);
    return true;
  }
  auto text = begun.find(directory);
  if (text == begun.end() || text->second.empty()) return false;
  const std::string host = text->second.back();
  text->second.pop_back();
  if (text->second.empty()) begun.erase(text);
  auto entry = Held().find(host);
  if (entry != Held().end() && --entry->second == 0) {
    Held().erase(entry);
    auto descriptor = HeldDescriptors().find(host);
    if (descriptor != HeldDescriptors().end()) {
      close(descriptor->second);
      HeldDescriptors().erase(descriptor);
    }
    std::erase_if(HeldSpellings(), [&host](const auto& spelled) {
      return spelled.second == host;
    });
  }
  return false;
}

std::string PosixFiles::DoHostPath(const std::string& path) {
  std::string host = Resolve(path);
  if (host[0] == '/') return WithoutDotParts(host);
  std::vector<char> cwd(4096);
  while (getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) Fail("host path", path, errno);
    cwd.resize(cwd.size() * 2);
  }
  std::string base = cwd.data();
  return WithoutDotParts(host == "." ? base : Append(base, host));
}

}  // namespace platform
