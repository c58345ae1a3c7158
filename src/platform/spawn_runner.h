#ifndef PLATFORM_SPAWN_RUNNER_H_
#define PLATFORM_SPAWN_RUNNER_H_

#include <string>
#include <vector>

#include "platform/runner.h"

namespace platform {

// Starts helper programs with posix_spawn and an argument vector, never a
// shell, and waits for them. A program is looked for first beside the
// running executable (in any letter case), then on PATH; a name holding
// a "\" or "/" is a path. The child shares the current directory and the
// standard streams. Not found, or not started: Failure.
class SpawnRunner : public Runner {
 public:
  explicit SpawnRunner(Seam& seam) : Runner(seam) {}

  // The host path that Run would start, or "" when there is none.
  static std::string Find(const std::string& program);

 protected:
  int DoRun(const std::string& program,
            const std::vector<std::string>& args) override;
};

}  // namespace platform

#endif  // PLATFORM_SPAWN_RUNNER_H_
