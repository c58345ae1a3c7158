/* Opens every new file of a folder whose name starts with a prefix as soon
 * as the folder says it was made, holds it, and reads it a moment later:
 * what another user of the host could read of a file made open to others,
 * even for an instant, before its mode was narrowed. Prints each line
 * read that holds the marker. Runs until the stop file exists.
 *
 *   open_watcher FOLDER PREFIX MARKER STOP-FILE
 */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

#define HELD 64

int main(int argc, char **argv) {
  if (argc != 5) return 2;
  const char *folder = argv[1], *prefix = argv[2], *marker = argv[3];
  int dir = open(folder, O_RDONLY | O_DIRECTORY);
  int watch = inotify_init1(IN_NONBLOCK);
  if (dir < 0 || watch < 0 ||
      inotify_add_watch(watch, folder, IN_CREATE | IN_MOVED_TO) < 0)
    return 2;
  int held[HELD];
  int count = 0;
  for (;;) {
    struct pollfd p = {watch, POLLIN, 0};
    poll(&p, 1, 20);
    char events[4096] __attribute__((aligned(8)));
    ssize_t got;
    while ((got = read(watch, events, sizeof events)) > 0) {
      for (char *at = events; at < events + got;) {
        struct inotify_event *event = (struct inotify_event *)at;
        if (event->len > 0 &&
            strncmp(event->name, prefix, strlen(prefix)) == 0 && count < HELD) {
          int fd = openat(dir, event->name, O_RDONLY);
          if (fd >= 0) held[count++] = fd;
        }
        at += sizeof *event + event->len;
      }
    }
    /* The writer has written by now: read what was held. */
    usleep(2000);
    for (int i = 0; i < count; ++i) {
      char bytes[65536];
      ssize_t n = pread(held[i], bytes, sizeof bytes - 1, 0);
      if (n > 0) {
        bytes[n] = '\0';
        for (char *line = strtok(bytes, "\n"); line; line = strtok(NULL, "\n"))
          if (strstr(line, marker)) printf("%s\n", line);
        fflush(stdout);
      }
      close(held[i]);
    }
    count = 0;
    if (access(argv[4], F_OK) == 0) return 0;
  }
}
