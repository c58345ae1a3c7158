#include "platform/beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/failure.h"

namespace platform {

Beneath::Place::~Place() {
  if (at >= 0) close(at);
}

Beneath::Place::Place(Place&& other) noexcept
    : at(other.at),
      name(std::move(other.name)),
      confined(other.confined),
      error(other.error),
      symlink(std::move(other.symlink)) {
  other.at = AT_FDCWD;
}

bool Beneath::Below(const std::string& host) const {
  return !root_.empty() && host.size() > root_.size() + 1 &&
         host.compare(0, root_.size(), root_) == 0 &&
         (root_.back() == '/' || host[root_.size()] == '/');
}

Beneath::Place Beneath::Find(const std::string& host) const {
  Place place;
  if (!Below(host)) {
    place.name = host;
    return place;
  }
  place.confined = true;
  const size_t start = root_.back() == '/' ? root_.size() : root_.size() + 1;
  const size_t last = host.find_last_of('/');
  place.name = host.substr(last + 1);
  std::string reached = root_;
  int fd;
  do {
    fd = open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    place.error = errno;
    return place;
  }
  size_t from = start;
  while (from <= last) {
    const size_t slash = host.find('/', from);
    const std::string part = host.substr(from, slash - from);
    from = slash + 1;
    if (part.empty() || part == ".") continue;
    reached += "/" + part;
    // ".." would climb out of the folder: no path the kit makes has one.
    int next = part == ".."
                   ? (errno = EXDEV, -1)
                   : openat(fd, part.c_str(),
                            O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      int error = errno;
      struct stat st;
      if (part != ".." &&
          fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISLNK(st.st_mode)) {
        error = ELOOP;
        place.symlink = reached;
      }
      close(fd);
      place.error = error;
      return place;
    }
    close(fd);
    fd = next;
  }
  place.at = fd;
  return place;
}

DIR* Beneath::OpenListing(const std::string& host, const std::string& shown,
                          bool* confined) const {
  const Place below = Find(host);
  if (below.error != 0)
    throw Failure(FailureNote("list", shown, below.error, below.symlink));
  *confined = below.confined || host == root_;
  int fd;
  do {
    fd = openat(
        below.at, below.name.c_str(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC | (below.confined ? O_NOFOLLOW : 0));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = below.Why(errno);
    throw Failure(FailureNote("list", shown, error, below.Symlink(host)));
  }
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    close(fd);
    throw Failure(FailureNote("list", shown, error));
  }
  return dir;
}

std::string Beneath::Place::Symlink(const std::string& host) const {
  if (!confined) return "";
  return symlink.empty() ? host : symlink;
}

int Beneath::Place::Why(int error) const {
  struct stat st;
  if (confined && (error == ENOTDIR || error == ELOOP) &&
      fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISLNK(st.st_mode))
    return ELOOP;
  return error;
}

std::string FailureNote(const char* verb, const std::string& path, int error,
                        const std::string& symlink) {
  std::string note = std::string(verb) + " " + path + ": ";
  if (error == ELOOP && !symlink.empty())
    return note + symlink + " is a symlink, never followed";
  return note + std::strerror(error);
}

}  // namespace platform
