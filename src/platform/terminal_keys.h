#ifndef PLATFORM_TERMINAL_KEYS_H_
#define PLATFORM_TERMINAL_KEYS_H_

#include <termios.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <string>

#include "platform/keys.h"

namespace platform {

// Keys from a terminal, put into raw, unechoed mode for as long as this
// lives. The terminal's escape sequences for function, cursor and editing
// keys come out as NUL and the PC scan code (F1 = 59, Up = 72, ...), and so
// does Alt with a key, which arrives as ESC and the key at once (Alt+C = 46);
// an ESC with nothing after it within 50 ms is the Esc key; UTF-8 typed text
// comes as its code page 437 byte. Ctrl-C ends the program as SIGINT would.
class TtyKeys : public Keys {
 public:
  // Throws Failure when `fd` is not a terminal.
  explicit TtyKeys(int fd = STDIN_FILENO);
  ~TtyKeys() override;
  TtyKeys(const TtyKeys&) = delete;
  TtyKeys& operator=(const TtyKeys&) = delete;

  // Waits only to complete an escape sequence already begun.
  std::string Poll() override;
  std::string Wait() override;
  void Pause(int seconds) override;

  // Puts the terminal back as it was; safe to call more than once.
  void Restore();
  // Called before each wait for a key and whenever a signal cut a wait
  // short, so a signal's work (a repaint after a resize) is done while the
  // program waits.
  void OnWake(std::function<void()> wake) { wake_ = std::move(wake); }
  // The settings to put back, for a signal handler.
  const termios& saved() const { return saved_; }
  int fd() const { return fd_; }

 private:
  // Reads what has arrived, waiting up to `timeout_ms` (-1: for ever) for
  // something to arrive. False when nothing came.
  bool Fill(int timeout_ms);
  // Reads on, briefly, until `count` bytes are there. False if they are not.
  bool Have(size_t count);
  // One key from the bytes read, or "" when they hold no whole key.
  std::string TakeKey();
  // Takes an escape sequence; "" for one that stands for no key.
  std::string TakeEscape();
  // ESC before any byte but [ and O: Alt with a key, or the Esc key.
  std::string TakeAltKey(unsigned char second);
  // ESC [ with parameter bytes up to a final byte.
  std::string TakeControlSequence();
  std::string TakeUtf8();
  [[noreturn]] void Interrupt();

  int fd_;
  termios saved_{};
  bool raw_ = false;
  std::function<void()> wake_;
  std::string bytes_;             // read, not yet made into keys
  std::deque<std::string> keys_;  // made into keys, not yet taken
  bool ended_ = false;
  bool enter_given_ = false;
};

// Keys from standard input that is a pipe or a file: each byte is a key,
// except that the LF of a CR LF pair is dropped, so a line ends in one
// Enter. Pauses return at once, as nobody watches the screen.
class StreamKeys : public Keys {
 public:
  explicit StreamKeys(int fd = STDIN_FILENO) : fd_(fd) {}

  std::string Poll() override;
  std::string Wait() override;
  void Pause(int seconds) override { (void)seconds; }
  // As TtyKeys::OnWake: for a screen on a terminal fed from a pipe.
  void OnWake(std::function<void()> wake) { wake_ = std::move(wake); }

 private:
  bool Fill(int timeout_ms);
  std::string Take();

  int fd_;
  std::function<void()> wake_;
  std::string bytes_;
  size_t next_ = 0;
  bool after_cr_ = false;
  bool ended_ = false;
  bool enter_given_ = false;
};

}  // namespace platform

#endif  // PLATFORM_TERMINAL_KEYS_H_
