#ifndef PLATFORM_SPAWN_PROGRAMS_H_
#define PLATFORM_SPAWN_PROGRAMS_H_

// The host's helper programs behind platform::Programs.

#include <string>

#include "platform/programs.h"

namespace platform {

// The host's own: fork and exec with pipes.
class SpawnPrograms : public Programs {
 public:
  explicit SpawnPrograms(Seam& seam) : Programs(seam) {}
  std::string Find(const std::string& name) override;

 protected:
  ProgramResult DoRun(const ProgramRun& run) override;
};

}  // namespace platform

#endif  // PLATFORM_SPAWN_PROGRAMS_H_
