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

// With moves the bulletin's player column gives up room for them, so that
// a row (with the mark of a BBS that left) stays within 79 columns.
constexpr size_t kMoveWidth = 6;
constexpr size_t kPlayerWidthWithMoves = 27;

// The mark is added after Row has trimmed. The row ends in a right-aligned number, so the marks
// line up below each other.
std::string ScoreRow(const Place& place, size_t rank_width) {
  return Row({Number(place.rank, rank_width), Cell(place.player, kPlayerWidth),
              Cell(place.bbs, kBbsWidth), Number(place.score, kScoreWidth)}) +
         (place.left ? kLeftMark : "");
}

void AddBoard(Writer& out, const std::string& heading, const Board& board,
              const std::vector<Move>* moves = nullptr,
              Width width = Width::kTerminal) {
  out.Section(heading);
  const size_t player_width =
      width == Width::kBulletin ? kPlayerWidthWithMoves : kPlayerWidth;
  if (moves != nullptr && moves->size() != board.top_ten.size())
    moves = nullptr;
  if (board.top_ten.empty()) {
    out.Add(LineStyle::kText, "No scores yet.");
  } else {
    if (moves != nullptr) {
      out.Add(LineStyle::kColumns,
              Row({Cell("No", 3, true), Cell("Move", kMoveWidth),
                   Cell("Player", player_width), Cell("BBS", kBbsWidth),
                   Cell("Score", kScoreWidth, true)}));
    } else {
      out.Add(LineStyle::kColumns,
              Row({Cell("No", 3, true), Cell("Player", kPlayerWidth),
                   Cell("BBS", kBbsWidth), Cell("Score", kScoreWidth, true)}));
    }
    bool any_left = false;
    for (size_t i = 0; i < board.top_ten.size(); ++i) {
      const Place& place = board.top_ten[i];
      if (moves != nullptr) {
        out.Add(
            LineStyle::kRow,
            Row({Number(place.rank, 3), Cell(MoveText((*moves)[i]), kMoveWidth),
                 Cell(place.player, player_width), Cell(place.bbs, kBbsWidth),
                 Number(place.score, kScoreWidth)}) +
                (place.left ? kLeftMark : ""));
      } else {
        out.Add(LineStyle::kRow, ScoreRow(place, 3));
      }
      any_left = any_left || place.left;
    }
    if (any_left) {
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

// The BBSes by best score, each with its players in the top-ten, and the
// champions of the seasons before.
void AddHistory(Writer& out, const History& history, const Board* board) {
  if (history.nights > 0) {
    out.Section("BBSes by best score (" + std::to_string(history.bbses.size()) +
                ")");
    if (history.bbses.empty()) out.Add(LineStyle::kText, "No scores yet.");
    if (!history.bbses.empty())
      out.Add(LineStyle::kColumns,
              Row({Cell("No", 5, true), Cell("BBS", kBbsWidth),
                   Cell("Best", kScoreWidth, true), Cell("by", 29)}));
    for (const BbsStanding& bbs : history.bbses) {
      out.Add(LineStyle::kRow,
              Row({Number(bbs.rank, 5), Cell(bbs.bbs, kBbsWidth),
                   Number(bbs.best, kScoreWidth), Cell(bbs.player, 29)}));
      for (size_t p : bbs.places) {
        if (board == nullptr || p >= board->top_ten.size()) continue;
        const Place& place = board->top_ten[p];
        out.Add(LineStyle::kRow,
                Row({Cell("", 5),
                     Cell("top-ten no " + std::to_string(place.rank), 13),
                     Cell(place.player, kPlayerWidth)}));
      }
    }
    if (history.first_night)
      out.Add(LineStyle::kText,
              "This season: " + std::to_string(history.nights) + " night" +
                  (history.nights == 1 ? "" : "s") + " since " +
                  ShownStamp(*history.first_night).substr(0, 10) +
                  "; moves are since the night before.");
  }
  if (!history.champions.empty()) {
    out.Section("Champions of earlier seasons");
    out.Add(LineStyle::kColumns,
            Row({Cell("Season", 6, true), Cell("Ended", 10), Cell("Player", 20),
                 Cell("BBS", kBbsWidth), Cell("Score", kScoreWidth, true)}));
    for (const PastChampion& c : history.champions) {
      const std::string ended =
          c.ended ? ShownStamp(*c.ended).substr(0, 10) : "";
      if (c.player.empty() && c.bbs.empty()) {
        out.Add(LineStyle::kRow,
                Row({Number(c.season, 6), Cell(ended, 10), "nobody scored"}));
      } else {
        out.Add(LineStyle::kRow,
                Row({Number(c.season, 6), Cell(ended, 10), Cell(c.player, 20),
                     Cell(c.bbs, kBbsWidth), Number(c.score, kScoreWidth)}));
      }
    }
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

std::string MoveText(const Move& move) {
  switch (move.kind) {
    case Move::kUp:
      return "up " + std::to_string(move.places);
    case Move::kDown:
      return "down " + std::to_string(move.places);
    case Move::kNew:
      return "new";
    case Move::kSame:
      break;
  }
  return "-";
}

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
  const History* history = league.history ? &*league.history : nullptr;
  if (coordinator && league.next) {
    AddBoard(out,
             terminal ? "InterBBS top-ten as the next -IBBSOUT ranks it"
                      : "InterBBS top-ten",
             *league.next,
             history != nullptr && !history->moves.empty() ? &history->moves
                                                           : nullptr,
             width);
  }
  if (league.shown && (terminal || !coordinator)) {
    AddBoard(
        out,
        terminal ? "InterBBS top-ten as the game shows it" : "InterBBS top-ten",
        *league.shown);
  } else if (!league.shown && !coordinator) {
    out.Section("InterBBS top-ten");
    out.Add(LineStyle::kText, "No top-ten has arrived yet.");
  }
  if (coordinator && history != nullptr)
    AddHistory(out, *history, league.standings());
  if (coordinator) {
    AddConnected(out, league, width);
    if (width == Width::kTerminal) {
      AddNeverSent(out, league);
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
