#ifndef PLATFORM_DOS_PATH_H_
#define PLATFORM_DOS_PATH_H_

// DOS paths as the host's files are named by them: split into parts, and
// joined again as host paths. Text only; nothing here asks the disk but
// WithoutDotParts.

#include <string>
#include <vector>

namespace platform {

// A DOS path's parts, without empty and "." parts.
struct DosPath {
  bool absolute = false;
  std::vector<std::string> parts;
};

// "\" and "/" both separate; a drive prefix ("C:") names the host root,
// as does a leading separator.
DosPath SplitDosPath(const std::string& path);

// The exact join of the parts before the last: the key of the directory.
std::string DirectoryKey(const DosPath& dos);

// a to z upper-cased; every other byte kept.
std::string UpperName(const std::string& name);

// A host path and one part below it ("" is the current directory).
std::string AppendPart(const std::string& directory, const std::string& part);

// An absolute host path without "." and ".." parts, as the directories
// lie on disk: ".." goes to the parent of the folder reached so far as
// the system finds it, so a folder reached through a symbolic link has
// the parent of the link's target. Parts that do not exist yet stay as
// given.
std::string WithoutDotParts(const std::string& absolute);

// The name to open a host directory by: "." for the current one ("").
inline const char* DirectoryName(const std::string& directory) {
  return directory.empty() ? "." : directory.c_str();
}

}  // namespace platform

#endif  // PLATFORM_DOS_PATH_H_
