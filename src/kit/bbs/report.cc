#include "kit/bbs/report.h"

#include <algorithm>
#include <ostream>

#include "kit/bbs/glyphs.h"

namespace kit {

void Report::Fail(std::string_view message) {
  const std::string line = OneLine(bbs_.Redact(message));
  if (std::find(failures_.begin(), failures_.end(), line) != failures_.end())
    return;
  failures_.push_back(line);
  bbs_.Log(command_, "PROBLEM " + line);
}

void Report::Wait(std::string_view message) {
  const std::string line = OneLine(bbs_.Redact(message));
  if (std::find(waits_.begin(), waits_.end(), line) != waits_.end()) return;
  waits_.push_back(line);
  bbs_.Log(command_, "WAITING " + line);
}

void Report::FailIfStillThere(const std::string& path, std::string_view message,
                              std::string_view gone) {
  for (const Unsettled& unsettled : unsettled_) {
    if (unsettled.path == path) return;
  }
  unsettled_.push_back({path, std::string(message), std::string(gone)});
}

void Report::Settle() {
  for (const Unsettled& unsettled : unsettled_) {
    if (bbs_.context().folders.Status(unsettled.path))
      Fail(unsettled.line);
    else
      bbs_.Log(command_, "gone by the end of the run (" + unsettled.gone +
                             "): " + unsettled.line);
  }
  unsettled_.clear();
}

bool Report::FailedWith(std::string_view text) const {
  return std::any_of(
      failures_.begin(), failures_.end(),
      [&](const std::string& f) { return f.find(text) != std::string::npos; });
}

int Report::Finish() {
  Settle();
  std::ostream& err = bbs_.context().err;
  for (const std::string& line : failures_) err << "tlm-kit: " << line << "\n";
  for (const std::string& line : waits_) err << "tlm-kit: " << line << "\n";
  err.flush();
  const int code = !failures_.empty() ? kExitFail
                   : !waits_.empty()  ? kExitWait
                                      : kExitOk;
  bbs_.Log(command_, "exit " + std::to_string(code));
  return code;
}

std::string AgeText(uint64_t seconds) {
  if (seconds < 120) return std::to_string(seconds) + " s";
  if (seconds < 2 * 3600) return std::to_string(seconds / 60) + " min";
  if (seconds < 2 * 86400) return std::to_string(seconds / 3600) + " h";
  return std::to_string(seconds / 86400) + " days";
}

void Note(Bbs& bbs, const std::string& command, const std::string& text) {
  const std::string line = OneLine(bbs.Redact(text));
  bbs.context().err << "tlm-kit: " << line << "\n";
  bbs.Log(command, line);
}

}  // namespace kit
