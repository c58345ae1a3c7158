#ifndef TEST_SUPPORT_SWEEP_H_
#define TEST_SUPPORT_SWEEP_H_

// Sweeping every file and process operation of a run: each one made to
// fail in turn (Seam::FailAt), and the run stopped dead right after each
// (Seam::CrashAfter). The trace of an undisturbed run says which
// operations there are; a table of the flow's steps says what a failure of
// each one must show.

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/seam.h"

namespace test_support {

enum class Disturbance { kNone, kFail, kCrash };

// What a disturbed run did.
struct Disturbed {
  int code = 0;                    // its exit code; 0 when it was stopped
  bool crashed = false;            // stopped right after the chosen operation
  std::vector<std::string> trace;  // the operations it did
};

// Runs `run` with its operation k (counted from 1, from the operations the
// seam has counted so far) made to fail, or stopped right after it; the
// seam runs undisturbed again afterwards. The seam must keep its trace.
inline Disturbed RunDisturbed(platform::Seam& seam, Disturbance disturbance,
                              long k, const std::function<int()>& run) {
  Disturbed outcome;
  const size_t traced = seam.trace().size();
  if (disturbance == Disturbance::kFail) seam.FailAt(seam.operations() + k);
  if (disturbance == Disturbance::kCrash)
    seam.CrashAfter(seam.operations() + k);
  try {
    outcome.code = run();
  } catch (const platform::Crash&) {
    outcome.crashed = true;
  }
  seam.FailAt(0);
  seam.CrashAfter(0);
  outcome.trace.assign(seam.trace().begin() + static_cast<long>(traced),
                       seam.trace().end());
  return outcome;
}

// The last operation to disturb of a run of `operations`: a stop after the
// last operation is a finished run.
inline long LastToSweep(Disturbance disturbance, long operations) {
  return disturbance == Disturbance::kCrash ? operations - 1 : operations;
}

// A row of a step table: an operation as the seam traces it ("verb name";
// the name may be a file name pattern, and "|" splits alternatives), and
// what its failure shows (a stage marker, a report). A row that may be
// absent names a step whose operation the run may have done already.
template <typename Shown>
struct StepRow {
  std::string operation;
  Shown shown;
  bool may_be_absent = false;
};

inline bool MatchesOperation(const std::string& patterns,
                             const std::string& operation) {
  size_t from = 0;
  while (from <= patterns.size()) {
    size_t bar = patterns.find('|', from);
    if (bar == std::string::npos) bar = patterns.size();
    const std::string pattern = patterns.substr(from, bar - from);
    if (fnmatch(pattern.c_str(), operation.c_str(), FNM_NOESCAPE) == 0)
      return true;
    from = bar + 1;
  }
  return false;
}

// What a failure of each operation of `trace` must show: the `shown` of
// the row it matches, in the order of the table; an operation the table
// does not name belongs to the step before it (`before_first` before the
// first row). Every row must be met (those that may be absent aside).
template <typename Shown>
std::vector<Shown> ExpectedFailures(const std::vector<std::string>& trace,
                                    const std::vector<StepRow<Shown>>& rows,
                                    Shown before_first) {
  std::vector<Shown> shown;
  size_t next = 0;
  Shown in_force = before_first;
  for (const std::string& operation : trace) {
    for (size_t row = next; row < rows.size(); ++row) {
      if (MatchesOperation(rows[row].operation, operation)) {
        in_force = rows[row].shown;
        next = row + 1;
        break;
      }
      if (!rows[row].may_be_absent) break;
    }
    shown.push_back(in_force);
  }
  while (next < rows.size() && rows[next].may_be_absent) ++next;
  EXPECT_EQ(next, rows.size())
      << "not in the run: " << rows[std::min(next, rows.size() - 1)].operation;
  return shown;
}

}  // namespace test_support

#endif  // TEST_SUPPORT_SWEEP_H_
