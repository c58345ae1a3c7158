#ifndef PLATFORM_HOST_H_
#define PLATFORM_HOST_H_

#include <memory>
#include <ostream>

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

  // Where the program's notes for standard error go. When standard error
  // is the terminal the screen is shown on, a note written there would land
  // inside the live screen: the notes are then held and written when the
  // screen has been left (the Host's end), each on its own line, cut at
  // blanks within 80 columns. Otherwise they go to standard error at once.
  std::ostream& notes();
  // Whether standard error is the screen's own terminal.
  bool notes_on_screen() const;

 private:
  struct Devices;
  std::unique_ptr<Devices> devices_;
};

}  // namespace platform

#endif  // PLATFORM_HOST_H_
