#ifndef KIT_TESTING_KIT_FIXTURE_H_
#define KIT_TESTING_KIT_FIXTURE_H_

// The sysop's kit on the fakes: memory files and folders on one disk, fake
// programs, a fixed clock, captured standard streams, all on one seam.

#include <sstream>
#include <string>
#include <vector>

#include "kit/bbs/context.h"
#include "kit/commands/commands.h"
#include "test_support/fake_programs.h"
#include "test_support/memory_folders.h"
#include "test_support/test_platform.h"

namespace test_support {

struct KitFixture {
  test_support::TestPlatform host;
  test_support::MemoryFolders folders{host.seam, host.files};
  test_support::FakePrograms programs{host.seam};
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  kit::Context context{
      host.platform,          folders, programs, in, out, err, "/opt/tlm/bin",
      "/opt/tlm/bin/tlm-kit", false};

  // Runs a kit command line with fresh output streams.
  int Kit(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return kit::RunKit(context, args);
  }
};

}  // namespace test_support

#endif  // KIT_TESTING_KIT_FIXTURE_H_
