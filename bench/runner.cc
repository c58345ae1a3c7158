// Runs one command as a whole process and reports what it cost.
//
//   bench-runner RESULT TIMEOUT_SECONDS COMMAND [ARGS...]
//
// Writes one line to RESULT:
//   wall_seconds user_seconds sys_seconds peak_rss_kib exit_code timed_out
// The wall time runs from just before the fork to the reap; CPU time and
// peak RSS are the child's own (wait4), covering the programs it waited
// for. The harness starts commands through this small program because a
// child forked straight from the harness would carry the harness's size in
// its peak RSS. On timeout the child's process group is killed (exit code
// 137). COMMAND inherits the current directory and the standard streams.

#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

volatile sig_atomic_t timed_out = 0;
pid_t child = 0;

void OnAlarm(int) {
  timed_out = 1;
  kill(-child, SIGKILL);
}

double Seconds(const struct timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(
        stderr,
        "usage: bench-runner RESULT TIMEOUT_SECONDS COMMAND [ARGS...]\n");
    return 2;
  }
  const double limit = std::atof(argv[2]);
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  child = fork();
  if (child < 0) {
    std::perror("bench-runner: fork");
    return 2;
  }
  if (child == 0) {
    setpgid(0, 0);
    execvp(argv[3], argv + 3);
    std::perror(argv[3]);
    _exit(127);
  }
  setpgid(child, child);
  struct sigaction action {};
  action.sa_handler = OnAlarm;
  sigaction(SIGALRM, &action, nullptr);
  if (limit > 0) {
    struct itimerval timer {};
    timer.it_value.tv_sec = static_cast<time_t>(limit);
    timer.it_value.tv_usec = static_cast<suseconds_t>(
        (limit - static_cast<double>(timer.it_value.tv_sec)) * 1e6);
    setitimer(ITIMER_REAL, &timer, nullptr);
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("bench-runner: wait4");
      return 2;
    }
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  struct itimerval off {};
  setitimer(ITIMER_REAL, &off, nullptr);

  const double wall = static_cast<double>(end.tv_sec - start.tv_sec) +
                      static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  const int code =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  std::fprintf(out, "%.9f %.6f %.6f %ld %d %d\n", wall, Seconds(usage.ru_utime),
               Seconds(usage.ru_stime), usage.ru_maxrss, code,
               static_cast<int>(timed_out));
  return std::fclose(out) == 0 ? 0 : 2;
}
