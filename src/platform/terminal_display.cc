#include "platform/terminal_display.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {

namespace {

// DOS numbers colours blue=1, green=2, red=4; ANSI red=1, green=2, blue=4.
int AnsiColour(int dos) {
  return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2);
}

// Always from a reset, so no attribute outlives the colour it came with.
// Bright colours use the 90s codes: bold alone shows as a heavier font, not
// a brighter colour, on many terminals.
void AppendColour(std::string& out, int colour) {
  int foreground = colour & 15;
  int background = (colour >> 4) & 7;
  out += "\x1b[0;";
  int code = foreground < 8 ? 30 + AnsiColour(foreground)
                            : 90 + AnsiColour(foreground - 8);
  out += std::to_string(code);
  // A black background is the terminal's own, which is what erasing uses.
  if (background != 0) {
    out += ';';
    out += std::to_string(40 + AnsiColour(background));
  }
  out += 'm';
}

void AppendCursor(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

bool Blank(const Screen::Cell& cell) {
  return (cell.ch == ' ' || cell.ch == 0) && (cell.colour >> 4) == 0;
}

}  // namespace

void AnsiDisplay::Changed(const Screen& screen, int row, int first, int last) {
  std::string out;
  if (too_small_) {
    // The model goes on changing; the terminal shows it once it fits.
    if (!started_) PaintTooSmall(out);
  } else if (row == 0 || !started_) {
    PaintAll(screen, out);
  } else {
    PaintCells(screen, row, std::max(first, 1),
               std::min(last, Screen::kColumns), out);
  }
  out_ << out;
}

void AnsiDisplay::PaintAll(const Screen& screen, std::string& out) {
  if (!started_) {
    // Whatever the shell left on the terminal goes, once.
    out += "\x1b[0m\x1b[H\x1b[2J";
    colour_ = -1;
    started_ = true;
  }
  // Rows are overwritten in place rather than cleared first, so a scroll
  // does not flicker; blanks on the right are erased instead of written.
  for (int row = 1; row <= Screen::kRows; ++row) {
    int last = Screen::kColumns;
    while (last >= 1 && Blank(screen.At(row, last))) --last;
    if (last >= 1) {
      PaintCells(screen, row, 1, last, out);
    } else {
      AppendCursor(out, row, 1);
    }
    if (last < Screen::kColumns) {
      if (colour_ > 15) {
        out += "\x1b[0m";
        colour_ = -1;
      }
      out += "\x1b[K";
    }
  }
}

void AnsiDisplay::PaintCells(const Screen& screen, int row, int first, int last,
                             std::string& out) {
  if (first > last) return;
  AppendCursor(out, row, first);
  for (int column = first; column <= last; ++column) {
    const Screen::Cell& cell = screen.At(row, column);
    if (cell.colour != colour_) {
      AppendColour(out, cell.colour);
      colour_ = cell.colour;
    }
    // Through the glyph table, so no byte of the screen reaches the
    // terminal as a control.
    AppendCp437Utf8(out, cell.ch);
  }
}

void AnsiDisplay::PaintTooSmall(std::string& out) {
  out += "\x1b[0m\x1b[H\x1b[2J";
  colour_ = -1;
  started_ = true;
  out += kTooSmall;
  out +=
      " (now " + std::to_string(columns_) + "x" + std::to_string(rows_) + ")";
}

void AnsiDisplay::Resized(const Screen& screen, int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // A size the terminal does not tell counts as large enough.
  too_small_ = rows > 0 && columns > 0 &&
               (rows < Screen::kRows || columns < Screen::kColumns);
  if (!started_) return;
  std::string out;
  if (too_small_) {
    PaintTooSmall(out);
  } else {
    // Whatever the resize left (wrapped or cut rows) goes.
    out += "\x1b[0m\x1b[H\x1b[2J";
    colour_ = -1;
    PaintAll(screen, out);
    AppendCursor(out, screen.row(),
                 std::min(screen.column(), Screen::kColumns));
  }
  out_ << out;
  out_.flush();
}

void AnsiDisplay::Flush(const Screen& screen) {
  if (started_ && !too_small_) {
    std::string out;
    AppendCursor(out, screen.row(),
                 std::min(screen.column(), Screen::kColumns));
    out_ << out;
  }
  out_.flush();
}

void AnsiDisplay::Finish(const Screen& screen) {
  if (started_ && too_small_) {
    // The last screen stays readable on a small terminal: its rows as
    // plain lines, as far as they go.
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    const int last = screen.LastUsedRow();
    for (int row = 1; row <= last; ++row) {
      std::string text = screen.RowText(row);
      text.resize(text.find_last_not_of(std::string(" \0", 2)) + 1);
      out += Cp437ToUtf8(text);
      out += "\r\n";
    }
    out += "\x1b[?25h";
    out_ << out;
    colour_ = -1;
  } else if (started_) {
    std::string out = "\x1b[0m";
    int last = screen.LastUsedRow();
    if (last == 0) {
      AppendCursor(out, 1, 1);
    } else {
      AppendCursor(out, last, 1);
      out += "\r\n";
    }
    out += "\x1b[?25h";
    out_ << out;
    colour_ = -1;
  }
  out_.flush();
}

void PlainDisplay::WriteOut(const Screen& screen) {
  int last = screen.LastUsedRow();
  if (last == 0) return;
  std::string out;
  for (int row = 1; row <= last; ++row) {
    std::string text = screen.RowText(row);
    size_t end = text.find_last_not_of(std::string(" \0", 2));
    text.resize(end == std::string::npos ? 0 : end + 1);
    out += Cp437ToUtf8(text);
    out += '\n';
  }
  out += "\f\n";
  out_ << out;
  out_.flush();
}

}  // namespace platform
