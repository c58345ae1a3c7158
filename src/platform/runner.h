#ifndef PLATFORM_RUNNER_H_
#define PLATFORM_RUNNER_H_

#include <string>
#include <vector>

#include "platform/seam.h"

namespace platform {

// Runs a helper program with its arguments, directly (never through a
// shell, so no argument can change what runs), in the current directory,
// and waits for it. Its exit code is not looked at. A program that cannot
// be started is a failure. One operation of the seam.
class Runner {
 public:
  explicit Runner(Seam& seam) : seam_(seam) {}
  virtual ~Runner() = default;

  void Run(const std::string& program, const std::vector<std::string>& args);

 protected:
  virtual void DoRun(const std::string& program,
                     const std::vector<std::string>& args) = 0;

 private:
  Seam& seam_;
};

}  // namespace platform

#endif  // PLATFORM_RUNNER_H_
