#ifndef PLATFORM_RUNNER_H_
#define PLATFORM_RUNNER_H_

#include <string>
#include <vector>

#include "platform/seam.h"

namespace platform {

// Runs a helper program with its arguments, directly (never through a
// shell, so no argument can change what runs), in the current directory,
// and waits for it. A program that cannot be started, or that ends with
// an exit status other than 0 or by a signal, is a failure: its answer
// files are not to be trusted. One operation of the seam.
class Runner {
 public:
  explicit Runner(Seam& seam) : seam_(seam) {}
  virtual ~Runner() = default;

  void Run(const std::string& program, const std::vector<std::string>& args);

 protected:
  // Gives the program's exit status, or 128 + the signal that ended it.
  virtual int DoRun(const std::string& program,
                    const std::vector<std::string>& args) = 0;

 private:
  Seam& seam_;
};

}  // namespace platform

#endif  // PLATFORM_RUNNER_H_
