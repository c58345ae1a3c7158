// The two fixed-width forms: the terminal table and the bulletin.

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "scores/layout.h"
#include "scores/output.h"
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

// Rows grouped into pages of the bulletin, each page written once it is
// complete. Every page but the last is filled to 24 rows, so a reader
// that stops at each screenful stops between pages; a table that goes on
// over a page starts it with its heading and column names.
class Pager {
 public:
  explicit Pager(Output& out) : out_(out) {}

  void Add(const Line& row) {
    // A heading goes to a new page unless it, its column names and a first
    // row still fit.
    const bool starts_section = row.style == LineStyle::kHeading;
    if (page_.size() == kBulletinRows ||
        (starts_section && page_.size() + 3 > kBulletinRows)) {
      page_.resize(kBulletinRows);
      WritePage();
      if (row.style == LineStyle::kBlank) return;
      if (!starts_section && heading_) {
        page_.push_back(Line{heading_->style, heading_->text + " (continued)"});
        if (columns_ && row.style == LineStyle::kRow)
          page_.push_back(*columns_);
      }
    }
    if (starts_section) {
      heading_ = row;
      columns_.reset();
    } else if (row.style == LineStyle::kColumns) {
      columns_ = row;
    }
    page_.push_back(row);
  }

  void Finish() { WritePage(); }

 private:
  void WritePage() {
    std::string& text = out_.text();
    for (const Line& line : page_) {
      text += Sgr(BulletinColour(line.style));
      for (unsigned char byte : line.text) {
        // A control byte would move the reader's cursor or end the row.
        text += (byte < 32 || byte == 127) ? '?' : static_cast<char>(byte);
      }
      text += "\r\n";
    }
    page_.clear();
    out_.Gathered();
  }

  Output& out_;
  std::vector<Line> page_;
  std::optional<Line> heading_;
  std::optional<Line> columns_;
};

}  // namespace

void WriteText(const League& league, bool emphasis, std::ostream& out) {
  Output output(out);
  std::string& text = output.text();
  Layout(league, Width::kTerminal, [&](const Line& line) {
    const bool strong = emphasis && (line.style == LineStyle::kTitle ||
                                     line.style == LineStyle::kHeading);
    if (strong) text += Sgr("1");
    for (unsigned char byte : line.text) platform::AppendCp437Utf8(text, byte);
    if (strong) text += Sgr("0");
    text += '\n';
    output.Gathered();
  });
}

void WriteAnsi(const League& league, std::ostream& out) {
  Output output(out);
  const std::string escape(1, kEscape);
  output.text() = Sgr("0") + escape + "[2J" + escape + "[H";
  Pager pager(output);
  Layout(league, Width::kBulletin, [&pager](const Line& line) {
    // A long sentence is wrapped.
    for (const std::string& row : Wrap(line.text, kBulletinColumns))
      pager.Add(Line{line.style, row});
  });
  pager.Finish();
  output.text() += Sgr("0");
}

std::string RenderText(const League& league, bool emphasis) {
  std::ostringstream out;
  WriteText(league, emphasis, out);
  return out.str();
}

std::string RenderAnsi(const League& league) {
  std::ostringstream out;
  WriteAnsi(league, out);
  return out.str();
}

}  // namespace scores
