#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "scores/output.h"
#include "scores/render.h"
#include "scores/when.h"

namespace scores {

namespace {

// A quote or backslash gets a backslash in front, so a"b is written as "a\"b".
void AppendJson(std::string& out, std::string_view cp437) {
  out += '"';
  for (unsigned char byte : cp437) {
    // Every other byte becomes a glyph of code point 32 or above.
    if (byte == '"' || byte == '\\') out += '\\';
    platform::AppendCp437Utf8(out, byte);
  }
  out += '"';
}

// Writes a JSON document, each member of an object or list on its own
// line, indented two blanks a level.
class Writer {
 public:
  // Both references point into the caller's Output, which must outlive the writer.
  explicit Writer(Output& output) : output_(output), out_(output.text()) {}
  // The key takes the comma and the new line, and the flag then makes the next value skip both.
  // The key is not escaped, so it must be a plain literal.
  void Key(const char* key) {
    Separate();
    out_ += '"';
    out_ += key;
    out_ += "\": ";
    after_key_ = true;
  }
  void Member(const char* key, std::string_view cp437) {
    Key(key);
    Text(cp437);
  }
  void Member(const char* key, long long value) {
    Key(key);
    Number(value);
  }
  void Text(std::string_view cp437) {
    Separate();
    AppendJson(out_, cp437);
  }
  void Number(long long value) {
    Separate();
    out_ += std::to_string(value);
  }
  void Null() {
    Separate();
    out_ += "null";
  }
  void Flag(const char* key, bool value) {
    Key(key);
    // Only clears the flag that Key has just set.
    Separate();
    out_ += value ? "true" : "false";
  }
  // An ISO 8601 text, or null.
  void Moment(const char* key, const std::optional<Stamp>& stamp) {
    Key(key);
    if (stamp) {
      Text(IsoStamp(*stamp));
    } else {
      Null();
    }
  }
  void Open(char bracket) {
    // Must come before the push: the bracket counts as a member of the level around it and is
    // indented there.
    Separate();
    out_ += bracket;
    members_.push_back(0);
  }
  // The count is popped before the line break, so the closing bracket lines up with the line that
  // opened it. A level without members closes at once, as in [].
  void Close(char bracket) {
    const bool filled = members_.back() > 0;
    members_.pop_back();
    if (filled) Newline();
    out_ += bracket;
  }

 private:
  void Separate() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    output_.Gathered();
    if (members_.empty()) return;
    // The first member finds 0 and gets no comma, the second finds 1 and gets one. The outermost
    // bracket has returned above, so the document does not start with an empty line.
    if (members_.back()++ > 0) out_ += ',';
    Newline();
  }
  void Newline() {
    out_ += '\n';
    out_.append(2 * members_.size(), ' ');
  }

  Output& output_;
  std::string& out_;          // output_'s text
  std::vector<int> members_;  // per open object or list
  bool after_key_ = false;
};

void WritePlace(Writer& json, const Place& place, bool with_rank,
                const Move* move = nullptr) {
  json.Open('{');
  if (with_rank) {
    json.Member("rank", place.rank);
  }
  json.Member("player", place.player);
  json.Member("bbs", place.bbs);
  json.Member("score", place.score);
  if (with_rank) json.Flag("left_league", place.left);
  if (move != nullptr) {
    json.Key("move");
    json.Open('{');
    json.Member("kind", MoveName(*move));
    json.Member("places", move->places);
    json.Close('}');
  }
  json.Close('}');
}

void WriteBoard(Writer& json, const char* list_key, const char* high_key,
                const Board* board, const std::vector<Move>* moves = nullptr) {
  json.Key(list_key);
  json.Open('[');
  if (board != nullptr) {
    if (moves != nullptr && moves->size() != board->top_ten.size())
      moves = nullptr;
    for (size_t i = 0; i < board->top_ten.size(); ++i)
      WritePlace(json, board->top_ten[i], true,
                 moves != nullptr ? &(*moves)[i] : nullptr);
  }
  json.Close(']');
  json.Key(high_key);
  if (board != nullptr && board->all_time_high) {
    WritePlace(json, *board->all_time_high, false);
  } else {
    json.Null();
  }
}

// The season's nights, the BBSes by best score, the chart's lines and the
// champions before.
void WriteHistory(Writer& json, const History& history, const Board* board) {
  json.Key("history");
  json.Open('{');
  json.Member("nights", static_cast<long long>(history.nights));
  json.Moment("first_night", history.first_night);
  json.Moment("last_night", history.last_night);
  json.Key("bbs_standings");
  json.Open('[');
  for (const BbsStanding& bbs : history.bbses) {
    json.Open('{');
    json.Member("rank", bbs.rank);
    json.Member("bbs", bbs.bbs);
    json.Member("best", bbs.best);
    json.Member("player", bbs.player);
    json.Moment("last_contact", bbs.last_contact);
    json.Key("top_ten_ranks");
    json.Open('[');
    for (size_t p : bbs.places) {
      if (board != nullptr && p < board->top_ten.size())
        json.Number(board->top_ten[p].rank);
    }
    json.Close(']');
    json.Close('}');
  }
  json.Close(']');
  json.Key("chart");
  json.Open('[');
  for (const ChartLine& line : history.chart) {
    json.Open('{');
    json.Member("player", line.player);
    json.Member("bbs", line.bbs);
    json.Key("scores");
    json.Open('[');
    for (const std::optional<int32_t>& score : line.scores) {
      if (score) {
        json.Number(*score);
      } else {
        json.Null();
      }
    }
    json.Close(']');
    json.Close('}');
  }
  json.Close(']');
  json.Key("past_champions");
  json.Open('[');
  for (const PastChampion& c : history.champions) {
    json.Open('{');
    json.Member("season", c.season);
    json.Moment("ended", c.ended);
    json.Member("player", c.player);
    json.Member("bbs", c.bbs);
    json.Member("score", c.score);
    json.Close('}');
  }
  json.Close(']');
  json.Close('}');
}

const char* KindName(FolderKind kind) {
  switch (kind) {
    case FolderKind::kGame:
      return "game";
    case FolderKind::kNode:
      return "member";
    case FolderKind::kCoordinator:
      return "coordinator";
  }
  return "";
}

// Each BBS's slot of the score database with its scores; returns the note
// of a database that could not be read to its end, or nothing.
std::string WriteBbses(Writer& json, const League& league) {
  json.Key("bbses");
  json.Open('[');
  std::string late_note = league.bbses.ForEach([&json](const BbsScores& bbs) {
    json.Open('{');
    json.Member("slot", static_cast<long long>(bbs.slot));
    json.Member("name", bbs.name);
    json.Key("scores");
    json.Open('[');
    for (const Place& place : bbs.scores) WritePlace(json, place, false);
    json.Close(']');
    json.Close('}');
  });
  json.Close(']');
  return late_note;
}

void WriteConnected(Writer& json, const std::vector<ConnectedGame>& connected) {
  json.Key("connected");
  json.Open('[');
  for (const ConnectedGame& game : connected) {
    json.Open('{');
    json.Member("node_id", game.node_id);
    json.Member("bbs_name", game.bbs_name);
    json.Member("address", game.address);
    json.Member("door_version", game.door_version);
    json.Member("ibbs_version", game.ibbs_version);
    json.Member("last_date", game.last_date);
    json.Member("last_time", game.last_time);
    json.Moment("last_contact", game.last_contact);
    json.Flag("left_league", game.left);
    json.Close('}');
  }
  json.Close(']');
}

void WriteNeverSent(Writer& json, const std::vector<Member>& never_sent) {
  json.Key("never_sent");
  json.Open('[');
  for (const Member& member : never_sent) {
    json.Open('{');
    json.Member("node_id", member.node_id);
    json.Member("bbs_name", member.bbs_name);
    json.Member("address", member.address);
    json.Close('}');
  }
  json.Close(']');
}

}  // namespace

std::string JsonText(std::string_view cp437) {
  std::string out;
  AppendJson(out, cp437);
  return out;
}

void WriteJson(const League& league, std::ostream& out) {
  Output output(out);
  Writer json(output);
  // The note of a database that could not be read to its end.
  std::string late_note;
  json.Open('{');
  json.Member("folder", KindName(league.kind));
  json.Moment("updated", league.updated);
  if (league.kind != FolderKind::kGame) {
    json.Member("bbs_name", league.bbs_name);
    json.Member("node_id", league.node_id);
  }
  const History* history =
      league.kind == FolderKind::kCoordinator && league.history
          ? &*league.history
          : nullptr;
  WriteBoard(json, "top_ten", "all_time_high", league.standings(),
             history != nullptr && !history->moves.empty() ? &history->moves
                                                           : nullptr);
  if (history != nullptr) WriteHistory(json, *history, league.standings());
  if (league.kind == FolderKind::kCoordinator) {
    WriteBoard(json, "game_top_ten", "game_all_time_high",
               league.shown ? &*league.shown : nullptr);
    late_note = WriteBbses(json, league);
    WriteConnected(json, league.connected);
    WriteNeverSent(json, league.never_sent);
  }
  json.Key("notes");
  json.Open('[');
  for (const std::string& note : league.notes) json.Text(note);
  if (!late_note.empty()) json.Text(late_note);
  json.Close(']');
  json.Close('}');
  output.text() += '\n';
}

std::string RenderJson(const League& league) {
  std::ostringstream out;
  WriteJson(league, out);
  return out.str();
}

}  // namespace scores
