#ifndef PLATFORM_HOST_H_
#define PLATFORM_HOST_H_

#include <memory>

#include "platform/platform.h"

namespace platform {

// The real host, built once in main(): POSIX files, the console shown on the
// terminal (ANSI colours, code page 437 as UTF-8) or, when standard output
// is not a terminal, written out as plain text; keys from the terminal in
// raw mode or from standard input; helper programs started directly; the
// system clock. The terminal is restored when the Host is destroyed and on
// SIGINT and SIGTERM.
class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Platform& platform();

 private:
  struct Devices;
  std::unique_ptr<Devices> devices_;
};

}  // namespace platform

#endif  // PLATFORM_HOST_H_
