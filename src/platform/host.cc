#include "platform/host.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <utility>

#include "platform/posix_files.h"
#include "platform/spawn_runner.h"
#include "platform/system_clock.h"
#include "platform/terminal_display.h"
#include "platform/terminal_keys.h"

namespace platform {

namespace {

// What a signal handler or an exit path needs to put the terminal back.
// Plain data set up before the handlers go in, so the handler only reads.
struct Restore {
  const AnsiDisplay* display = nullptr;
  bool has_termios = false;
  int tty_fd = -1;
  termios settings{};
};
Restore g_restore;
volatile sig_atomic_t g_armed = 0;
volatile sig_atomic_t g_resized = 0;

void OnResize(int) { g_resized = 1; }

// The terminal's size, rows and columns; 0 and 0 when it does not say.
std::pair<int, int> TerminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {0, 0};
  return {size.ws_row, size.ws_col};
}

// Async-signal-safe: write(2) and tcsetattr only.
void RestoreTerminal() {
  if (!g_armed) return;
  g_armed = 0;
  if (g_restore.display != nullptr && g_restore.display->started()) {
    ssize_t ignored = write(STDOUT_FILENO, kAnsiInterruptRestore,
                            sizeof kAnsiInterruptRestore - 1);
    (void)ignored;
  }
  if (g_restore.has_termios)
    tcsetattr(g_restore.tty_fd, TCSANOW, &g_restore.settings);
}

void OnSignal(int signal_number) {
  RestoreTerminal();
  // The handler was installed with SA_RESETHAND, so this ends the process
  // the default way once the handler returns, with the status a shell
  // expects from the signal.
  raise(signal_number);
}

// A std::exit from deep inside skips the Host's destructor.
void AtExit() {
  if (!g_armed) return;
  std::cout.flush();
  RestoreTerminal();
}

// Whether standard error and standard output are one terminal.
bool StderrIsTheScreensTerminal() {
  if (!isatty(STDOUT_FILENO) || !isatty(STDERR_FILENO)) return false;
  struct stat out {};
  struct stat err {};
  if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0)
    return false;
  return out.st_rdev == err.st_rdev;
}

}  // namespace

struct Host::Devices {
  Devices()
      : display(MakeDisplay()),
        console(display.get()),
        keys(MakeKeys()),
        platform{seam, files, console, *keys, runner, clock} {}

  static std::unique_ptr<Display> MakeDisplay() {
    if (isatty(STDOUT_FILENO)) return std::make_unique<AnsiDisplay>(std::cout);
    return std::make_unique<PlainDisplay>(std::cout);
  }

  std::unique_ptr<Keys> MakeKeys() {
    if (isatty(STDIN_FILENO)) {
      auto tty_keys = std::make_unique<TtyKeys>(STDIN_FILENO);
      tty = tty_keys.get();
      return tty_keys;
    }
    auto stream_keys = std::make_unique<StreamKeys>(STDIN_FILENO);
    stream = stream_keys.get();
    return stream_keys;
  }

  Seam seam;
  PosixFiles files{seam};
  std::unique_ptr<Display> display;
  Console console;
  TtyKeys* tty = nullptr;
  StreamKeys* stream = nullptr;
  std::unique_ptr<Keys> keys;
  SpawnRunner runner{seam};
  SystemClock clock;
  Platform platform;
  bool notes_on_screen = StderrIsTheScreensTerminal();
  std::ostringstream held_notes;
  struct sigaction old_winch {};

  // Done while the program waits for a key, never in the signal handler.
  void RepaintIfResized() {
    if (!g_resized) return;
    g_resized = 0;
    auto* ansi = dynamic_cast<AnsiDisplay*>(display.get());
    auto [rows, columns] = TerminalSize();
    ansi->Resized(console.screen(), rows, columns);
  }
  struct sigaction old_int {};
  struct sigaction old_term {};
};

Host::Host() : devices_(std::make_unique<Devices>()) {
  g_restore = Restore{};
  g_restore.display = dynamic_cast<const AnsiDisplay*>(devices_->display.get());
  if (devices_->tty != nullptr) {
    g_restore.has_termios = true;
    g_restore.tty_fd = devices_->tty->fd();
    g_restore.settings = devices_->tty->saved();
  }
  g_armed = 1;

  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (auto [number, old] : {std::pair{SIGINT, &devices_->old_int},
                             std::pair{SIGTERM, &devices_->old_term}}) {
    sigaction(number, nullptr, old);
    // A program started with the signal ignored (nohup, a background job)
    // keeps ignoring it.
    if (old->sa_handler != SIG_IGN) sigaction(number, &action, nullptr);
  }
  // Helper programs' notes would be drawn over too.
  if (devices_->notes_on_screen)
    devices_->runner.TakeChildNotes(&devices_->held_notes);
  if (auto* ansi = dynamic_cast<AnsiDisplay*>(devices_->display.get())) {
    // A terminal already too small shows so from the first screen on.
    auto [rows, columns] = TerminalSize();
    ansi->Resized(devices_->console.screen(), rows, columns);
    struct sigaction winch {};
    winch.sa_handler = OnResize;
    sigemptyset(&winch.sa_mask);
    // Restarted, so no file operation sees the signal; the key wait's poll
    // is cut short all the same and repaints.
    winch.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &winch, &devices_->old_winch);
    auto repaint = [this] { devices_->RepaintIfResized(); };
    if (devices_->tty != nullptr) devices_->tty->OnWake(repaint);
    if (devices_->stream != nullptr) devices_->stream->OnWake(repaint);
  }
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    std::atexit(AtExit);
    at_exit_registered = true;
  }
}

Host::~Host() {
  // The normal way out: the display writes its last screen and leaves the
  // cursor below it, then the keyboard goes back to cooked mode.
  devices_->console.Finish();
  if (devices_->tty != nullptr) devices_->tty->Restore();
  // Below the screen just left, which put the cursor on a fresh line.
  std::istringstream held(devices_->held_notes.str());
  for (std::string note; std::getline(held, note);) {
    for (const std::string& line : WrapAtWords(note)) std::cerr << line << '\n';
  }
  std::cerr.flush();
  g_armed = 0;
  sigaction(SIGINT, &devices_->old_int, nullptr);
  sigaction(SIGTERM, &devices_->old_term, nullptr);
  sigaction(SIGWINCH, &devices_->old_winch, nullptr);
}

Platform& Host::platform() { return devices_->platform; }

std::ostream& Host::notes() {
  if (devices_->notes_on_screen) return devices_->held_notes;
  return std::cerr;
}

bool Host::notes_on_screen() const { return devices_->notes_on_screen; }

}  // namespace platform
