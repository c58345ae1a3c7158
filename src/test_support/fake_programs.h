#ifndef TEST_SUPPORT_FAKE_PROGRAMS_H_
#define TEST_SUPPORT_FAKE_PROGRAMS_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/programs.h"

namespace test_support {

// Records every program run and hands it to the test's stand-in for that
// program (by the name or path it was run as, or by its last path part),
// which usually writes the program's answer files into MemoryFiles and
// gives the result. A program without a stand-in exits 0 with no output.
// Find knows the programs given stand-ins (as "/usr/bin/NAME") and those
// named by SetInstalled.
class FakePrograms : public platform::Programs {
 public:
  using Standin =
      std::function<platform::ProgramResult(const platform::ProgramRun&)>;
  explicit FakePrograms(platform::Seam& seam) : platform::Programs(seam) {}

  void SetProgram(const std::string& name, Standin standin) {
    standins_[name] = std::move(standin);
  }
  void SetInstalled(const std::string& name, const std::string& path) {
    installed_[name] = path;
  }
  const std::vector<platform::ProgramRun>& runs() const { return runs_; }

  std::string Find(const std::string& name) override {
    if (name.find('/') != std::string::npos) return name;
    const auto installed = installed_.find(name);
    if (installed != installed_.end()) return installed->second;
    return standins_.count(name) != 0 ? "/usr/bin/" + name : "";
  }

 protected:
  platform::ProgramResult DoRun(const platform::ProgramRun& run) override {
    runs_.push_back(run);
    auto found = standins_.find(run.program);
    if (found == standins_.end()) {
      const size_t slash = run.program.rfind('/');
      if (slash != std::string::npos)
        found = standins_.find(run.program.substr(slash + 1));
    }
    if (found == standins_.end()) return {};
    return found->second(run);
  }

 private:
  std::map<std::string, Standin> standins_;
  std::map<std::string, std::string> installed_;
  std::vector<platform::ProgramRun> runs_;
};

}  // namespace test_support

#endif  // TEST_SUPPORT_FAKE_PROGRAMS_H_
