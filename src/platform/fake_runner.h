#ifndef PLATFORM_FAKE_RUNNER_H_
#define PLATFORM_FAKE_RUNNER_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/runner.h"

namespace platform {

// Records every program run and hands it to a test's stand-in, which
// usually writes the helper's answer files into MemoryFiles.
class FakeRunner : public Runner {
 public:
  using Program = std::function<void(const std::string& program,
                                     const std::vector<std::string>& args)>;
  explicit FakeRunner(Seam& seam) : Runner(seam) {}

  void SetProgram(Program program) { program_ = std::move(program); }
  const std::vector<std::vector<std::string>>& runs() const { return runs_; }

 protected:
  void DoRun(const std::string& program,
             const std::vector<std::string>& args) override {
    std::vector<std::string> line{program};
    line.insert(line.end(), args.begin(), args.end());
    runs_.push_back(line);
    if (program_) program_(program, args);
  }

 private:
  Program program_;
  std::vector<std::vector<std::string>> runs_;
};

}  // namespace platform

#endif  // PLATFORM_FAKE_RUNNER_H_
