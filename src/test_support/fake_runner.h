#ifndef TEST_SUPPORT_FAKE_RUNNER_H_
#define TEST_SUPPORT_FAKE_RUNNER_H_

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runner.h"

namespace test_support {

// Records every program run and hands it to a test's stand-in, which
// usually writes the helper's answer files into MemoryFiles. A stand-in
// gives the program's exit status, or nothing for 0.
class FakeRunner : public platform::Runner {
 public:
  using Program = std::function<int(const std::string& program,
                                    const std::vector<std::string>& args)>;
  explicit FakeRunner(platform::Seam& seam) : platform::Runner(seam) {}

  template <typename Standin>
  void SetProgram(Standin standin) {
    using Result = std::invoke_result_t<Standin&, const std::string&,
                                        const std::vector<std::string>&>;
    if constexpr (std::is_void_v<Result>) {
      program_ = [standin = std::move(standin)](
                     const std::string& program,
                     const std::vector<std::string>& args) mutable {
        standin(program, args);
        return 0;
      };
    } else {
      program_ = std::move(standin);
    }
  }
  const std::vector<std::vector<std::string>>& runs() const { return runs_; }

 protected:
  int DoRun(const std::string& program,
            const std::vector<std::string>& args) override {
    std::vector<std::string> line{program};
    line.insert(line.end(), args.begin(), args.end());
    runs_.push_back(line);
    return program_ ? program_(program, args) : 0;
  }

 private:
  Program program_;
  std::vector<std::vector<std::string>> runs_;
};

}  // namespace test_support

#endif  // TEST_SUPPORT_FAKE_RUNNER_H_
