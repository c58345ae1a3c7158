/*
 * Resolves DOS paths to host paths without regard to case, caching directory listings and the
 * places where directories were found. Locate tries the held spellings first, and otherwise splits
 * the path, lets FindPlace settle the directory and LocateIn pick the name. A cached listing is
 * trusted after a stat shows the same stamp, or without one while the directory is held. After
 * changing a directory, a caller passes the Place it got beforehand to Adopt, which updates or
 * drops the listing. Hold and EndHold come in pairs and control the descriptors and spellings kept
 * for a directory.
 */
#include "platform/host_directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

using Listing = HostDirectories::Listing;

// Fills `st` for the caller to reuse. It follows symlinks, so a link to a directory counts as one.
bool StampOf(const std::string& directory, struct stat& st) {
  return stat(DirectoryName(directory), &st) == 0 && S_ISDIR(st.st_mode);
}

// Device and inode are compared as well as the time, so another directory put at the same path is
// not taken for the one that was read.
bool Current(const Listing& listing, const struct stat& st) {
  return listing.device == st.st_dev && listing.inode == st.st_ino &&
         listing.modified.tv_sec == st.st_mtim.tv_sec &&
         listing.modified.tv_nsec == st.st_mtim.tv_nsec;
}

bool SameStamp(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The name in the listing that matches `name`: the exact one if present,
// else the first in byte order of those equal in any case, so the choice is
// stable; "" when none does.
std::string Pick(const Listing& listing, const std::string& name) {
  auto found = listing.names.find(UpperName(name));
  if (found == listing.names.end()) return "";
  const std::vector<std::string>& variants = found->second;
  // Needs the variants sorted and not empty, which CurrentListing and Adopt both keep so. With
  // "README" and "ReadMe" on disk, "readme" gets "README", as "E" sorts before "e".
  if (std::binary_search(variants.begin(), variants.end(), name)) return name;
  return variants.front();
}

// Where the directory text of `path` ends, when its last part is a plain
// name; npos otherwise.
size_t DirectoryTextEnd(const std::string& path) {
  // Searched from the end by hand: this runs for every file a run names.
  size_t cut = path.size();
  while (cut > 0 && path[cut - 1] != '\\' && path[cut - 1] != '/') --cut;
  // For "IN\A.PKT" the loop stops at 3 and the result is 2, the length of "IN".
  cut = cut == 0 ? std::string::npos : cut - 1;
  // A path ending in a separator still returns its position, so callers must test for an empty
  // last part themselves.
  if (cut == std::string::npos || cut + 1 == path.size()) return cut;
  if (path.size() - cut == 2 && path[cut + 1] == '.') return std::string::npos;
  return cut;
}

}  // namespace

HostDirectories::~HostDirectories() {
  // Covers holds that were never ended; EndHold has already closed and removed the others.
  for (const auto& [directory, fd] : held_descriptors_) close(fd);
}

bool HostDirectories::IsHeld(const std::string& host_directory) const {
  return !held_.empty() && held_.count(host_directory) > 0;
}

// The answer is the remembered one, not checked against the disk here. The pointer lasts only
// until that entry is erased, which FindPlace may do.
const std::string* HostDirectories::KnownDirectoryOf(const DosPath& dos) {
  const auto known = known_.find(DirectoryKey(dos));
  return known != known_.end() ? &known->second.host : nullptr;
}

// The descriptor stays owned by this object, and the text points into the caller's `name` or
// `host`, which must outlive its use.
std::pair<int, const char*> HostDirectories::MakingPlace(
    const std::string& host_directory, const std::string& name,
    const std::string& host) {
  if (!held_descriptors_.empty()) {
    auto held = held_descriptors_.find(host_directory);
    if (held != held_descriptors_.end()) return {held->second, name.c_str()};
  }
  return {AT_FDCWD, host.c_str()};
}

HostDirectories::Listing* HostDirectories::CurrentListing(
    const std::string& directory, const struct stat& st) {
  auto& listings = listings_;
  auto cached = listings.find(directory);
  if (cached != listings.end() && Current(cached->second, st))
    return &cached->second;
  DIR* dir = opendir(DirectoryName(directory));
  if (dir == nullptr) {
    // The old listing is known to be stale by now, so it must not stay behind for a later look-up.
    if (cached != listings.end()) listings.erase(cached);
    return nullptr;
  }
  Listing listing;
  // The stamp was taken before the names are read. A change made during the reading therefore
  // shows as a different stamp at the next stat and causes a fresh read, instead of going
  // unnoticed.
  listing.device = st.st_dev;
  listing.inode = st.st_ino;
  listing.modified = st.st_mtim;
  while (dirent* entry = readdir(dir)) {
    listing.names[UpperName(entry->d_name)].push_back(entry->d_name);
  }
  closedir(dir);
  for (auto& [upper, variants] : listing.names)
    std::sort(variants.begin(), variants.end());
  // The pointer stays good until this directory's listing is erased; adding other listings does
  // not move it.
  return &listings.insert_or_assign(directory, std::move(listing))
              .first->second;
}

std::string HostDirectories::FindAnyCase(const std::string& directory,
                                         const std::string& name) {
  struct stat st;
  if (!StampOf(directory, st)) return "";
  Listing* listing = CurrentListing(directory, st);
  return listing == nullptr ? "" : Pick(*listing, name);
}

std::string HostDirectories::Walk(const DosPath& dos, size_t end,
                                  bool* complete) {
  std::string resolved = dos.absolute ? "/" : "";
  bool missing = false;
  struct stat st;
  for (size_t i = 0; i < end; ++i) {
    const std::string& part = dos.parts[i];
    std::string candidate = AppendPart(resolved, part);
    // Once one part is missing nothing below it can exist, so the rest is appended without asking
    // the disk. If "/IN" exists but holds no "new" in any case, the parts "in", "new" give
    // "/IN/new" and `complete` is false.
    if (!missing && lstat(candidate.c_str(), &st) != 0) {
      std::string found = FindAnyCase(resolved, part);
      if (found.empty()) {
        missing = true;
      } else {
        candidate = AppendPart(resolved, found);
      }
    }
    resolved = candidate;
  }
  if (complete != nullptr) *complete = !missing;
  return resolved;
}

// Tries the cheapest answer first: a held directory, then a remembered one that is still the same,
// then the path as given, then a walk. `dos` must have at least one part, since the walk's end is
// the part count less one.
HostDirectories::Place HostDirectories::FindPlace(const DosPath& dos) {
  Place place;
  const std::string key = DirectoryKey(dos);
  struct stat st;
  auto& known = known_;
  auto entry = known.find(key);
  if (entry != known.end() && IsHeld(entry->second.host)) {
    auto cached = listings_.find(entry->second.host);
    if (cached != listings_.end()) {
      place.directory = entry->second.host;
      place.listed = true;
      // No stat is made for a held directory; handing out the listing's own stamp lets Adopt
      // recognise it as unchanged.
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
      // The directory text is kept even though the place is not listed, so LocateIn can still
      // build a host path for the caller.
      if (!complete || !StampOf(place.directory, st)) return place;
    }
    known.insert_or_assign(
        key, KnownDirectory{place.directory, st.st_dev, st.st_ino});
  }
  // Every way to this point has left in `st` a successful stat of place.directory, so no second
  // one is needed.
  Listing* listing = CurrentListing(place.directory, st);
  place.listed = listing != nullptr;
  place.checked = st.st_mtim;
  return place;
}

HostDirectories::Located HostDirectories::LocateIn(const DosPath& dos,
                                                   const Place& place) {
  Located located;
  located.place = place;
  const std::string& given = dos.parts.back();
  // An unlisted place must not use a listing that may remain under the same path, so the name is
  // then taken as given.
  auto cached =
      place.listed ? listings_.find(place.directory) : listings_.end();
  if (cached != listings_.end()) located.name = Pick(cached->second, given);
  located.in_listing = !located.name.empty();
  if (located.name.empty()) located.name = given;
  located.host = AppendPart(place.directory, located.name);
  return located;
}

const std::string* HostDirectories::HeldDirectoryOf(const std::string& path) {
  if (held_.empty()) return nullptr;
  const size_t cut = DirectoryTextEnd(path);
  if (cut == std::string::npos || cut + 1 == path.size()) return nullptr;
  // Looking up by string_view avoids building a string for each file. The pointer returned below
  // is into spellings_, and EndHold may erase it.
  auto spelled = spellings_.find(std::string_view(path).substr(0, cut));
  if (spelled == spellings_.end() || !IsHeld(spelled->second)) return nullptr;
  return &spelled->second;
}

void HostDirectories::RememberSpelling(const std::string& path,
                                       const std::string& directory) {
  const size_t cut = DirectoryTextEnd(path);
  if (cut == std::string::npos || cut + 1 == path.size()) return;
  spellings_.insert_or_assign(path.substr(0, cut), directory);
}

HostDirectories::Located HostDirectories::Locate(const std::string& path) {
  if (const std::string* directory = HeldDirectoryOf(path)) {
    auto cached = listings_.find(*directory);
    if (cached != listings_.end()) {
      Located located;
      located.place.directory = *directory;
      located.place.listed = true;
      located.place.checked = cached->second.modified;
      // HeldDirectoryOf has already ruled out npos and an empty last part, so the cut is valid
      // here.
      const std::string given = path.substr(DirectoryTextEnd(path) + 1);
      located.name = Pick(cached->second, given);
      located.in_listing = !located.name.empty();
      if (located.name.empty()) located.name = given;
      located.host = AppendPart(*directory, located.name);
      return located;
    }
  }
  DosPath dos = SplitDosPath(path);
  // The root or the current directory itself has no last part to find, and FindPlace could not
  // take an empty list.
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

void HostDirectories::Adopt(
    const Place& place,
    std::initializer_list<std::pair<const std::string*, bool>> changes) {
  auto& listings = listings_;
  auto cached = listings.find(place.directory);
  if (cached == listings.end()) return;
  Listing& listing = cached->second;
  struct stat st;
  const bool held = IsHeld(place.directory);
  // The listing survives only if it is the very one checked before the change. A directory not
  // held must also still be the same one on disk; that stat supplies the new stamp below, while a
  // held one leaves `st` unfilled.
  if (!place.listed || !SameStamp(listing.modified, place.checked) ||
      (!held && (!StampOf(place.directory, st) || st.st_dev != listing.device ||
                 st.st_ino != listing.inode))) {
    listings.erase(cached);
    return;
  }
  for (const auto& [name, added] : changes) {
    // A rename fits in one call, as the old name removed and the new one added. Inserting at the
    // lower bound keeps the order Pick searches by.
    std::vector<std::string>& variants = listing.names[UpperName(*name)];
    auto at = std::lower_bound(variants.begin(), variants.end(), *name);
    bool present = at != variants.end() && *at == *name;
    if (added && !present) variants.insert(at, *name);
    if (!added && present) variants.erase(at);
    // Also clears the empty entry that the subscript above creates for an unknown name; Pick takes
    // the front of any entry it finds.
    if (variants.empty()) listing.names.erase(UpperName(*name));
  }
  // A held listing keeps the stamp it was read with: once the hold ends,
  // the first look-up finds the directory changed and reads it again.
  if (!held) listing.modified = st.st_mtim;
}

bool HostDirectories::Hold(const std::string& directory) {
  // The place of a name in the directory: found, and its listing read, as
  // for any look-up there.
  DosPath dos = SplitDosPath(directory);
  // A placeholder last part, so that the directory part is the whole of `directory`; nothing of
  // that name has to exist.
  dos.parts.push_back("*");
  const Place place = FindPlace(dos);
  // A directory that cannot be read is not held: every look-up there
  // goes on asking the file system.
  if (!place.listed) return false;
  if (++held_[place.directory] == 1) {
    const int fd =
        open(DirectoryName(place.directory), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // The hold stands even if the open fails; MakingPlace then falls back to the whole host path.
    if (fd >= 0) held_descriptors_[place.directory] = fd;
  }
  begun_[directory].push_back(place.directory);
  return true;
}

void HostDirectories::EndHold(const std::string& directory) {
  auto text = begun_.find(directory);
  if (text == begun_.end() || text->second.empty()) return;
  // Copied, because the pop below destroys the original. Popping the last entry ends the innermost
  // hold of this text: after two holds of "IN", the first EndHold lowers the count to 1 and keeps
  // the descriptor, and the second closes it.
  const std::string host = text->second.back();
  text->second.pop_back();
  if (text->second.empty()) begun_.erase(text);
  auto entry = held_.find(host);
  if (entry != held_.end() && --entry->second == 0) {
    held_.erase(entry);
    auto descriptor = held_descriptors_.find(host);
    if (descriptor != held_descriptors_.end()) {
      close(descriptor->second);
      held_descriptors_.erase(descriptor);
    }
    // The same text may lead to another directory later, so its spellings must not outlast the
    // hold and serve a new one. The listing stays cached, subject to the stat check again.
    std::erase_if(spellings_, [&host](const auto& spelled) {
      return spelled.second == host;
    });
  }
}

}  // namespace platform
