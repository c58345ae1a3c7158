#ifndef PLATFORM_HOST_DIRECTORIES_H_
#define PLATFORM_HOST_DIRECTORIES_H_

#include <sys/stat.h>

#include <ctime>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos_path.h"

namespace platform {

// What one PosixFiles knows of the host's directories, so that a run
// naming many files in a few directories does not read or walk them again
// for each: their listings, where each directory a path names was found,
// and the directories under a DirectoryHold with their descriptors and the
// texts that name them. Each object keeps its own; nothing is shared
// between objects or kept for the process.
class HostDirectories {
 public:
  HostDirectories() = default;
  // Closes the descriptors of the held directories.
  ~HostDirectories();
  HostDirectories(const HostDirectories&) = delete;
  HostDirectories& operator=(const HostDirectories&) = delete;

  // A directory of a path as found on disk, with the stamp it had when its
  // listing was last checked for this operation.
  struct Place {
    std::string
        directory;        // host path of the directory ("" for the current one)
    bool listed = false;  // whether the listing was current at `checked`
    timespec checked{};
  };

  // A path resolved to the host, with where its last part lives.
  struct Located {
    std::string host;
    std::string name;  // the last part as it is (or will be) on disk
    Place place;
    bool in_listing = false;  // the name was found in the place's listing
  };

  // The host path of a DOS path and where its last part lives: parts that
  // exist in their case on disk, the rest as given.
  Located Locate(const std::string& path);
  // Finds the directory holding the last part of `dos` and checks its
  // listing with one stat. Without a directory there (missing, or no
  // directory) the place is not listed.
  Place FindPlace(const DosPath& dos);
  // The last part of `dos` in `place`: as it is on disk in any case, or as
  // given when it is new.
  Located LocateIn(const DosPath& dos, const Place& place);
  // Brings the listing of a place in step with changes this program has
  // just made there (name, added or removed): applied when the listing is
  // still the one checked before the change, with the stamp the directory
  // has now; dropped otherwise.
  void Adopt(
      const Place& place,
      std::initializer_list<std::pair<const std::string*, bool>> changes);
  // The descriptor to make `name` in `host_directory` through, and the name
  // to give it: the held directory's and the bare name, else the current
  // directory's and the whole host path.
  std::pair<int, const char*> MakingPlace(const std::string& host_directory,
                                          const std::string& name,
                                          const std::string& host);
  // The host directory of `path` when it lies in a held directory named so
  // before; null otherwise.
  const std::string* HeldDirectoryOf(const std::string& path);
  // Where the directory of `dos` was found before; null when it was not.
  const std::string* KnownDirectoryOf(const DosPath& dos);
  // Starts a hold of the DOS directory; false (and no hold) when it cannot
  // be read. Each hold ends on the host directory it began on, whatever
  // happens to the directory in between; holds of one text nest.
  bool Hold(const std::string& directory);
  void EndHold(const std::string& directory);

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

  // Whether the kernel refused to link a file by its descriptor once: the
  // refusal comes once and the /proc name serves for the rest of the run.
  bool descriptor_link_refused = false;

 private:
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

  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };

  bool IsHeld(const std::string& host_directory) const;
  // The listing of `directory`, read again unless `st` (a stat of it taken
  // just now) shows it unchanged. Null when the directory cannot be read.
  Listing* CurrentListing(const std::string& directory, const struct stat& st);
  // The name in `directory` that matches `name` in any case, or "".
  std::string FindAnyCase(const std::string& directory,
                          const std::string& name);
  // The walk of the parts of `dos` before `end`: each part that exists in
  // its case is taken as it is, a directory is read only for a part whose
  // exact name is not there, and parts missing in every case stay as given.
  std::string Walk(const DosPath& dos, size_t end, bool* complete);
  void RememberSpelling(const std::string& path, const std::string& directory);

  std::unordered_map<std::string, Listing> listings_;
  std::unordered_map<std::string, KnownDirectory> known_;
  // Host directories under a DirectoryHold, with how many holds each has.
  // Their listings are taken as current without a stat, and this program's
  // own changes are applied to them without one.
  std::unordered_map<std::string, int> held_;
  // A held directory's own descriptor (O_PATH), taken when its first hold
  // began: the names this run makes there are made relative to it, without
  // walking the directory's path again for each.
  std::unordered_map<std::string, int> held_descriptors_;
  // Held directories by the text that names them in a path: everything
  // before the path's last separator, exactly as written. A run names the
  // files of a held directory always through the same text, so each name
  // there is found without splitting the whole path again. The text decides
  // the directory alone, as splitting it does.
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>
      spellings_;
  // The host directory each hold of a DOS text began on, innermost last.
  std::unordered_map<std::string, std::vector<std::string>> begun_;
};

// Whether the listing held the name when it was located, which is in the
// same operation: nothing has changed the listing since.
inline bool Listed(const HostDirectories::Located& located) {
  return located.place.listed && located.in_listing;
}

}  // namespace platform

#endif  // PLATFORM_HOST_DIRECTORIES_H_
