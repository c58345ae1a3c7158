#ifndef UPGRADE_PROGRESS_H_
#define UPGRADE_PROGRESS_H_

#include <string>
#include <string_view>

#include "core/failure.h"

namespace upgrade {

// The step a converter is at, named so that its failure report can say what
// failed, and whether any file had been touched by then. A converter sets
// the step right before each operation that can fail.
class Progress {
 public:
  void Begin(std::string step) { step_ = std::move(step); }
  // From the step begun next on, files on disk may change.
  void ChangesFollow() { changes_follow_ = true; }
  // A whole part of the work is finished, e.g. "TOLM.GBL was converted".
  void Done(std::string what) { done_ = std::move(what); }

  const std::string& step() const { return step_; }
  bool changes_follow() const { return changes_follow_; }
  const std::string& done() const { return done_; }

 private:
  std::string step_ = "start";
  bool changes_follow_ = false;
  std::string done_;
};

// The one-line report of a converter that stopped: the program, the step,
// the host's reason and what that means for the files, e.g. "GAMEUPG: rename
// TOLM.GBL to TOLMGBL.OLD failed: file exists. Nothing after this step was
// done."
std::string FailureReport(std::string_view program, const Progress& progress,
                          const core::Failure& failure);

}  // namespace upgrade

#endif  // UPGRADE_PROGRESS_H_
