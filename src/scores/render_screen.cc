// The two fixed-width forms: the terminal table and the bulletin.

#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "scores/layout.h"
#include "scores/render.h"

namespace scores {

namespace {

constexpr char kEscape = '\x1b';
constexpr size_t kBulletinColumns = 79;
constexpr size_t kBulletinRows = 24;

std::string Sgr(const char* parameters) {
  return std::string(1, kEscape) + "[" + parameters + "m";
}

// A sentence cut into rows of at most `columns` bytes, at a blank where
// there is one.
std::vector<std::string> Wrap(const std::string& text, size_t columns) {
  std::vector<std::string> rows;
  std::string rest = text;
  while (rest.size() > columns) {
    size_t cut = rest.rfind(' ', columns);
    if (cut == std::string::npos || cut == 0) cut = columns;
    rows.push_back(rest.substr(0, cut));
    rest = rest.substr(cut == columns ? cut : cut + 1);
  }
  rows.push_back(rest);
  return rows;
}

const char* BulletinColour(LineStyle style) {
  switch (style) {
    case LineStyle::kTitle:
      return "1;33";  // yellow
    case LineStyle::kHeading:
      return "1;36";  // light cyan
    case LineStyle::kColumns:
      return "0;32";  // green
    case LineStyle::kRow:
      return "1;37";  // white
    case LineStyle::kText:
    case LineStyle::kBlank:
      return "0;37";  // light grey
  }
  return "0";
}

}  // namespace

std::string RenderText(const League& league, bool emphasis) {
  std::string out;
  for (const Line& line : Layout(league, Width::kTerminal)) {
    const bool strong = emphasis && (line.style == LineStyle::kTitle ||
                                     line.style == LineStyle::kHeading);
    if (strong) out += Sgr("1");
    for (unsigned char byte : line.text) platform::AppendCp437Utf8(out, byte);
    if (strong) out += Sgr("0");
    out += '\n';
  }
  return out;
}

std::string RenderAnsi(const League& league) {
  // Rows of the bulletin, each with its colour; a long sentence is wrapped.
  std::vector<Line> rows;
  for (const Line& line : Layout(league, Width::kBulletin)) {
    for (const std::string& row : Wrap(line.text, kBulletinColumns))
      rows.push_back(Line{line.style, row});
  }
  // Rows grouped into pages. Every page but the last is filled to 24 rows,
  // so a reader that stops at each screenful stops between pages; a table
  // that goes on over a page starts it with its heading and column names.
  std::vector<std::vector<Line>> pages(1);
  std::optional<Line> heading;
  std::optional<Line> columns;
  for (const Line& row : rows) {
    // A heading goes to a new page unless it, its column names and a first
    // row still fit.
    const bool starts_section = row.style == LineStyle::kHeading;
    if (pages.back().size() == kBulletinRows ||
        (starts_section && pages.back().size() + 3 > kBulletinRows)) {
      pages.back().resize(kBulletinRows);
      pages.emplace_back();
      if (row.style == LineStyle::kBlank) continue;
      if (!starts_section && heading) {
        pages.back().push_back(
            Line{heading->style, heading->text + " (continued)"});
        if (columns && row.style == LineStyle::kRow)
          pages.back().push_back(*columns);
      }
    }
    if (starts_section) {
      heading = row;
      columns.reset();
    } else if (row.style == LineStyle::kColumns) {
      columns = row;
    }
    pages.back().push_back(row);
  }

  const std::string escape(1, kEscape);
  std::string out = Sgr("0") + escape + "[2J" + escape + "[H";
  for (const std::vector<Line>& page : pages) {
    for (const Line& line : page) {
      out += Sgr(BulletinColour(line.style));
      for (unsigned char byte : line.text) {
        // A control byte would move the reader's cursor or end the row.
        out += (byte < 32 || byte == 127) ? '?' : static_cast<char>(byte);
      }
      out += "\r\n";
    }
  }
  return out + Sgr("0");
}

}  // namespace scores
