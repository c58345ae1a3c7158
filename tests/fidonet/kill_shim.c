/* Preloaded into one program of a kill sweep: counts the calls that change
 * the file system (a file opened for writing, a rename, an unlink, a
 * folder made or removed, a written file closed) and sends the process
 * SIGKILL just before the call numbered KILL_SHIM_AT. With KILL_SHIM_AT
 * unset or 0 it only counts, so a dry run learns how many steps there are.
 *
 *   KILL_SHIM_FILE  counter file, shared by the process and its forks
 *   KILL_SHIM_AT    the step to die at (1 = before the first)
 *   KILL_SHIM_PID   when set, only the process with this pid counts (its
 *                   children, which inherit the preload, do not)
 *
 * The shim's own file work goes through syscall(), so it never counts
 * itself. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static int Active(void) {
  if (!getenv("KILL_SHIM_FILE")) return 0;
  const char* pid = getenv("KILL_SHIM_PID");
  return !pid || atol(pid) == (long)getpid();
}

/* One step: the shared counter goes up by one under a lock; the process
 * dies when it reaches the chosen step. */
static void Step(void) {
  if (!Active()) return;
  const char* file = getenv("KILL_SHIM_FILE");
  int fd = (int)syscall(SYS_openat, AT_FDCWD, file, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  syscall(SYS_flock, fd, LOCK_EX);
  char text[32] = {0};
  long got = syscall(SYS_pread64, fd, text, sizeof text - 1, 0);
  long count = (got > 0 ? atol(text) : 0) + 1;
  int length = snprintf(text, sizeof text, "%ld\n", count);
  syscall(SYS_pwrite64, fd, text, length, 0);
  syscall(SYS_close, fd);
  const char* at = getenv("KILL_SHIM_AT");
  if (at && atol(at) == count) syscall(SYS_kill, getpid(), SIGKILL);
}

/* Descriptors and streams opened for writing, so only their close counts. */
static unsigned char writing[4096];
static FILE* streams[64];

static void Track(int fd, int flags) {
  if (fd >= 0 && fd < (int)sizeof writing) writing[fd] = (flags & (O_WRONLY | O_RDWR)) != 0;
}
static int Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }
static int WritesMode(const char* mode) { return mode && (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+')); }

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int OpenWith(const char* name, int dirfd, const char* path, int flags, mode_t mode) {
  if (Writes(flags)) Step();
  int fd;
  if (strcmp(name, "openat") == 0 || strcmp(name, "openat64") == 0) {
    int (*real)(int, const char*, int, ...) = dlsym(RTLD_NEXT, name);
    fd = real(dirfd, path, flags, mode);
  } else {
    int (*real)(const char*, int, ...) = dlsym(RTLD_NEXT, name);
    fd = real(path, flags, mode);
  }
  Track(fd, flags);
  return fd;
}

#define MODE_ARG(flags)                                           \
  mode_t mode = 0;                                                \
  if ((flags) & (O_CREAT | __O_TMPFILE)) {                        \
    va_list list;                                                 \
    va_start(list, flags);                                        \
    mode = va_arg(list, mode_t);                                  \
    va_end(list);                                                 \
  }

int open(const char* path, int flags, ...) {
  MODE_ARG(flags);
  return OpenWith("open", AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  MODE_ARG(flags);
  return OpenWith("open64", AT_FDCWD, path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...) {
  MODE_ARG(flags);
  return OpenWith("openat", dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...) {
  MODE_ARG(flags);
  return OpenWith("openat64", dirfd, path, flags, mode);
}
int creat(const char* path, mode_t mode) { return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }

static FILE* Remember(FILE* stream, const char* mode) {
  if (!stream || !WritesMode(mode)) return stream;
  for (size_t i = 0; i < sizeof streams / sizeof streams[0]; ++i)
    if (!streams[i]) {
      streams[i] = stream;
      break;
    }
  return stream;
}
FILE* fopen(const char* path, const char* mode) {
  if (WritesMode(mode)) Step();
  return Remember(REAL(fopen)(path, mode), mode);
}
FILE* fopen64(const char* path, const char* mode) {
  if (WritesMode(mode)) Step();
  return Remember(REAL(fopen64)(path, mode), mode);
}
int fclose(FILE* stream) {
  for (size_t i = 0; i < sizeof streams / sizeof streams[0]; ++i)
    if (streams[i] == stream) {
      streams[i] = NULL;
      Step();
      break;
    }
  return REAL(fclose)(stream);
}
int close(int fd) {
  if (fd >= 0 && fd < (int)sizeof writing && writing[fd]) {
    writing[fd] = 0;
    Step();
  }
  return REAL(close)(fd);
}

int rename(const char* from, const char* to) {
  Step();
  return REAL(rename)(from, to);
}
int renameat(int fromdir, const char* from, int todir, const char* to) {
  Step();
  return REAL(renameat)(fromdir, from, todir, to);
}
int renameat2(int fromdir, const char* from, int todir, const char* to, unsigned flags) {
  Step();
  return REAL(renameat2)(fromdir, from, todir, to, flags);
}
int unlink(const char* path) {
  Step();
  return REAL(unlink)(path);
}
int unlinkat(int dirfd, const char* path, int flags) {
  Step();
  return REAL(unlinkat)(dirfd, path, flags);
}
int remove(const char* path) {
  Step();
  return REAL(remove)(path);
}
int link(const char* from, const char* to) {
  Step();
  return REAL(link)(from, to);
}
int mkdir(const char* path, mode_t mode) {
  Step();
  return REAL(mkdir)(path, mode);
}
int rmdir(const char* path) {
  Step();
  return REAL(rmdir)(path);
}
int ftruncate(int fd, off_t length) {
  Step();
  return REAL(ftruncate)(fd, length);
}
