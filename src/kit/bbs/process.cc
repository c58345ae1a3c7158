#include "kit/bbs/process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "kit/bbs/glyphs.h"
#include "platform/failure.h"

namespace kit {

namespace {

std::string LastLine(const std::string& text) {
  size_t end = text.size();
  while (end > 0) {
    size_t start = text.rfind('\n', end - 1);
    start = start == std::string::npos ? 0 : start + 1;
    std::string line =
        OneLine(std::string_view(text).substr(start, end - start));
    if (!line.empty()) return line;
    if (start == 0) break;
    end = start - 1;
  }
  return "";
}

std::string SignalName(int number) {
  const char* name = sigabbrev_np(number);
  return name != nullptr ? "SIG" + std::string(name) : std::to_string(number);
}

}  // namespace

std::string Ran::LastWords() const {
  std::string line = LastLine(err);
  return line.empty() ? LastLine(out) : line;
}

std::string ChildPath() {
  const char* own = std::getenv("PATH");
  std::string path = own != nullptr ? own : "";
  const std::string around = ":" + path + ":";
  for (const char* folder : platform::kSystemProgramFolders) {
    if (around.find(":" + std::string(folder) + ":") != std::string::npos)
      continue;
    if (!path.empty()) path += ":";
    path += folder;
  }
  return path;
}

Ran RunProgram(Bbs& bbs, const Invocation& invocation) {
  bbs.RefuseSymlinkedMailFiles();
  platform::ProgramRun run;
  run.program = invocation.program;
  run.args = invocation.args;
  run.directory = invocation.directory;
  run.limit = invocation.limit;
  run.input = invocation.input;
  run.capture = invocation.capture;
  run.environment = invocation.environment;
  run.environment.push_back("PATH=" + ChildPath());
  Ran ran;
  platform::ProgramResult result;
  const auto started = std::chrono::steady_clock::now();
  try {
    result = bbs.context().programs.Run(run);
  } catch (const platform::Failure& failure) {
    result.end = platform::ProgramResult::End::kNotStarted;
    result.reason = failure.what();
  }
  ran.milliseconds =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count());
  ran.end = result.end;
  ran.status = result.status;
  ran.out = bbs.Redact(result.out);
  ran.err = bbs.Redact(result.err);
  using End = platform::ProgramResult::End;
  switch (result.end) {
    case End::kExited:
      break;
    case End::kTimedOut:
      ran.problem = invocation.what + " did not finish in " +
                    std::to_string(invocation.limit.count()) +
                    " s and was stopped";
      break;
    case End::kNotStarted:
      ran.problem =
          invocation.what + " could not start: " + bbs.Redact(result.reason);
      break;
    case End::kSignalled:
      ran.problem =
          invocation.what + " was ended by signal " + SignalName(result.status);
      break;
  }
  if (!ran.problem.empty()) {
    const std::string said = ran.LastWords();
    if (!said.empty()) ran.problem += " (it said: " + said + ")";
  }
  return ran;
}

}  // namespace kit
