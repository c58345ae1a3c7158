#ifndef PLATFORM_TERMINAL_DISPLAY_H_
#define PLATFORM_TERMINAL_DISPLAY_H_

#include <ostream>
#include <string>

#include "platform/console.h"

namespace platform {

// What a signal handler writes to put an ANSI terminal back in order when
// the program is stopped midway: default colours, cursor shown, and the
// cursor on a fresh line below the 25 rows, so the last screen stays.
inline constexpr char kAnsiInterruptRestore[] =
    "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";

// Shows the screen live on an ANSI terminal: each change is drawn at once
// as cursor moves, colours and code page 437 glyphs in UTF-8, and Flush
// puts the terminal's cursor where the screen's is. Nothing is written
// until the first change, which clears the terminal.
//
// The normal screen buffer is used, not the alternate one: when the
// program ends, its last screen stays on the terminal for the sysop to
// read, with the cursor on the line below it and colours reset.
class AnsiDisplay : public Display {
 public:
  explicit AnsiDisplay(std::ostream& out) : out_(out) {}

  void Changed(const Screen& screen, int row, int first, int last) override;
  void Flush(const Screen& screen) override;
  void Finish(const Screen& screen) override;
  bool visible() const override { return true; }
  // Whether anything has been drawn on the terminal yet.
  bool started() const { return started_; }

  // The terminal's size changed to `rows` by `columns` (0 when unknown):
  // the whole screen is drawn again. While the terminal is smaller than
  // 80x25 it shows only kTooSmall with the size it has, and the screen is
  // drawn again once it is large enough. Before anything has been drawn it
  // only notes the size.
  void Resized(const Screen& screen, int rows, int columns);
  bool too_small() const { return too_small_; }

 private:
  void PaintAll(const Screen& screen, std::string& out);
  void PaintCells(const Screen& screen, int row, int first, int last,
                  std::string& out);
  void PaintTooSmall(std::string& out);

  std::ostream& out_;
  bool started_ = false;
  int colour_ = -1;  // the terminal's current colours; -1 after a reset
  bool too_small_ = false;
  int rows_ = 0;
  int columns_ = 0;
};

// The line shown instead of the screen on a terminal smaller than 80x25,
// followed by the size it has, e.g. " (now 60x20)".
inline constexpr char kTooSmall[] = "Terminal too small: 80x25 needed";

// Writes the screen as plain UTF-8 text, for output that is not a terminal
// (a log, a batch file's redirect): each screen once, just before it is
// cleared and at the end. Rows up to the last used one, trimmed of blanks
// on the right, then a line holding a form feed. A blank screen writes
// nothing; no escape sequence is ever written.
class PlainDisplay : public Display {
 public:
  explicit PlainDisplay(std::ostream& out) : out_(out) {}

  void BeforeClear(const Screen& screen) override { WriteOut(screen); }
  void Finish(const Screen& screen) override { WriteOut(screen); }

 private:
  void WriteOut(const Screen& screen);

  std::ostream& out_;
};

}  // namespace platform

#endif  // PLATFORM_TERMINAL_DISPLAY_H_
