#include "scores/league.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_map>

#include "core/configuration.h"
#include "core/fields.h"
#include "core/node_record.h"
#include "core/text.h"
#include "exchange/bbs_index.h"
#include "exchange/file_names.h"
#include "exchange/score_record.h"
#include "exchange/status_table.h"
#include "exchange/top_ten.h"
#include "platform/failure.h"
#include "scores/history.h"

namespace scores {

namespace {

// The bytes of each file read (nullopt: missing).
struct FolderBytes {
  // In this and the other fields nullopt also stands for a file that was too long or unreadable;
  // ReadBounded has then left a note.
  std::optional<std::string> configuration;
  std::optional<std::string> top_ten;
  // The score database is read slot by slot as it is shown: its length.
  std::optional<uint64_t> database_length;
  // One record per slot, holding the BBS name; the position alone ties a name to its scores.
  std::optional<std::string> index;
  std::optional<std::string> status_table;
  std::optional<std::string> all_time_high;
  std::optional<std::string> node_list;
};

// The whole records of a file of `size` bytes, with a note about stray
// bytes behind them.
uint64_t WholeRecords(uint64_t size, size_t length, const std::string& name,
                      std::vector<std::string>& notes) {
  // The division drops a partial record: 25 bytes in records of 10 give 2 whole ones and a note of
  // 5 stray bytes.
  const uint64_t whole = size / length;
  if (size % length != 0) {
    notes.push_back(name + " ends in " + std::to_string(size % length) +
                    " stray bytes after its last whole record; they are "
                    "left out.");
  }
  return whole;
}

uint64_t WholeRecords(const std::string& bytes, size_t length,
                      const std::string& name,
                      std::vector<std::string>& notes) {
  return WholeRecords(bytes.size(), length, name, notes);
}

// All three must be blank: a score of 0 with a name is kept, and so is a score without one. The
// rank is not looked at, as it comes from the position.
bool IsEmpty(const Place& place) {
  return place.score == 0 && place.player.empty() && place.bbs.empty();
}

// The mark for a BBS that left is not decided here; ReadConnected sets it once the node list is
// known.
Place FromScore(const exchange::ScoreRecord& record, int rank) {
  return Place{rank, Shown(record.player_name), Shown(record.bbs_name),
               record.score};
}

Place FromEntry(const exchange::TopTenEntry& entry, int rank) {
  return Place{rank, Shown(entry.player_name), Shown(entry.bbs_name),
               entry.score};
}

// TOP-IBBS.DAT: records 1 to 10 the top-ten, record 11 the all-time high.
Board ReadShownBoard(const std::string& bytes,
                     std::vector<std::string>& notes) {
  Board board;
  const size_t whole = WholeRecords(bytes, exchange::kScoreRecordLength,
                                    exchange::kTopTenFile, notes);
  if (whole < static_cast<size_t>(exchange::kTopTenRecords)) {
    notes.push_back(std::string(exchange::kTopTenFile) + " holds " +
                    std::to_string(whole) + " of its " +
                    std::to_string(exchange::kTopTenRecords) +
                    " records; the missing places are not shown.");
  }
  // The limit keeps the all-time high record out of the list, and a short file simply gives fewer
  // places.
  const size_t places = std::min<size_t>(whole, exchange::TopTen::kPlaces);
  // Records are counted from 1, so the record number is also the rank.
  for (size_t n = 1; n <= places; ++n) {
    Place place = FromScore(exchange::ScoreRecord::FromBytes(core::RecordIn(
                                bytes, n, exchange::kScoreRecordLength)),
                            static_cast<int>(n));
    // A blank record leaves a gap rather than moving the others up: with records 1 and 3 filled,
    // the ranks shown are 1 and 3.
    if (!IsEmpty(place)) board.top_ten.push_back(place);
  }
  // The high is the last record, so a file with 7 whole records gives up to seven places and no
  // high. Its rank is 0, as it holds no place in the list.
  if (whole >= static_cast<size_t>(exchange::kTopTenRecords)) {
    Place high = FromScore(
        exchange::ScoreRecord::FromBytes(core::RecordIn(
            bytes, exchange::kTopTenRecords, exchange::kScoreRecordLength)),
        0);
    if (!IsEmpty(high)) board.all_time_high = high;
  }
  return board;
}

void Missing(const char* name, const std::string& what,
             std::vector<std::string>& notes) {
  notes.push_back(std::string(name) + " is missing: " + what);
}

// The co-ordinator's database: every BBS with its scores, and the next
// -IBBSOUT's top-ten ranked from all of its records.
void ReadDatabase(platform::Files& files, const FolderBytes& bytes,
                  bool with_slots, League& league) {
  std::vector<std::string>& notes = league.notes;
  // Gives the reference to the index below something lasting to bind to when there is no index
  // file.
  static const std::string kNone;
  if (!bytes.database_length) {
    Missing(exchange::kScoreDatabase, "no scores have been filed yet.", notes);
  }
  // A missing database counts as 0 bytes, which gives no records and no note about stray bytes.
  const uint64_t records = WholeRecords(bytes.database_length.value_or(0),
                                        exchange::kScoreRecordLength,
                                        exchange::kScoreDatabase, notes);

  // The next -IBBSOUT's own ranking and all-time high rule, read only.
  exchange::Standings standings;
  // If this throws, standings stays as it was constructed, and the rest of the function still runs
  // on it, so the reader gets a board and a note instead of nothing.
  try {
    standings = exchange::ReadStandings(files);
  } catch (const platform::Failure& failure) {
    notes.push_back(std::string("The ranking could not read the database (") +
                    failure.what() + ").");
  }
  Board next;
  for (int place = 1; place <= exchange::TopTen::kPlaces; ++place) {
    const exchange::TopTenEntry& entry = standings.top_ten.at(place);
    // The place number is kept as the rank, and places without a positive score are passed over.
    if (entry.score > 0) next.top_ten.push_back(FromEntry(entry, place));
  }
  // The bytes are looked at here just for the note. The high that is shown comes from the
  // standings.
  if (bytes.all_time_high &&
      bytes.all_time_high->size() < exchange::kAllTimeHighLength) {
    notes.push_back(std::string(exchange::kAllTimeHighFile) + " holds " +
                    std::to_string(bytes.all_time_high->size()) + " of its " +
                    std::to_string(exchange::kAllTimeHighLength) +
                    " bytes; the rest reads as NUL bytes.");
  } else if (!bytes.all_time_high) {
    Missing(exchange::kAllTimeHighFile,
            "the all-time high starts from the next number one.", notes);
  }
  const exchange::AllTimeHigh& high = standings.all_time_high;
  Place high_place{0, Shown(high.player_name), Shown(high.bbs_name),
                   high.score};
  // Left unset when blank, which the layout shows as no high yet.
  if (!IsEmpty(high_place)) next.all_time_high = high_place;
  // Set even when the board is empty, so a co-ordinator's League has a next board whenever this
  // function has run.
  league.next = next;

  const std::string& index = bytes.index ? *bytes.index : kNone;
  // Without a database there are no scores to put names to, and its own note has been made
  // already.
  if (!bytes.index && bytes.database_length) {
    Missing(exchange::kBbsIndexFile, "the BBSes are shown without names.",
            notes);
  }
  // Called for its note alone; BbsSlots works out the number of names itself.
  WholeRecords(index, exchange::kIndexRecordLength, exchange::kBbsIndexFile,
               notes);
  // The slots are an object that reads later, not the scores themselves. Without with_slots, bbses
  // stays as constructed and the index is not copied.
  if (with_slots) league.bbses = BbsSlots(files, records, index);
}

// The status table joined with the node list by Node ID; node list members
// without a status record, the co-ordinator itself left out.
// The node list's records; a missing node list is noted and gives none.
std::vector<core::NodeRecord> ReadNodes(const FolderBytes& bytes,
                                        std::vector<std::string>& notes) {
  std::vector<core::NodeRecord> nodes;
  if (!bytes.node_list) {
    Missing(core::kNodeFile, "addresses are not known.", notes);
    return nodes;
  }
  const size_t count = WholeRecords(*bytes.node_list, core::kNodeRecordLength,
                                    core::kNodeFile, notes);
  nodes.reserve(count);
  for (size_t n = 1; n <= count; ++n) {
    nodes.push_back(core::NodeRecord::FromBytes(
        core::RecordIn(*bytes.node_list, n, core::kNodeRecordLength)));
  }
  return nodes;
}

// What the status table says of who was heard from: the Node IDs, and the
// names the games that left sent under and those of the members.
struct Heard {
  std::set<std::string> ids;
  std::set<std::string> left_names;
  std::set<std::string> member_names;
};

// One status line as a connected game, with the address the node list
// gives its Node ID; a game the node list no longer holds has left.
ConnectedGame GameOf(const exchange::StatusRecord& status,
                     const std::vector<core::NodeRecord>& nodes,
                     const std::unordered_map<std::string, size_t>& node_by_id,
                     bool node_list_read) {
  ConnectedGame game;
  game.node_id = Shown(status.node_id);
  game.bbs_name = Shown(status.bbs_name);
  auto found = node_by_id.find(core::Trim(status.node_id));
  if (found != node_by_id.end())
    game.address = core::AddressText(nodes[found->second]);
  game.door_version = core::VersionText(status.door_version);
  game.ibbs_version = core::VersionText(status.ibbs_version);
  game.last_date = Shown(status.last_date);
  game.last_time = Shown(status.last_time);
  game.last_contact = StoredStamp(game.last_date, game.last_time);
  game.left = node_list_read && found == node_by_id.end();
  return game;
}

// The status table's games into league.connected; a missing table is noted.
Heard ReadStatusTable(const FolderBytes& bytes,
                      const std::vector<core::NodeRecord>& nodes,
                      League& league) {
  Heard heard;
  if (!bytes.status_table) {
    Missing(exchange::kStatusTable, "no game has sent a packet yet.",
            league.notes);
    return heard;
  }
  std::unordered_map<std::string, size_t> node_by_id;
  for (size_t i = 0; i < nodes.size(); ++i)
    node_by_id.emplace(core::Trim(nodes[i].node_id), i);
  const std::string& table = *bytes.status_table;
  const size_t count = WholeRecords(table, exchange::kStatusRecordLength,
                                    exchange::kStatusTable, league.notes);
  league.connected.reserve(count);
  for (size_t n = 1; n <= count; ++n) {
    const exchange::StatusRecord status = exchange::StatusRecord::FromBytes(
        core::RecordIn(table, n, exchange::kStatusRecordLength));
    ConnectedGame game =
        GameOf(status, nodes, node_by_id, bytes.node_list.has_value());
    (game.left ? heard.left_names : heard.member_names)
        .insert(core::Upper(game.bbs_name));
    heard.ids.insert(core::Trim(status.node_id));
    league.connected.push_back(std::move(game));
  }
  return heard;
}

// A score whose BBS name is one a game that left sent, and no member's.
void MarkLeftScores(const Heard& heard, League& league) {
  for (std::optional<Board>* board : {&league.next, &league.shown}) {
    if (!*board) continue;
    for (Place& place : (*board)->top_ten) {
      const std::string name = core::Upper(place.bbs);
      place.left = heard.left_names.count(name) != 0 &&
                   heard.member_names.count(name) == 0;
    }
  }
}

void ReadConnected(const FolderBytes& bytes, const core::Configuration& config,
                   League& league) {
  const std::vector<core::NodeRecord> nodes = ReadNodes(bytes, league.notes);
  const Heard heard = ReadStatusTable(bytes, nodes, league);
  MarkLeftScores(heard, league);
  for (const core::NodeRecord& node : nodes) {
    if (node.zone == config.own_zone && node.net == config.own_net &&
        node.node == config.own_node) {
      continue;
    }
    if (heard.ids.count(core::Trim(node.node_id)) != 0) continue;
    league.never_sent.push_back(Member{
        Shown(node.node_id), Shown(node.bbs_name), core::AddressText(node)});
  }
}

// The most bytes a league's files hold: as many BBSes as a league can have
// (the small files get room to spare). A longer file is damaged or made by
// something else, and is said to be so rather than read.
constexpr uint64_t kMostSmallFileBytes = 64 * 1024;
constexpr uint64_t kMostDatabaseBytes = exchange::kMostBbses *
                                        exchange::kScoresPerSlot *
                                        exchange::kScoreRecordLength;
constexpr uint64_t kMostIndexBytes =
    exchange::kMostBbses * exchange::kIndexRecordLength;
constexpr uint64_t kMostStatusBytes =
    exchange::kMostBbses * exchange::kStatusRecordLength;
constexpr uint64_t kMostNodeListBytes =
    exchange::kMostBbses * core::kNodeRecordLength;

// A file of at most `most` bytes, read whole (`whole`) or only its length
// taken, for a file read in pieces later. Nothing, with a note, when it is
// longer or cannot be read; nothing when it is missing.
struct Bounded {
  // Filled in both cases; bytes stays empty when only the length was asked for.
  uint64_t length = 0;
  std::string bytes;
};
std::optional<Bounded> ReadBounded(platform::Files& files,
                                   const std::string& path, uint64_t most,
                                   bool whole,
                                   std::vector<std::string>& notes) {
  // No note here: the callers further on know what the lack of this file means and word it
  // themselves.
  if (!files.Exists(path)) return std::nullopt;
  try {
    // Opening, measuring and reading share one try, so a failure in any of them ends as the same
    // kind of note.
    std::unique_ptr<platform::File> file = files.OpenExisting(path);
    Bounded read;
    read.length = file->Length();
    // Tested before the read, so an oversized file never costs the memory to hold it. A file of
    // exactly `most` bytes is still accepted.
    if (read.length > most) {
      notes.push_back(path + " is " + std::to_string(read.length) +
                      " bytes, more than a league of " +
                      std::to_string(exchange::kMostBbses) +
                      " BBSes holds; it was not read.");
      return std::nullopt;
    }
    if (whole) read.bytes = file->ReadAt(0, static_cast<size_t>(read.length));
    return read;
  } catch (const platform::Failure& failure) {
    notes.push_back(path + " cannot be read (" + failure.what() + ").");
    return std::nullopt;
  }
}

std::optional<std::string> ReadWhole(platform::Files& files,
                                     const std::string& path, uint64_t most,
                                     std::vector<std::string>& notes) {
  std::optional<Bounded> read = ReadBounded(files, path, most, true, notes);
  if (!read) return std::nullopt;
  // Moves the bytes out of the local result, which spares a copy of a whole file.
  return std::move(read->bytes);
}

// The length of a file that is read in pieces later.
std::optional<uint64_t> LengthOf(platform::Files& files,
                                 const std::string& path, uint64_t most,
                                 std::vector<std::string>& notes) {
  // The limit applies here too, although nothing is read: a database that is too long counts as
  // absent later on.
  std::optional<Bounded> read = ReadBounded(files, path, most, false, notes);
  if (!read) return std::nullopt;
  return read->length;
}

// The league from the files' bytes; the kind as the configuration (if
// any) decides it. The ranking reads the database itself.
League ReadLeagueFrom(platform::Files& files, const FolderBytes& bytes,
                      bool with_slots) {
  League league;
  core::Configuration config;
  if (bytes.configuration) {
    if (bytes.configuration->size() < core::kConfigurationLength) {
      league.notes.push_back(std::string(core::kConfigurationFile) + " holds " +
                             std::to_string(bytes.configuration->size()) +
                             " of its " +
                             std::to_string(core::kConfigurationLength) +
                             " bytes; the rest reads as NUL bytes.");
    }
    config = core::Configuration::FromBytes(*bytes.configuration);
    league.bbs_name = Shown(config.bbs_name);
    league.node_id = Shown(config.node_id);
    league.kind = core::DeriveWorkingValues(config).coordinator_mode
                      ? FolderKind::kCoordinator
                      : FolderKind::kNode;
  }
  if (bytes.top_ten) {
    league.shown = ReadShownBoard(*bytes.top_ten, league.notes);
  } else {
    Missing(exchange::kTopTenFile,
            bytes.configuration
                ? "the game folder the configuration names (" +
                      core::DeriveWorkingValues(config).game_directory +
                      ") holds no top-ten yet."
                : std::string("no top-ten has arrived yet."),
            league.notes);
  }
  if (league.kind == FolderKind::kCoordinator) {
    ReadDatabase(files, bytes, with_slots, league);
    ReadConnected(bytes, config, league);
  }
  return league;
}

}  // namespace

// Keeps a pointer to `files`, which must therefore outlive this object and its copies. Nothing is
// read yet.
BbsSlots::BbsSlots(platform::Files& files, uint64_t records, std::string index)
    : files_(&files), records_(records), index_(std::move(index)) {
  // A partial name record at the end is not counted.
  index_names_ = index_.size() / exchange::kIndexRecordLength;
  // Takes the larger of the two counts, so that names without scores and scores without names both
  // get a slot. The records are rounded up: if a slot held 10, then 23 records would fill (23 + 9)
  // / 10 = 3 slots, and 5 names would raise that to 5.
  slots_ = std::max<uint64_t>(
      index_names_,
      (records_ + exchange::kScoresPerSlot - 1) / exchange::kScoresPerSlot);
}

// Each call opens the database anew and starts again at slot 1. Failures to read it come back as
// the returned note; what has been visited by then stays visited.
std::string BbsSlots::ForEach(
    const std::function<void(const BbsScores&)>& visit) const {
  // Slots read at a time: 64 of 740 bytes.
  constexpr uint64_t kSlotsAPiece = 64;
  std::unique_ptr<platform::File> database;
  // Declared ahead of the lambda, which holds it by reference, so the note names the slot reached
  // at the time of the failure.
  uint64_t slot = 1;
  const auto unread = [&slot](const char* what) {
    return std::string(exchange::kScoreDatabase) + " could not be read from " +
           "slot " + std::to_string(slot) + " on (" + what +
           "); the BBSes from there on are not shown.";
  };
  try {
    // With no records the file is not opened at all, and the slots come from the index alone.
    if (records_ > 0) database = files_->OpenExisting(exchange::kScoreDatabase);
  } catch (const platform::Failure& failure) {
    return unread(failure.what());
  }
  std::string piece;
  // The inner loop moves slot on, past `last`, so this loop has no step of its own.
  for (; slot <= slots_;) {
    // The last slot of this piece, itself included: with 70 slots the pieces are 1 to 64 and 65 to
    // 70.
    const uint64_t last = std::min(slots_, slot + kSlotsAPiece - 1);
    // The records of these slots that the database holds.
    const uint64_t first_record = (slot - 1) * exchange::kScoresPerSlot;
    // Record numbers here count from 0 and the end is exclusive. The limit keeps the read inside
    // the length taken earlier.
    const uint64_t end_record =
        std::min(records_, last * exchange::kScoresPerSlot);
    // Without this, slots past the end of the database would be given the records of the piece
    // before.
    piece.clear();
    // False for slots that have a name but lie behind the last record; they are visited without
    // scores.
    if (database && first_record < end_record) {
      try {
        piece = database->ReadAt(
            first_record * exchange::kScoreRecordLength,
            (end_record - first_record) * exchange::kScoreRecordLength);
      } catch (const platform::Failure& failure) {
        return unread(failure.what());
      }
    }
    // A database cut short meanwhile shows the records it still holds.
    const uint64_t held = piece.size() / exchange::kScoreRecordLength;
    // Continues with the slot number the last piece ended on, so the visitor gets the slots in
    // ascending order.
    for (; slot <= last; ++slot) {
      BbsScores bbs;
      bbs.slot = slot;
      // A slot past the index keeps an empty name, and the layout puts its own words there.
      if (slot <= index_names_) {
        bbs.name =
            Shown(core::RecordIn(index_, slot, exchange::kIndexRecordLength));
      }
      const uint64_t base = (slot - 1) * exchange::kScoresPerSlot;
      for (int j = 1; j <= exchange::kScoresPerSlot; ++j) {
        // Counts from 1. If a slot held 10 records, the first one of slot 66 would have base 650
        // in a piece starting at 640, so n is 11 and its bytes start after 10 records.
        const uint64_t n = base + j - first_record;  // within the piece
        // The later records of the slot lie further on still, so the search can stop here.
        if (n > held) break;
        const std::string_view record = std::string_view(piece).substr(
            (n - 1) * exchange::kScoreRecordLength,
            exchange::kScoreRecordLength);
        // Records of a slot that were never written read as NUL bytes.
        if (record.find_first_not_of('\0') == std::string_view::npos) continue;
        // The rank is the position within the slot, so a blank record in between leaves a gap in
        // the ranks.
        bbs.scores.push_back(
            FromScore(exchange::ScoreRecord::FromBytes(record), j));
      }
      // Called outside any try, so a Failure thrown by the visitor goes to the caller and is not
      // reported as a read error. The BbsScores is gone after the call; a visitor copies what it
      // keeps.
      visit(bbs);
    }
  }
  return "";
}

// Prefers the ranking a co-ordinator's next run will make and otherwise gives the board the game
// shows, or null when there is neither. The pointer leads into this League and is good only as
// long as that board stays in place.
const Board* League::standings() const {
  if (kind == FolderKind::kCoordinator && next) return &*next;
  return shown ? &*shown : nullptr;
}

std::string Shown(std::string_view field) {
  // Strips blanks and NUL bytes from the end in any mixture, and leaves those in front or inside.
  // The length of 2 is needed because the view would otherwise stop at the NUL and hold just the
  // blank. A field of padding alone gives an empty string.
  const size_t end = field.find_last_not_of(std::string_view(" \0", 2));
  return std::string(end == std::string_view::npos ? std::string_view()
                                                   : field.substr(0, end + 1));
}

League ReadLeague(platform::Files& files, bool with_slots) {
  std::vector<std::string> notes;
  FolderBytes bytes;
  bytes.configuration =
      ReadWhole(files, core::kConfigurationFile, kMostSmallFileBytes, notes);
  if (bytes.configuration) {
    const core::Configuration config =
        core::Configuration::FromBytes(*bytes.configuration);
    const std::string game = core::DeriveWorkingValues(config).game_directory;
    bytes.top_ten =
        ReadWhole(files, exchange::JoinPath(game, exchange::kTopTenFile),
                  kMostSmallFileBytes, notes);
    if (core::DeriveWorkingValues(config).coordinator_mode) {
      bytes.database_length =
          LengthOf(files, exchange::kScoreDatabase, kMostDatabaseBytes, notes);
      bytes.index =
          ReadWhole(files, exchange::kBbsIndexFile, kMostIndexBytes, notes);
      bytes.status_table =
          ReadWhole(files, exchange::kStatusTable, kMostStatusBytes, notes);
      bytes.all_time_high = ReadWhole(files, exchange::kAllTimeHighFile,
                                      kMostSmallFileBytes, notes);
      bytes.node_list =
          ReadWhole(files, core::kNodeFile, kMostNodeListBytes, notes);
    }
  } else if (files.Exists(exchange::kTopTenFile) ||
             files.Exists(core::kConfigurationFile)) {
    bytes.top_ten =
        ReadWhole(files, exchange::kTopTenFile, kMostSmallFileBytes, notes);
  } else {
    throw NotALeagueFolder();
  }
  League league = ReadLeagueFrom(files, bytes, with_slots);
  league.notes.insert(league.notes.begin(), notes.begin(), notes.end());
  ReadHistory(files, league);
  return league;
}

}  // namespace scores
