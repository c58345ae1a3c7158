#include "platform/spawn_runner.h"

#include <signal.h>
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

// The running executable's directory, read once: it cannot change while
// the program runs.
const std::string& OwnDirectory() {
  static const std::string directory = [] {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string()
                                      : path.substr(0, slash + 1);
  }();
  return directory;
}

// What the started child needs, all made before it starts: between vfork and
// exec the child shares our memory and may make no allocation.
struct Start {
  const char* path;
  char* const* argv;
  int notes_fd;  // -1: standard error is shared
  const sigset_t* mask;
  volatile int error = 0;  // why the child could not start, else 0
};

// The child's side: each signal this program catches goes back to its
// default (an ignored one stays ignored, as a started program expects), its
// notes go where they are taken, the signal mask is the one we had, and the
// program replaces the child. Every signal stays blocked until then, so no
// handler of ours ever runs in the child. Only the standard signals are
// looked at: this program catches no real-time one.
[[noreturn]] void StartChild(Start* start) {
  for (int number = 1; number < SIGRTMIN; ++number) {
    struct sigaction now;
    if (sigaction(number, nullptr, &now) != 0) continue;
    if ((now.sa_flags & SA_SIGINFO) == 0 &&
        (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN))
      continue;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
  }
  if (start->notes_fd >= 0 && dup2(start->notes_fd, STDERR_FILENO) < 0) {
    start->error = errno;
    _exit(127);
  }
  sigprocmask(SIG_SETMASK, start->mask, nullptr);
  execve(start->path, start->argv, environ);
  start->error = errno;
  _exit(127);
}

// Starts the child with vfork: this program waits for it anyway, and
// without copying our page tables or resetting every signal one by one (as
// posix_spawn does) a start costs about a tenth of a millisecond less,
// which the co-ordinator's two DIRLIST runs per sending pay each time.
// Gives the child's pid, or -1 with errno set.
pid_t StartProgram(Start& start) {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &old);
  start.mask = &old;
  const pid_t pid = vfork();
  if (pid == 0) StartChild(&start);
  const int error = errno;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = error;
  return pid;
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
  const std::string& own = OwnDirectory();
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
  Start start{path.c_str(), argv.data(), taken ? fileno(taken.get()) : -1,
              nullptr};
  const pid_t pid = StartProgram(start);
  if (pid < 0) throw Failure("run " + program + ": " + std::strerror(errno));
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      throw Failure("run " + program + ": wait: " + std::strerror(errno));
  }
  if (start.error != 0)
    throw Failure("run " + program + ": " + std::strerror(start.error));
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
