#ifndef TEST_SUPPORT_DIRLIST_PROGRAM_H_
#define TEST_SUPPORT_DIRLIST_PROGRAM_H_

#include <string>
#include <vector>

#include "exchange/scan_answers.h"
#include "platform/seam.h"
#include "test_support/memory_files.h"

namespace test_support {

// The real DIRLIST run on a BBS's in-memory files, as the program TLM-IBBS
// starts: its operations go through a seam of its own, as another process's
// would, so they are not counted among the run's. Gives its exit code,
// which the runner looks at; its message is not kept.
inline int RunDirlist(test_support::MemoryFiles& files,
                      const std::vector<std::string>& args) {
  platform::Seam seam;
  test_support::MemoryFiles same_disk(seam, files);
  std::string notes;
  return exchange::Dirlist(same_disk, args, notes);
}

}  // namespace test_support

#endif  // TEST_SUPPORT_DIRLIST_PROGRAM_H_
