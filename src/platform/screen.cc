/*
 * Keeps the screen as one row-by-row array of cells that Print fills at the cursor in the current
 * colours. Print calls NewLine when a row is full, and NewLine calls ScrollUp on the last row.
 */
#include "platform/screen.h"

namespace platform {

// The scroll count is not reset, so it keeps rising over the screen's life.
void Screen::Clear() {
  Cell blank;
  blank.ch = ' ';
  blank.colour = static_cast<uint8_t>((background_ << 4) | foreground_);
  cells_.fill(blank);
  row_ = 1;
  column_ = 1;
}

void Screen::Locate(int row, int column) {
  if (row < 1) row = 1;
  if (row > kRows) row = kRows;
  if (column < 1) column = 1;
  if (column > kColumns) column = kColumns;
  row_ = row;
  column_ = column;
}

void Screen::SetColour(int foreground, int background) {
  foreground_ = foreground & 15;
  background_ = background & 7;
}

void Screen::Print(std::string_view bytes) {
  for (unsigned char c : bytes) {
    // Wrapping waits for the next byte: after column 80 the cursor stands at 81, so filling the
    // bottom row does not scroll.
    if (column_ > kColumns) NewLine();
    Cell& cell = cells_[(row_ - 1) * kColumns + (column_ - 1)];
    cell.ch = c;
    cell.colour = static_cast<uint8_t>((background_ << 4) | foreground_);
    ++column_;
  }
}

void Screen::NewLine() {
  column_ = 1;
  if (row_ < kRows) {
    ++row_;
  } else {
    ScrollUp();
  }
}

void Screen::ScrollUp() {
  // Copies forwards, so each cell is read before it is overwritten.
  for (int i = 0; i < (kRows - 1) * kColumns; ++i)
    cells_[i] = cells_[i + kColumns];
  Cell blank;
  blank.colour = static_cast<uint8_t>((background_ << 4) | foreground_);
  for (int i = (kRows - 1) * kColumns; i < kRows * kColumns; ++i)
    cells_[i] = blank;
  ++scrolls_;
}

std::string Screen::RowText(int row) const {
  std::string text(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c)
    text[c - 1] = static_cast<char>(At(row, c).ch);
  return text;
}

int Screen::LastUsedRow() const {
  for (int r = kRows; r >= 1; --r) {
    for (int c = 1; c <= kColumns; ++c) {
      // Only characters count: a blank with a coloured background is still unused.
      if (At(r, c).ch != ' ') return r;
    }
  }
  return 0;
}

}  // namespace platform
