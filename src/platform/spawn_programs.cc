#include "platform/spawn_programs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/folders.h"

extern char** environ;

namespace platform {

namespace {

// The most kept of each captured stream, 1,048,576 bytes. Drain reads on past it and drops the
// rest, so a talkative program does not block on a full pipe.
constexpr size_t kKept = 1 << 20;

// The regular-file check matters because a directory can pass access with X_OK too.
bool IsProgram(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

// Monotonic, so setting the system clock does not move a deadline. 12 s and 345,678,901 ns give
// 12345.
int64_t NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// An entry of `extra` replaces an inherited one of the same name: with "LANG=C" in `extra`, an
// inherited "LANG=de" is left out. Names are compared up to the first "=".
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> all;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string entry = *variable;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& add : extra) {
      if (add.substr(0, add.find('=')) == name) replaced = true;
    }
    if (!replaced) all.push_back(entry);
  }
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

// The process group a run with forward_signals passes its signals on to.
volatile sig_atomic_t forward_to = 0;

// The negative number addresses the whole group. The child's group is not ours, so a Ctrl-C at the
// terminal reaches it only through here. A handler may call kill, which is async-signal-safe.
void Forward(int signal_number) {
  if (forward_to > 0) kill(-forward_to, signal_number);
}

// DoRun's `before` array and both of its loops use the count 4, so a change to this list must
// change them too.
constexpr int kForwarded[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// With 1,048,000 bytes kept there is room for 576, and the rest of the block is dropped. End of
// file or a real error clears `open`; an interrupted or empty read leaves it set for the next
// poll.
void Drain(int fd, std::string& kept, bool& open) {
  char buffer[8192];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    const size_t room = kKept > kept.size() ? kKept - kept.size() : 0;
    kept.append(buffer, std::min(room, static_cast<size_t>(n)));
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    open = false;
  }
}

}  // namespace

std::string SpawnPrograms::Find(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return IsProgram(name) ? name : "";
  const char* search = std::getenv("PATH");
  std::string folders = search ? search : "";
  size_t start = 0;
  // For "/a:/b" (5 characters) start goes 0, 3, 6 and the loop ends. Empty entries are skipped, so
  // they do not stand for the current directory.
  while (start <= folders.size()) {
    size_t colon = folders.find(':', start);
    if (colon == std::string::npos) colon = folders.size();
    const std::string folder = folders.substr(start, colon - start);
    if (!folder.empty() && IsProgram(JoinPath(folder, name)))
      return JoinPath(folder, name);
    start = colon + 1;
  }
  // Reached when PATH is unset or holds no match.
  for (const char* folder : kSystemProgramFolders) {
    if (IsProgram(JoinPath(folder, name))) return JoinPath(folder, name);
  }
  return "";
}

namespace {

// One run's child process and the parent's ends of its pipes, from its
// start to its end.
struct Child {
  pid_t pid = -1;
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  int in[2] = {-1, -1};
  int report[2] = {-1, -1};  // the child's errno when it could not start
  struct sigaction before[4];
  int start_error = 0;
  ssize_t reported = 0;  // bytes of start_error the child wrote
  int status = 0;
  bool timed_out = false;
};

// The child's side after fork: a process group of its own, so a time-out
// ends whatever it started too; the streams in place; then the program.
// Only what was made before the fork is used.
[[noreturn]] void BecomeProgram(const ProgramRun& run, const std::string& path,
                                Child& child, char** argv, char** envp) {
  setpgid(0, 0);
  signal(SIGPIPE, SIG_DFL);
  int error = 0;
  if (run.capture) {
    dup2(child.out[1], STDOUT_FILENO);
    dup2(child.err[1], STDERR_FILENO);
  }
  if (!run.input.empty()) {
    dup2(child.in[0], STDIN_FILENO);
  } else {
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, STDIN_FILENO);
  }
  if (!run.directory.empty() && chdir(run.directory.c_str()) != 0) {
    error = errno;
  } else {
    execve(path.c_str(), argv, envp);
    error = errno;
  }
  ssize_t ignored = write(child.report[1], &error, sizeof error);
  (void)ignored;
  _exit(127);
}

// From now until FinishChild the signals that end a run pass on to the
// child's process group.
void PassSignalsTo(Child& child) {
  forward_to = child.pid;
  struct sigaction pass = {};
  pass.sa_handler = Forward;
  sigemptyset(&pass.sa_mask);
  pass.sa_flags = SA_RESTART;
  for (int i = 0; i < 4; ++i) sigaction(kForwarded[i], &pass, &child.before[i]);
}

// Starts the program: pipes, fork and exec; in the parent the child's ends
// closed, signals passed on when asked, the input written and the child's
// report of its start read. False, with the reason in `result`, when it
// could not be started at all.
bool StartChild(const ProgramRun& run, const std::string& path, Child& child,
                ProgramResult& result) {
  std::vector<std::string> words{run.program};
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = Environment(run.environment);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  if (pipe2(child.report, O_CLOEXEC) != 0 ||
      (run.capture && (pipe2(child.out, O_CLOEXEC) != 0 ||
                       pipe2(child.err, O_CLOEXEC) != 0)) ||
      (!run.input.empty() && pipe2(child.in, O_CLOEXEC) != 0)) {
    result.end = ProgramResult::End::kNotStarted;
    result.reason = std::strerror(errno);
    return false;
  }
  child.pid = fork();
  if (child.pid == 0) BecomeProgram(run, path, child, argv.data(), envp.data());
  close(child.report[1]);
  if (run.capture) {
    close(child.out[1]);
    close(child.err[1]);
  }
  if (!run.input.empty()) close(child.in[0]);
  if (child.pid < 0) {
    result.end = ProgramResult::End::kNotStarted;
    result.reason = std::strerror(errno);
    for (int fd : {child.report[0], child.out[0], child.err[0], child.in[1]})
      if (fd >= 0) close(fd);
    return false;
  }
  setpgid(child.pid, child.pid);
  if (run.forward_signals) PassSignalsTo(child);
  if (!run.input.empty()) {
    // Small inputs only (a few lines): written at once, then closed.
    signal(SIGPIPE, SIG_IGN);
    ssize_t ignored = write(child.in[1], run.input.data(), run.input.size());
    (void)ignored;
    close(child.in[1]);
  }
  while ((child.reported = read(child.report[0], &child.start_error,
                                sizeof child.start_error)) < 0 &&
         errno == EINTR) {
  }
  close(child.report[0]);
  return true;
}

// Reads whatever the child's pipes hold within `wait` ms; poll's answer
// (0 when nothing came in that time).
int ReadPipes(Child& child, ProgramResult& result, bool& out_open,
              bool& err_open, int wait) {
  struct pollfd fds[2] = {{out_open ? child.out[0] : -1, POLLIN, 0},
                          {err_open ? child.err[0] : -1, POLLIN, 0}};
  const int ready = poll(fds, 2, wait);
  if (ready > 0) {
    if (fds[0].revents != 0) Drain(child.out[0], result.out, out_open);
    if (fds[1].revents != 0) Drain(child.err[0], result.err, err_open);
  }
  return ready;
}

// Waits for the child to end, reading its output meanwhile, calling
// while_running each tick, and killing its process group at the limit.
void AwaitChild(const ProgramRun& run, Child& child, ProgramResult& result) {
  const int64_t deadline =
      run.limit.count() > 0 ? NowMs() + run.limit.count() : 0;
  int64_t next_tick = NowMs() + run.tick.count();
  bool out_open = run.capture, err_open = run.capture;
  bool reaped = false;
  while (!reaped) {
    if (out_open || err_open) {
      int wait = 200;
      if (deadline != 0)
        wait = static_cast<int>(
            std::max<int64_t>(0, std::min<int64_t>(deadline - NowMs(), 200)));
      ReadPipes(child, result, out_open, err_open, wait);
    } else {
      const bool ticking = run.while_running && run.tick.count() > 0;
      const pid_t done = waitpid(child.pid, &child.status,
                                 deadline != 0 || ticking ? WNOHANG : 0);
      if (done == child.pid) break;
      if (done < 0 && errno != EINTR) break;
      if (deadline != 0 || ticking) {
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
      }
      if (ticking && NowMs() >= next_tick) {
        run.while_running();
        next_tick = NowMs() + run.tick.count();
      }
    }
    if (!reaped && (out_open || err_open) &&
        waitpid(child.pid, &child.status, WNOHANG) == child.pid) {
      // Ended; what it wrote last is still read, but a program it left
      // behind holding the pipes does not keep us waiting.
      reaped = true;
      for (int round = 0; round < 50 && (out_open || err_open); ++round) {
        if (ReadPipes(child, result, out_open, err_open, 10) <= 0) break;
      }
    }
    if (!reaped && deadline != 0 && NowMs() >= deadline) {
      child.timed_out = true;
      kill(-child.pid, SIGKILL);
      kill(child.pid, SIGKILL);
      while (waitpid(child.pid, &child.status, 0) < 0 && errno == EINTR) {
      }
      reaped = true;
    }
  }
}

// The signals and pipes given back, and how the program ended.
void FinishChild(const ProgramRun& run, Child& child, ProgramResult& result) {
  if (run.forward_signals) {
    for (int i = 0; i < 4; ++i)
      sigaction(kForwarded[i], &child.before[i], nullptr);
    forward_to = 0;
  }
  if (run.capture) {
    close(child.out[0]);
    close(child.err[0]);
  }
  if (child.reported == static_cast<ssize_t>(sizeof child.start_error) &&
      child.start_error != 0) {
    result.end = ProgramResult::End::kNotStarted;
    result.reason = std::strerror(child.start_error);
  } else if (child.timed_out) {
    result.end = ProgramResult::End::kTimedOut;
  } else if (WIFSIGNALED(child.status)) {
    result.end = ProgramResult::End::kSignalled;
    result.status = WTERMSIG(child.status);
  } else {
    result.status = WEXITSTATUS(child.status);
  }
}

}  // namespace

ProgramResult SpawnPrograms::DoRun(const ProgramRun& run) {
  ProgramResult result;
  const std::string path = Find(run.program);
  if (path.empty()) {
    result.end = ProgramResult::End::kNotStarted;
    result.reason = "not found";
    return result;
  }
  Child child;
  if (!StartChild(run, path, child, result)) return result;
  AwaitChild(run, child, result);
  FinishChild(run, child, result);
  return result;
}

}  // namespace platform
