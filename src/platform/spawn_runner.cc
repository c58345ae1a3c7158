#include "platform/spawn_runner.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/failure.h"
#include "platform/posix_files.h"

extern char** environ;

namespace platform {

namespace {

bool IsProgram(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::string OwnDirectory() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

std::string SpawnRunner::Find(const std::string& program) {
  if (program.empty()) return "";
  if (program.find_first_of("\\/") != std::string::npos) {
    std::string path = PosixFiles::Resolve(program);
    return IsProgram(path) ? path : "";
  }
  // The programs of this system are installed side by side, so one beside
  // us wins over a namesake elsewhere.
  std::string own = OwnDirectory();
  if (!own.empty()) {
    std::string path = PosixFiles::Resolve(own + program);
    if (IsProgram(path)) return path;
  }
  const char* search = std::getenv("PATH");
  std::string directories = search ? search : "/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t colon = directories.find(':', start);
    std::string directory = directories.substr(start, colon - start);
    std::string path = (directory.empty() ? "." : directory) + "/" + program;
    if (IsProgram(path)) return path;
    if (colon == std::string::npos) return "";
    start = colon + 1;
  }
}

int SpawnRunner::DoRun(const std::string& program,
                       const std::vector<std::string>& args) {
  std::string path = Find(program);
  if (path.empty()) throw Failure("run " + program + ": program not found");
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The child's notes into a nameless scratch file, read back after it
  // ended; without one, the child shares standard error.
  std::unique_ptr<FILE, int (*)(FILE*)> taken(
      notes_ != nullptr ? std::tmpfile() : nullptr, std::fclose);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (taken)
    posix_spawn_file_actions_adddup2(&actions, fileno(taken.get()),
                                     STDERR_FILENO);
  pid_t pid;
  int error =
      posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw Failure("run " + program + ": " + std::strerror(error));
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      throw Failure("run " + program + ": wait: " + std::strerror(errno));
  }
  if (taken) {
    std::rewind(taken.get());
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, taken.get())) > 0)
      notes_->write(buffer, static_cast<std::streamsize>(n));
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace platform
