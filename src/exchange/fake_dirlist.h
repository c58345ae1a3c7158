#ifndef EXCHANGE_FAKE_DIRLIST_H_
#define EXCHANGE_FAKE_DIRLIST_H_

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/memory_files.h"

namespace exchange {

// Plays the directory-listing program on MemoryFiles, for tests: "IN dir
// TM" lists the dir's TM files into SCANIN.DAT, "OUT dir TM" leaves one
// more than the highest N.MSG of dir in SCANOUT.DAT. Reads the files
// without counting operations, as another process would.
inline void FakeDirlist(platform::MemoryFiles& files,
                        const std::vector<std::string>& args) {
  if (args.size() != 3) return;
  std::string directory = platform::MemoryFiles::Key(args[1]);
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  std::string listing;
  int32_t highest = 0;
  for (const auto& [key, bytes] : files.all()) {
    if (key.rfind(directory, 0) != 0) continue;
    std::string name = key.substr(directory.size());
    if (name.find('\\') != std::string::npos) continue;
    if (name.rfind(core::Upper(args[2]), 0) == 0) listing += name + "\r\n";
    size_t dot = name.find('.');
    if (dot != std::string::npos && dot > 0 && name.substr(dot) == ".MSG" &&
        name.find_first_not_of("0123456789") == dot) {
      highest =
          std::max(highest, static_cast<int32_t>(std::atol(name.c_str())));
    }
  }
  if (args[0] == "IN") {
    files.Put("SCANIN.DAT", listing);
  } else {
    std::string answer(4, '\0');
    core::PutInt32(answer, 0, highest + 1);
    files.Put("SCANOUT.DAT", answer);
  }
}

}  // namespace exchange

#endif  // EXCHANGE_FAKE_DIRLIST_H_
