/*
 * Writes a league as one JSON document in UTF-8, value by value into an Output's text, without
 * building a tree first. A small writer keeps a count for each open bracket and derives commas,
 * line breaks and indents from it, so its callers only give keys and values in order. Each opened
 * bracket must be closed, and each key must be followed by exactly one value. The notes come last
 * because one of them is known only once the BBSes have been read through.
 */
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

// The all-time high and a BBS's own scores are written without a rank, and then without
// left_league too.
void WritePlace(Writer& json, const Place& place, bool with_rank) {
  json.Open('{');
  if (with_rank) {
    json.Member("rank", place.rank);
  }
  json.Member("player", place.player);
  json.Member("bbs", place.bbs);
  json.Member("score", place.score);
  if (with_rank) json.Flag("left_league", place.left);
  json.Close('}');
}

// Both keys are written even for a null board, as an empty list and null, so a reader need not
// test for them.
void WriteBoard(Writer& json, const char* list_key, const char* high_key,
                const Board* board) {
  json.Key(list_key);
  json.Open('[');
  if (board != nullptr) {
    for (const Place& place : board->top_ten) WritePlace(json, place, true);
  }
  json.Close(']');
  json.Key(high_key);
  if (board != nullptr && board->all_time_high) {
    WritePlace(json, *board->all_time_high, false);
  } else {
    json.Null();
  }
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
  }
  WriteBoard(json, "top_ten", "all_time_high", league.standings());
  if (league.kind == FolderKind::kCoordinator) {
    // Turns the optional board into the pointer WriteBoard expects, null when there is none.
    WriteBoard(json, "game_top_ten", "game_all_time_high",
               league.shown ? &*league.shown : nullptr);
    json.Key("bbses");
    json.Open('[');
    // The BBSes are handed over one by one as they are read. If reading ends early, the list is
    // still closed below and the returned note joins the others at the end.
    late_note = league.bbses.ForEach([&json](const BbsScores& bbs) {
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
    json.Key("connected");
    json.Open('[');
    for (const ConnectedGame& game : league.connected) {
      json.Open('{');
      json.Member("node_id", game.node_id);
      json.Member("bbs_name", game.bbs_name);
      json.Member("address", game.address);
      json.Member("door_version", game.door_version);
      json.Member("ibbs_version", game.ibbs_version);
      // The stored texts go out unchanged beside last_contact, which is null when there is no
      // moment to give.
      json.Member("last_date", game.last_date);
      json.Member("last_time", game.last_time);
      json.Moment("last_contact", game.last_contact);
      json.Flag("left_league", game.left);
      json.Close('}');
    }
    json.Close(']');
    json.Key("never_sent");
    json.Open('[');
    for (const Member& member : league.never_sent) {
      json.Open('{');
      json.Member("node_id", member.node_id);
      json.Member("bbs_name", member.bbs_name);
      json.Member("address", member.address);
      json.Close('}');
    }
    json.Close(']');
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
