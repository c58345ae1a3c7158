/*
 * Draws console operations into the screen model and, when a display is attached, reports the
 * cells that changed. The model is updated before Changed is called, so the display can read the
 * new contents from it. PrintLine and PrintWrapped are built on Print, which does the splitting
 * into rows.
 */
#include "platform/console.h"

namespace platform {

void Console::Clear() {
  if (display_) display_->BeforeClear(screen_);
  screen_.Clear();
  if (display_) display_->Changed(screen_, 0, 1, Screen::kColumns);
}

void Console::Print(std::string_view bytes) {
  while (!bytes.empty()) {
    // A row filled to its end leaves the cursor past the last column; the new line is made only
    // when more bytes come. After that, room is at least 1 and the loop advances. With 80 columns
    // and the cursor at 75, room is 6.
    if (screen_.column() > Screen::kColumns) screen_.NewLine();
    long scrolls = screen_.scrolls();
    int row = screen_.row();
    int first = screen_.column();
    size_t room = static_cast<size_t>(Screen::kColumns - first + 1);
    std::string_view piece = bytes.substr(0, room);
    screen_.Print(piece);
    bytes.remove_prefix(piece.size());
    if (display_) {
      if (screen_.scrolls() != scrolls) {
        display_->Changed(screen_, 0, 1, Screen::kColumns);
      } else {
        display_->Changed(screen_, row, first,
                          first + static_cast<int>(piece.size()) - 1);
      }
    }
  }
}

void Console::PrintLine(std::string_view bytes) {
  Print(bytes);
  // Counted after Print, so the comparison shows only a scroll made by NewLine. A mere cursor move
  // needs no report.
  long scrolls = screen_.scrolls();
  screen_.NewLine();
  if (display_ && screen_.scrolls() != scrolls) {
    display_->Changed(screen_, 0, 1, Screen::kColumns);
  }
}

void Console::PrintWrapped(std::string_view text) {
  // Written out as text (a pipe, a file) the screen keeps its rows as they
  // always were: a long line runs on at the 80th column.
  if (!visible()) {
    PrintLine(text);
    return;
  }
  for (const std::string& line : WrapAtWords(text)) PrintLine(line);
}

std::vector<std::string> WrapAtWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  while (text.size() > width) {
    // The search includes index width, so a word that exactly fills the line stays whole: width 5
    // cuts "hello world" into "hello" and "world". A blank at 0 does not count, as it would give
    // an empty line. The width must be at least 1, or nothing is removed and the loop never ends.
    size_t cut = text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) {
      lines.emplace_back(text.substr(0, width));
      text.remove_prefix(width);
    } else {
      lines.emplace_back(text.substr(0, cut));
      text.remove_prefix(cut + 1);
    }
  }
  lines.emplace_back(text);
  return lines;
}

void Console::Backspace() {
  int row = screen_.row();
  int column = screen_.column() - 1;
  if (column < 1) {
    // An answer that wrapped: the cell before column 1 is the last one of
    // the row above.
    if (row <= 1) return;
    --row;
    column = Screen::kColumns;
  }
  // Printing the blank moves the cursor on, hence the second Locate.
  screen_.Locate(row, column);
  screen_.Print(" ");
  screen_.Locate(row, column);
  if (display_) display_->Changed(screen_, row, column, column);
}

void Console::Flush() {
  if (display_) display_->Flush(screen_);
}

void Console::Finish() {
  if (finished_) return;
  // Set before the call, so a second Finish does nothing even if the display threw in the first.
  finished_ = true;
  if (display_) display_->Finish(screen_);
}

}  // namespace platform
