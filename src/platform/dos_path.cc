/*
 * Takes DOS paths apart and builds host paths and directory keys from text. SplitDosPath yields
 * the parts that DirectoryKey joins again with "/", while WithoutDotParts works on host paths and
 * grows its result through AppendPart. Letter case is kept except in UpperName.
 */
#include "platform/dos_path.h"

#include <cstdlib>

namespace platform {

namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string UpperName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = Upper(c);
  return upper;
}

std::string AppendPart(const std::string& directory, const std::string& part) {
  if (directory.empty()) return part;
  // Made at its length at once: every file a run names passes through here.
  std::string path;
  path.reserve(directory.size() + 1 + part.size());
  path += directory;
  // The slash is added only where it is missing, so "/" and "a" give "/a", not "//a".
  if (directory.back() != '/') path += '/';
  path += part;
  return path;
}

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
      // Resolved before the last part is cut: if /a/link points to /x/y, "/a/link/.." is /x, not
      // /a. For a path that does not exist realpath gives null, and the parent is taken from the
      // text. The buffer comes from malloc, so it is freed here.
      if (char* real = realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
      }
      const size_t slash = path.rfind('/');
      // Keeps the leading slash: "/a" becomes "/", and ".." at the root stays at the root.
      path.erase(slash == 0 ? 1 : slash);
      continue;
    }
    path = AppendPart(path, part);
  }
  return path;
}

DosPath SplitDosPath(const std::string& path) {
  DosPath dos;
  size_t start = 0;
  // "C:\MAIL\.\IN" becomes absolute with the parts MAIL and IN. "C:MAIL" is absolute too, since
  // the prefix alone decides it.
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
    // Trailing separators leave next equal to i and add no part. Only a lone "." is dropped; ".."
    // stays as a part.
    if (next > i && !(next - i == 1 && path[i] == '.'))
      dos.parts.emplace_back(path, i, next - i);
    i = next;
  }
  return dos;
}

std::string DirectoryKey(const DosPath& dos) {
  std::string key;
  key.reserve(64);
  if (dos.absolute) key.push_back('/');
  // Written as i + 1 < size because size() - 1 would wrap around for a path without parts.
  // "\MAIL\IN" gives "/MAIL", "\IN" gives "/", and "IN" gives the empty key.
  for (size_t i = 0; i + 1 < dos.parts.size(); ++i) {
    if (!key.empty() && key.back() != '/') key.push_back('/');
    key += dos.parts[i];
  }
  return key;
}

}  // namespace platform
