#include <gtest/gtest.h>

#include <chrono>

#include "platform/spawn_programs.h"

namespace platform {
namespace {

ProgramResult Shell(const std::string& script, int limit_ms = 0,
                    const std::string& directory = "") {
  Seam seam;
  SpawnPrograms programs(seam);
  ProgramRun run;
  run.program = "/bin/sh";
  run.args = {"-c", script};
  run.limit = std::chrono::milliseconds(limit_ms);
  run.directory = directory;
  run.environment = {"TLM_TEST_VALUE=here"};
  return programs.Run(run);
}

TEST(SpawnProgramsTest, CapturesWhatItSaidWhereAndHowItEnded) {
  // The script touches each setting once: both streams, the working folder, the added variable and
  // the exit status.
  const ProgramResult said = Shell(
      "echo out; echo err >&2; pwd; echo $TLM_TEST_VALUE; exit 3", 0, "/tmp");
  EXPECT_EQ(said.end, ProgramResult::End::kExited);
  EXPECT_EQ(said.status, 3);
  EXPECT_EQ(said.out, "out\n/tmp\nhere\n");
  EXPECT_EQ(said.err, "err\n");
  const ProgramResult crashed = Shell("kill -SEGV $$");
  EXPECT_EQ(crashed.end, ProgramResult::End::kSignalled);
  // 11 is SIGSEGV: for a signalled end, status holds the signal's number.
  EXPECT_EQ(crashed.status, 11);
  Seam seam;
  SpawnPrograms programs(seam);
  ProgramRun nothing;
  nothing.program = "/nonexistent/program";
  const ProgramResult missing = programs.Run(nothing);
  EXPECT_EQ(missing.end, ProgramResult::End::kNotStarted);
  EXPECT_EQ(Shell("exit 0", 0, "/nonexistent").end,
            ProgramResult::End::kNotStarted);
  // Counts only the run of the missing program: a failed start is still one step, and the Shell
  // calls used other seams.
  EXPECT_EQ(seam.operations(), 1);
}

TEST(SpawnProgramsTest, ATimeOutEndsTheProgramAndWhatItStarted) {
  const auto started = std::chrono::steady_clock::now();
  // The child's own child holds the pipes too: both are stopped.
  const ProgramResult slow = Shell("sleep 30 & echo begun; sleep 30", 300);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(slow.end, ProgramResult::End::kTimedOut);
  EXPECT_EQ(slow.out, "begun\n");
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(SpawnProgramsTest, FindsSystemProgramsOffPath) {
  Seam seam;
  SpawnPrograms programs(seam);
  EXPECT_EQ(programs.Find("sh").empty(), false);
  EXPECT_EQ(programs.Find("no-such-program-here"), "");
}

}  // namespace
}  // namespace platform
