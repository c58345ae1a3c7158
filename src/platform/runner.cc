/*
 * Reports the run to the seam, then starts the program and turns any status but 0 into a Failure;
 * death by signal 11 shows as 139.
 */
#include "platform/runner.h"

#include <string>

#include "platform/failure.h"

namespace platform {

void Runner::Run(const std::string& program,
                 const std::vector<std::string>& args) {
  seam_.Step("run", program);
  const int status = DoRun(program, args);
  if (status != 0)
    throw Failure("run " + program + ": exit status " + std::to_string(status));
}

}  // namespace platform
