#include "upgrade/progress.h"

namespace upgrade {

std::string FailureReport(std::string_view program, const Progress& progress,
                          const core::Failure& failure) {
  // Host notes read "verb name: reason"; the step already names the file,
  // so only the reason is repeated.
  std::string reason = failure.what();
  size_t colon = reason.rfind(": ");
  if (colon != std::string::npos) reason.erase(0, colon + 2);
  std::string report(program);
  report += ": " + progress.step() + " failed: " + reason + ".";
  if (!progress.changes_follow()) return report + " Nothing was changed.";
  if (progress.done().empty())
    return report + " Nothing after this step was done.";
  return report + " " + progress.done() + "; nothing after this step was done.";
}

}  // namespace upgrade
