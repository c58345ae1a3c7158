#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace platform {

// Shows the screen model somewhere. The console tells it about every change;
// a display that nobody looks at ignores them all.
class Display {
 public:
  virtual ~Display() = default;
  // The screen is about to be cleared (a plain display writes it out now).
  virtual void BeforeClear(const Screen& screen) { (void)screen; }
  // Cells of one row, columns first to last, were written; or the whole
  // screen changed (cleared or scrolled) when `row` is 0.
  virtual void Changed(const Screen& screen, int row, int first, int last) {
    (void)screen;
    (void)row;
    (void)first;
    (void)last;
  }
  // The program waits for the user: bring the view up to date.
  virtual void Flush(const Screen& screen) { (void)screen; }
  // The program ends: last write-out, terminal restored.
  virtual void Finish(const Screen& screen) { (void)screen; }
  // Whether a person can see the screen (a terminal).
  virtual bool visible() const { return false; }
};

// The console operations of the system, drawn into the screen model and
// passed on to the display.
class Console {
 public:
  explicit Console(Display* display = nullptr) : display_(display) {}

  void Clear();
  void Locate(int row, int column) { screen_.Locate(row, column); }
  void SetColour(int foreground, int background = 0) {
    screen_.SetColour(foreground, background);
  }
  void Print(std::string_view bytes);
  // Print, then the cursor to column 1 of the next row.
  void PrintLine(std::string_view bytes = {});
  // A message of several words: on a display a person sees, PrintLine for
  // each piece of WrapAtWords; on any other, PrintLine of the whole text.
  void PrintWrapped(std::string_view text);
  // Back one cell and blank it (the line editor's backspace); from column 1
  // back to the end of the row above, so a wrapped answer goes as typed.
  void Backspace();
  void Flush();
  // Once, when the program ends.
  void Finish();
  bool visible() const { return display_ != nullptr && display_->visible(); }

  const Screen& screen() const { return screen_; }

 private:
  Screen screen_;
  Display* display_;
  bool finished_ = false;
};

// A message cut into lines of at most `width` bytes at blanks (the blank
// where a line is cut goes); a word longer than a line is cut where the
// line ends. The empty text gives one empty line.
std::vector<std::string> WrapAtWords(std::string_view text,
                                     size_t width = Screen::kColumns);

}  // namespace platform

#endif  // PLATFORM_CONSOLE_H_
