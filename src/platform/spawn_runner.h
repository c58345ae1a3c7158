#ifndef PLATFORM_SPAWN_RUNNER_H_
#define PLATFORM_SPAWN_RUNNER_H_

#include <ostream>
#include <string>
#include <vector>

#include "platform/runner.h"

namespace platform {

// Starts helper programs with an argument vector, never a shell, and waits for
// them. A program is looked for first beside the running executable (in any
// letter case), then on PATH; a name holding a "\" or "/" is a path. The child
// shares the current directory and the standard streams. Not found, or not
// started: Failure.
class SpawnRunner : public Runner {
 public:
  explicit SpawnRunner(Seam& seam) : Runner(seam) {}

  // The host path that Run would start, or "" when there is none.
  static std::string Find(const std::string& program);

  // From now on a child's standard error is taken and written to `notes`
  // once the child has ended (nullptr: shared again). For a standard error
  // that is the live screen's terminal, where a child's note would be
  // drawn over.
  void TakeChildNotes(std::ostream* notes) { notes_ = notes; }

 protected:
  int DoRun(const std::string& program,
            const std::vector<std::string>& args) override;

 private:
  std::ostream* notes_ = nullptr;
};

}  // namespace platform

#endif  // PLATFORM_SPAWN_RUNNER_H_
