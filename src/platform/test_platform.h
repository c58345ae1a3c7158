#ifndef PLATFORM_TEST_PLATFORM_H_
#define PLATFORM_TEST_PLATFORM_H_

#include "platform/console.h"
#include "platform/fake_runner.h"
#include "platform/fixed_clock.h"
#include "platform/memory_files.h"
#include "platform/platform.h"
#include "platform/scripted_keys.h"

namespace platform {

// The fakes bundled: memory files, a bare screen, scripted keys, a fake
// runner and a fixed clock, all on one seam.
struct TestPlatform {
  Seam seam;
  MemoryFiles files{seam};
  Console console;
  ScriptedKeys keys;
  FakeRunner runner{seam};
  FixedClock clock;
  Platform platform{seam, files, console, keys, runner, clock};

  std::string Row(int row) const { return console.screen().RowText(row); }
};

}  // namespace platform

#endif  // PLATFORM_TEST_PLATFORM_H_
