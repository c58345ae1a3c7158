#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dirlist.h"

// TLM-IBBS starts this program twice in a sending, so it is kept free of
// streams: its only output, a failure's message, goes to standard error
// with plain writes.
int main(int argc, char** argv) {
  std::string notes;
  const int code =
      DirlistMain(std::vector<std::string>(argv + 1, argv + argc), notes);
  for (size_t at = 0; at < notes.size();) {
    const ssize_t n =
        write(STDERR_FILENO, notes.data() + at, notes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  return code;
}
