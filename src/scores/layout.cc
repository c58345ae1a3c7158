/*
 * Turns a League into styled lines of text and hands them one at a time to the caller's function.
 * Layout chooses the sections from the folder's kind and the wanted width; the helpers build table
 * rows from fixed-width cells and send them through one shared Writer, which also spaces the
 * sections. The score database is read while its section is being written, so a read failure is
 * known only afterwards, and the notes therefore come last.
 */
#include "scores/layout.h"

#include <string_view>

#include "scores/when.h"

namespace scores {

namespace {

// The text cut to `width` bytes and padded with blanks, or right-aligned.
std::string Cell(std::string_view text, size_t width, bool right = false) {
  // Cutting first keeps width - cell.size() from wrapping below zero. Widths count bytes, which
  // are columns in code page 437. "Bob" in 5 gives "Bob" and two blanks, or the blanks first when
  // right-aligned.
  std::string cell(text.substr(0, width));
  if (right) return std::string(width - cell.size(), ' ') + cell;
  return cell + std::string(width - cell.size(), ' ');
}

// The width must hold all digits and a sign, because Cell cuts at the right even here: 12345 in a
// width of 3 would read 123.
std::string Number(long long value, size_t width) {
  return Cell(std::to_string(value), width, true);
}

// Cells joined by one blank, trailing blanks removed.
std::string Row(std::initializer_list<std::string_view> cells) {
  // The joining blank depends on the row having text already, so a first cell must be padded to
  // keep the later columns in place.
  std::string row;
  row.reserve(100);
  for (std::string_view cell : cells) {
    if (!row.empty()) row += ' ';
    row += cell;
  }
  // A row of nothing but blanks becomes an empty string.
  const size_t end = row.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : row.substr(0, end + 1);
}

// Holds a reference to the caller's function, which must outlive the Writer.
class Writer {
 public:
  explicit Writer(const std::function<void(const Line&)>& emit) : emit_(emit) {}
  // The Line is a temporary, so a receiver that wants to keep it must copy it.
  void Add(LineStyle style, std::string text = {}) {
    emit_(Line{style, std::move(text)});
    any_ = true;
  }
  // The first section gets no blank line above it when nothing has been written yet.
  void Section(const std::string& heading) {
    if (any_) Add(LineStyle::kBlank);
    Add(LineStyle::kHeading, heading);
  }

 private:
  const std::function<void(const Line&)>& emit_;
  bool any_ = false;
};

// With a rank of 3 and three joining blanks, a row takes 3 + 35 + 25 + 11 + 3 = 77 columns; the
// two bytes of the mark bring it to the bulletin's 79.
constexpr size_t kPlayerWidth = 35;
constexpr size_t kBbsWidth = 25;
constexpr size_t kScoreWidth = 11;

// A score of a BBS that left the league ends in this mark.
constexpr char kLeftMark[] = " *";

// The mark is added after Row has trimmed. The row ends in a right-aligned number, so the marks
// line up below each other.
std::string ScoreRow(const Place& place, size_t rank_width) {
  return Row({Number(place.rank, rank_width), Cell(place.player, kPlayerWidth),
              Cell(place.bbs, kBbsWidth), Number(place.score, kScoreWidth)}) +
         (place.left ? kLeftMark : "");
}

// The list and the all-time high are tested apart: a board without places can still show a high.
void AddBoard(Writer& out, const std::string& heading, const Board& board) {
  out.Section(heading);
  if (board.top_ten.empty()) {
    out.Add(LineStyle::kText, "No scores yet.");
  } else {
    // These widths must match those in ScoreRow with a rank of 3, or the headings drift from their
    // columns.
    out.Add(LineStyle::kColumns,
            Row({Cell("No", 3, true), Cell("Player", kPlayerWidth),
                 Cell("BBS", kBbsWidth), Cell("Score", kScoreWidth, true)}));
    bool any_left = false;
    for (const Place& place : board.top_ten) {
      out.Add(LineStyle::kRow, ScoreRow(place, 3));
      any_left = any_left || place.left;
    }
    if (any_left) {
      // The + 1 skips the mark's leading blank, so the sentence starts with the star.
      out.Add(LineStyle::kText,
              std::string(kLeftMark + 1) +
                  " this BBS has left the league; its scores count until the "
                  "season ends.");
    }
  }
  if (board.all_time_high) {
    const Place& high = *board.all_time_high;
    out.Add(LineStyle::kText, "All-time high: " + std::to_string(high.score) +
                                  " by " + high.player + " of " + high.bbs);
  } else {
    out.Add(LineStyle::kText, "All-time high: none yet");
  }
}

// Falls back on the date and time as stored when they could not be turned into a stamp. If both
// are empty, the single blank left is trimmed by Row.
std::string LastPacket(const ConnectedGame& game) {
  return game.last_contact ? ShownStamp(*game.last_contact)
                           : game.last_date + " " + game.last_time;
}

// "(left the league)" is as wide as the widest address column allows.
std::string AddressOf(const ConnectedGame& game) {
  return game.left ? "(left the league)" : game.address;
}

void AddConnected(Writer& out, const League& league, Width width) {
  const std::string count =
      " (" + std::to_string(league.connected.size()) + ")";
  if (width == Width::kTerminal) {
    out.Section("Connected games" + count);
  } else {
    out.Section("BBSes that have sent scores" + count);
  }
  if (league.connected.empty()) {
    out.Add(LineStyle::kText, width == Width::kTerminal
                                  ? "No game status packets received."
                                  : "No BBS has sent scores yet.");
    return;
  }
  // The last column is not cut here, so a stored date and time that could not be parsed shows in
  // full.
  if (width == Width::kTerminal) {
    out.Add(LineStyle::kColumns,
            Row({Cell("NodeID", 6), Cell("BBS Name", 34), Cell("Address", 17),
                 Cell("Door Ver", 8), Cell("Ibbs Ver", 8), "Last packet"}));
    for (const ConnectedGame& game : league.connected) {
      out.Add(LineStyle::kRow,
              Row({Cell(game.node_id, 6), Cell(game.bbs_name, 34),
                   Cell(AddressOf(game), 17), Cell(game.door_version, 8),
                   Cell(game.ibbs_version, 8), LastPacket(game)}));
    }
    return;
  }
  // The cells add up to 30 + 17 + 8 + 19 and three blanks, 77 columns at most.
  out.Add(LineStyle::kColumns, Row({Cell("BBS Name", 30), Cell("Address", 17),
                                    Cell("Game", 8), "Last scores"}));
  for (const ConnectedGame& game : league.connected) {
    out.Add(LineStyle::kRow,
            Row({Cell(game.bbs_name, 30), Cell(AddressOf(game), 17),
                 Cell(game.door_version, 8), Cell(LastPacket(game), 19)}));
  }
}

// Gives the note of a database that could not be read to its end, or "".
std::string AddDatabase(Writer& out, const League& league) {
  out.Section("BBSes of the score database (" +
              std::to_string(league.bbses.count()) + ")");
  // ForEach calls this for one slot at a time as it reads, so the scores of all BBSes are never
  // held together.
  return league.bbses.ForEach([&out](const BbsScores& bbs) {
    out.Add(LineStyle::kRow,
            "Slot " + std::to_string(bbs.slot) + ": " +
                (bbs.name.empty() ? std::string("(no name in TLM-IBBS.IDX)")
                                  : bbs.name));
    // A slot without scores still gets its line, so the slot numbers run on without gaps.
    if (bbs.scores.empty()) out.Add(LineStyle::kRow, "    no scores");
    for (const Place& place : bbs.scores)
      out.Add(LineStyle::kRow, "  " + ScoreRow(place, 2));
  });
}

void AddNeverSent(Writer& out, const League& league) {
  out.Section("Node list members that never sent a packet (" +
              std::to_string(league.never_sent.size()) + ")");
  for (const Member& member : league.never_sent) {
    out.Add(LineStyle::kRow, Row({Cell(member.node_id, 6),
                                  Cell(member.bbs_name, 34), member.address}));
  }
}

std::string Title(const League& league, Width width) {
  if (width == Width::kBulletin) {
    // The bulletin's title leaves out whether the folder is a member's or the co-ordinator's.
    return league.bbs_name.empty() ? "League standings"
                                   : "League standings at " + league.bbs_name;
  }
  switch (league.kind) {
    case FolderKind::kGame:
      return "League standings";
    case FolderKind::kNode:
      return "League standings at " + league.bbs_name + " (member)";
    case FolderKind::kCoordinator:
      return "League standings at " + league.bbs_name + " (co-ordinator)";
  }
  // Reached only for a value outside the enumeration.
  return {};
}

}  // namespace

void Layout(const League& league, Width width,
            const std::function<void(const Line&)>& emit) {
  Writer out(emit);
  // The note of a database that could not be read to its end.
  std::string late_note;
  out.Add(LineStyle::kTitle, Title(league, width));
  if (league.updated)
    out.Add(LineStyle::kText, "Updated " + ShownStamp(*league.updated));
  const bool coordinator = league.kind == FolderKind::kCoordinator;
  const bool terminal = width == Width::kTerminal;
  if (coordinator && league.next) {
    AddBoard(out,
             terminal ? "InterBBS top-ten as the next -IBBSOUT ranks it"
                      : "InterBBS top-ten",
             *league.next);
  }
  // A co-ordinator's terminal view shows both boards, to be compared; its bulletin shows just the
  // next one. For other folders this is the only board.
  if (league.shown && (terminal || !coordinator)) {
    AddBoard(
        out,
        terminal ? "InterBBS top-ten as the game shows it" : "InterBBS top-ten",
        *league.shown);
  } else if (!league.shown && !coordinator) {
    out.Section("InterBBS top-ten");
    out.Add(LineStyle::kText, "No top-ten has arrived yet.");
  }
  if (coordinator) {
    AddConnected(out, league, width);
    if (width == Width::kTerminal) {
      AddNeverSent(out, league);
      // This must run before the notes below, as it is the call that fills late_note.
      late_note = AddDatabase(out, league);
    }
  }
  // What could not be read is the sysop's to mend, not the callers'.
  if (terminal && !(league.notes.empty() && late_note.empty())) {
    out.Section("Notes");
    for (const std::string& note : league.notes)
      out.Add(LineStyle::kText, note);
    if (!late_note.empty()) out.Add(LineStyle::kText, late_note);
  }
}

}  // namespace scores
