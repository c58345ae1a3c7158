#ifndef KIT_BBS_FILE_OPS_H_
#define KIT_BBS_FILE_OPS_H_

// The kit's whole-file operations on host paths, all through the platform
// seam (each open, read, write, rename is one step a sweep can fail or
// stop after). A file the kit changes is written whole under a name aside
// and renamed over the old one, so a reader (binkd, crashmail, the module)
// finds the old file or the new one, never half of either. A file is made
// with its mode in the call that makes it, so a password never stands in a
// file others can open, not even for a moment.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/bbs/context.h"

namespace kit {

// The name aside that WriteWhole writes before its rename, this process's
// own ("NAME.tlm-kit-new-PID"), so two commands writing one file never
// share it; one left by a stopped run is removed by the next write.
std::string AsideName(Context& context, const std::string& path);

// The whole file. A missing file is a failure (platform::Failure).
std::string ReadWhole(Context& context, const std::string& path);
// The whole file, or nullopt when there is no regular file of that name.
std::optional<std::string> ReadIfPresent(Context& context,
                                         const std::string& path);
// At most `limit` bytes from the start (a password file, which might be
// /dev/zero or a huge file, is never read whole).
std::string ReadStart(Context& context, const std::string& path, size_t limit);
// What was appended to a file since it was `offset` long ("" when it is
// missing or not longer).
std::string ReadFrom(Context& context, const std::string& path,
                     uint64_t offset);
// A query: a regular file's length, 0 when there is none.
uint64_t LengthOf(Context& context, const std::string& path);

// The names of the regular files in a folder; none when it is missing.
std::vector<std::string> RegularFiles(Context& context,
                                      const std::string& folder);

// The one way the kit removes a file that may be gone already: another
// process may remove it at the same moment (the BBS's server and every
// batch run tidy the same leftovers), or an earlier run did. False when it
// was gone, and then there is nothing to say; a file that stays is a
// failure. A file whose absence is itself a fault goes through
// folders.RemoveEntry.
bool RemoveIfThere(Context& context, const std::string& path);

// Writes the file whole aside (made new, exclusively, with `mode`) and
// renames it into place.
void WriteWhole(Context& context, const std::string& path,
                const std::string& bytes, unsigned mode);
// The same for a file that must not exist yet: KitError naming it when it
// does (the check and the rename are not one step: the kit's commands
// that make new files hold the BBS's run lock).
void WriteNew(Context& context, const std::string& path,
              const std::string& bytes, unsigned mode);
// Appends `bytes`; a new file is made with `mode` in the call that makes
// it, an existing one set to it when it has another.
void Append(Context& context, const std::string& path, const std::string& bytes,
            unsigned mode);

}  // namespace kit

#endif  // KIT_BBS_FILE_OPS_H_
