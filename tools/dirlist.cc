#include "dirlist.h"

#include <string>
#include <vector>

#include "exchange/dirlist.h"
#include "platform/posix_files.h"
#include "platform/seam.h"

int DirlistMain(const std::vector<std::string>& args, std::string& notes) {
  platform::Seam seam;
  platform::PosixFiles files(seam);
  return exchange::Dirlist(files, args, notes);
}
