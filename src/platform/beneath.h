#ifndef PLATFORM_BENEATH_H_
#define PLATFORM_BENEATH_H_

// Host paths below one folder, reached without following a symlink. The
// folder itself is found as its path says (a symlink on the way to it is
// the host's own layout); every part below it must be a real entry: a
// symlink there is refused, never followed, so a program running as root
// in a folder another user can change only ever touches that folder's own
// files. Paths elsewhere are taken as they stand.

#include <dirent.h>

#include <string>

namespace platform {

class Beneath {
 public:
  // The folder below which no symlink is followed: an absolute path
  // without "." or ".." parts; "" for none.
  void SetRoot(std::string root) { root_ = std::move(root); }
  const std::string& root() const { return root_; }

  // Where the last part of a host path lives: below the root, a descriptor
  // of its folder reached part by part from the root, each part a real
  // folder, and the bare last part; elsewhere (or the root itself) the
  // current folder's AT_FDCWD and the whole path. When a part on the way
  // cannot be reached, `error` holds the errno (ELOOP for a symlink, whose
  // path `symlink` names).
  class Place {
   public:
    Place() = default;
    ~Place();
    Place(Place&& other) noexcept;
    Place& operator=(Place&&) = delete;
    Place(const Place&) = delete;

    int at = -100;  // AT_FDCWD
    std::string name;
    bool confined = false;  // below the root: use the no-follow flags
    int error = 0;
    std::string symlink;
    // What a failure ELOOP of an operation on `host` through this place
    // names: the symlink on the way, else `host` itself when confined (the
    // no-follow flags met a symlink as its last part); "" elsewhere.
    std::string Symlink(const std::string& host) const;
    // The errno of a failed no-follow operation on the last part: ELOOP
    // when that part is a symlink (opening one as a folder says ENOTDIR).
    int Why(int error) const;
  };
  Place Find(const std::string& host) const;
  // Whether the host path lies below the root (not the root itself).
  bool Below(const std::string& host) const;
  // The folder `host` opened for reading its entries (a failure "list
  // SHOWN: ..." when it cannot be), reached as Find reaches it.
  // `*confined` tells whether its entries lie below the root, where a
  // symlink among them is not to be followed either.
  DIR* OpenListing(const std::string& host, const std::string& shown,
                   bool* confined) const;

 private:
  std::string root_;
};

// The note of a failed operation on `path`: "VERB PATH: REASON", where
// ELOOP with a `symlink` named reads "SYMLINK is a symlink, never followed".
std::string FailureNote(const char* verb, const std::string& path, int error,
                        const std::string& symlink = "");

}  // namespace platform

#endif  // PLATFORM_BENEATH_H_
