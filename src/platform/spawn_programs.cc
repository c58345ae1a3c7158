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

constexpr size_t kKept = 1 << 20;

bool IsProgram(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

int64_t NowMs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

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

void Forward(int signal_number) {
  if (forward_to > 0) kill(-forward_to, signal_number);
}

constexpr int kForwarded[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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
  while (start <= folders.size()) {
    size_t colon = folders.find(':', start);
    if (colon == std::string::npos) colon = folders.size();
    const std::string folder = folders.substr(start, colon - start);
    if (!folder.empty() && IsProgram(JoinPath(folder, name)))
      return JoinPath(folder, name);
    start = colon + 1;
  }
  for (const char* folder : kSystemProgramFolders) {
    if (IsProgram(JoinPath(folder, name))) return JoinPath(folder, name);
  }
  return "";
}

ProgramResult SpawnPrograms::DoRun(const ProgramRun& run) {
  ProgramResult result;
  const std::string path = Find(run.program);
  if (path.empty()) {
    result.end = ProgramResult::End::kNotStarted;
    result.reason = "not found";
    return result;
  }
  std::vector<std::string> words{run.program};
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = Environment(run.environment);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int out[2] = {-1, -1}, err[2] = {-1, -1}, in[2] = {-1, -1}, report[2];
  if (pipe2(report, O_CLOEXEC) != 0 ||
      (run.capture &&
       (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)) ||
      (!run.input.empty() && pipe2(in, O_CLOEXEC) != 0)) {
    result.end = ProgramResult::End::kNotStarted;
    result.reason = std::strerror(errno);
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // The child: a process group of its own, so a time-out ends whatever
    // it started too; the streams in place; then the program.
    setpgid(0, 0);
    signal(SIGPIPE, SIG_DFL);
    int error = 0;
    if (run.capture) {
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
    }
    if (!run.input.empty()) {
      dup2(in[0], STDIN_FILENO);
    } else {
      const int null = open("/dev/null", O_RDONLY);
      if (null >= 0) dup2(null, STDIN_FILENO);
    }
    if (!run.directory.empty() && chdir(run.directory.c_str()) != 0) {
      error = errno;
    } else {
      execve(path.c_str(), argv.data(), envp.data());
      error = errno;
    }
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  close(report[1]);
  if (run.capture) {
    close(out[1]);
    close(err[1]);
  }
  if (!run.input.empty()) close(in[0]);
  if (pid < 0) {
    result.end = ProgramResult::End::kNotStarted;
    result.reason = std::strerror(errno);
    close(report[0]);
    if (run.capture) {
      close(out[0]);
      close(err[0]);
    }
    if (!run.input.empty()) close(in[1]);
    return result;
  }
  setpgid(pid, pid);
  struct sigaction before[4];
  if (run.forward_signals) {
    forward_to = pid;
    struct sigaction pass = {};
    pass.sa_handler = Forward;
    sigemptyset(&pass.sa_mask);
    pass.sa_flags = SA_RESTART;
    for (int i = 0; i < 4; ++i) sigaction(kForwarded[i], &pass, &before[i]);
  }
  if (!run.input.empty()) {
    // Small inputs only (a few lines): written at once, then closed.
    signal(SIGPIPE, SIG_IGN);
    ssize_t ignored = write(in[1], run.input.data(), run.input.size());
    (void)ignored;
    close(in[1]);
  }
  int start_error = 0;
  ssize_t got;
  while ((got = read(report[0], &start_error, sizeof start_error)) < 0 &&
         errno == EINTR) {
  }
  close(report[0]);

  const int64_t deadline =
      run.limit.count() > 0 ? NowMs() + run.limit.count() : 0;
  bool timed_out = false;
  int64_t next_tick = NowMs() + run.tick.count();
  bool out_open = run.capture, err_open = run.capture;
  int status = 0;
  bool reaped = false;
  while (!reaped) {
    if (out_open || err_open) {
      struct pollfd fds[2] = {{out_open ? out[0] : -1, POLLIN, 0},
                              {err_open ? err[0] : -1, POLLIN, 0}};
      int wait = 200;
      if (deadline != 0) {
        const int64_t left = deadline - NowMs();
        wait = static_cast<int>(
            std::max<int64_t>(0, std::min<int64_t>(left, 200)));
      }
      if (poll(fds, 2, wait) > 0) {
        if (fds[0].revents != 0) Drain(out[0], result.out, out_open);
        if (fds[1].revents != 0) Drain(err[0], result.err, err_open);
      }
    } else {
      const bool ticking = run.while_running && run.tick.count() > 0;
      const pid_t done =
          waitpid(pid, &status, deadline != 0 || ticking ? WNOHANG : 0);
      if (done == pid) {
        reaped = true;
        break;
      }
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
    if (!reaped && (out_open || err_open)) {
      const pid_t done = waitpid(pid, &status, WNOHANG);
      if (done == pid) {
        // Ended; what it wrote last is still read, but a program it
        // left behind holding the pipes does not keep us waiting.
        reaped = true;
        for (int round = 0; round < 50 && (out_open || err_open); ++round) {
          struct pollfd fds[2] = {{out_open ? out[0] : -1, POLLIN, 0},
                                  {err_open ? err[0] : -1, POLLIN, 0}};
          if (poll(fds, 2, 10) <= 0) break;
          if (fds[0].revents != 0) Drain(out[0], result.out, out_open);
          if (fds[1].revents != 0) Drain(err[0], result.err, err_open);
        }
      }
    }
    if (!reaped && deadline != 0 && NowMs() >= deadline) {
      timed_out = true;
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      reaped = true;
    }
  }
  if (run.forward_signals) {
    for (int i = 0; i < 4; ++i) sigaction(kForwarded[i], &before[i], nullptr);
    forward_to = 0;
  }
  if (run.capture) {
    close(out[0]);
    close(err[0]);
  }
  if (got == static_cast<ssize_t>(sizeof start_error) && start_error != 0) {
    result.end = ProgramResult::End::kNotStarted;
    result.reason = std::strerror(start_error);
    return result;
  }
  if (timed_out) {
    result.end = ProgramResult::End::kTimedOut;
  } else if (WIFSIGNALED(status)) {
    result.end = ProgramResult::End::kSignalled;
    result.status = WTERMSIG(status);
  } else {
    result.status = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace platform
