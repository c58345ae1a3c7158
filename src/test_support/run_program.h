#ifndef TEST_SUPPORT_RUN_PROGRAM_H_
#define TEST_SUPPORT_RUN_PROGRAM_H_

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_support/scoped_temp_dir.h"

namespace test_support {

// What a real program run left: its exit status (128 + the signal when
// killed) and what it wrote to standard output and standard error.
struct ProgramRun {
  int code = -1;
  std::string out;
  std::string err;
};

// Runs the program at `path` with `argv` (argv[0] first) in the folder
// `cwd`, input from /dev/null, its output captured in files of a scratch
// folder of its own, so the folder it runs in gets none. Tests only.
inline ProgramRun RunProgram(const std::string& path,
                             const std::vector<std::string>& argv,
                             const std::filesystem::path& cwd) {
  test_support::ScopedTempDir capture;
  const std::filesystem::path out = capture.path() + "/stdout";
  const std::filesystem::path err = capture.path() + "/stderr";
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_RDONLY);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    dup2(null, STDIN_FILENO);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execv(path.c_str(), args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const auto slurp = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ProgramRun run;
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = slurp(out);
  run.err = slurp(err);
  return run;
}

}  // namespace test_support

#endif  // TEST_SUPPORT_RUN_PROGRAM_H_
