#ifndef EXCHANGE_SCAN_ANSWERS_H_
#define EXCHANGE_SCAN_ANSWERS_H_

#include <string>
#include <vector>

#include "platform/files.h"

namespace exchange {

// The work of the DIRLIST program, which TLM-IBBS runs to look into a
// directory, on any Files. The arguments are the words after the program
// name:
//   IN <dir> <prefix>   SCANIN.DAT: the regular files of dir whose names
//                       begin with prefix (any case), upper-cased, oldest
//                       first (ties by name), one per CR LF line.
//   OUT <dir> <prefix>  SCANOUT.DAT: a 32-bit little-endian free message
//                       number N, above every N.MSG of dir and above the
//                       high-water mark kept in 1.MSG, and at least 2.
//                       Names numbered past 32 bits are passed over; a
//                       message numbered 2147483647 leaves no N, a
//                       failure.
// Both answers go into the current directory. <dir> is a DOS path, found
// whatever its letter case. Gives 0, or non-zero with a message line added
// to `notes` and no answer file when the directory cannot be read. The
// notes are plain text rather than a stream, so the program that only runs
// this builds no stream or locale at start.
int Dirlist(platform::Files& files, const std::vector<std::string>& args,
            std::string& notes);

}  // namespace exchange

#endif  // EXCHANGE_SCAN_ANSWERS_H_
