/*
 * Runs the listing helper on real files: DirlistMain puts the POSIX file layer over a seam and
 * passes the arguments unchanged to exchange::Dirlist, whose return value becomes the exit code.
 */
#include "dirlist.h"

#include <string>
#include <vector>

#include "exchange/scan_answers.h"
#include "platform/posix_files.h"
#include "platform/seam.h"

const char kDirlistUsage[] =
    "Usage: DIRLIST IN|OUT <directory> <prefix>\n"
    "The directory-listing helper that TLM-IBBS runs, with the module's\n"
    "folder as the current directory; a sysop may run it to see what the\n"
    "module will see.\n"
    "\n"
    "  IN         writes SCANIN.DAT: the files of <directory> whose names\n"
    "             begin with <prefix>, oldest first, one upper-cased name a\n"
    "             line\n"
    "  OUT        writes SCANOUT.DAT: the next free netmail message number\n"
    "             in <directory>\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Exit codes: 0 written, 1 the directory could not be read or the answer\n"
    "not written, 2 wrong command line.\n";

int DirlistMain(const std::vector<std::string>& args, std::string& notes) {
  // The seam comes first because the file layer is built from it; both end with the call, so no
  // state passes from one run to the next.
  platform::Seam seam;
  platform::PosixFiles files(seam);
  return exchange::Dirlist(files, args, notes);
}
