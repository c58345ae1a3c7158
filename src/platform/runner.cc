#include "platform/runner.h"

namespace platform {

void Runner::Run(const std::string& program,
                 const std::vector<std::string>& args) {
  seam_.Step("run", program);
  DoRun(program, args);
}

}  // namespace platform
