#ifndef PLATFORM_SCREEN_H_
#define PLATFORM_SCREEN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The 80x25 text screen as a plain model: one code page 437 byte and one
// colour per cell, a cursor and the current colours. Rows and columns count
// from 1. No I/O: displays render it, tests read it.
class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  struct Cell {
    uint8_t ch = ' ';
    uint8_t colour = 7;  // foreground in the low nibble, background above
  };

  Screen() { Clear(); }

  // Blanks in the current background colour, cursor to row 1, column 1.
  void Clear();
  void Locate(int row, int column);
  void SetColour(int foreground, int background);
  // Writes bytes at the cursor and advances it; at the end of a row the
  // cursor wraps, and past the last row the screen scrolls up one line.
  void Print(std::string_view bytes);
  // Cursor to column 1 of the next row, scrolling at the bottom.
  void NewLine();

  int row() const { return row_; }
  int column() const { return column_; }
  int foreground() const { return foreground_; }
  const Cell& At(int row, int column) const {
    return cells_[(row - 1) * kColumns + (column - 1)];
  }
  // The 80 bytes of a row.
  std::string RowText(int row) const;
  // Foreground colour of one cell (note: column first, as x, y).
  int ColourAt(int column, int row) const {
    return At(row, column).colour & 15;
  }
  // The last row holding anything but blanks, 0 when the screen is blank.
  int LastUsedRow() const;
  // How many times the screen has scrolled; lets a display follow along.
  long scrolls() const { return scrolls_; }

 private:
  void ScrollUp();

  std::array<Cell, kRows * kColumns> cells_;
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  long scrolls_ = 0;
};

}  // namespace platform

#endif  // PLATFORM_SCREEN_H_
