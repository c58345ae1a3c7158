#ifndef TEST_SUPPORT_TEST_PLATFORM_H_
#define TEST_SUPPORT_TEST_PLATFORM_H_

#include "platform/console.h"
#include "platform/platform.h"
#include "test_support/fake_runner.h"
#include "test_support/fixed_clock.h"
#include "test_support/memory_files.h"
#include "test_support/scripted_keys.h"

namespace test_support {

// The fakes bundled: memory files, a bare screen, scripted keys, a fake
// runner and a fixed clock, all on one seam.
struct TestPlatform {
  platform::Seam seam;
  MemoryFiles files{seam};
  platform::Console console;
  ScriptedKeys keys;
  FakeRunner runner{seam};
  FixedClock clock;
  platform::Platform platform{seam, files, console, keys, runner, clock};

  std::string Row(int row) const { return console.screen().RowText(row); }
};

}  // namespace test_support

#endif  // TEST_SUPPORT_TEST_PLATFORM_H_
