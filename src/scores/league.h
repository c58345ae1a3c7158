#ifndef SCORES_LEAGUE_H_
#define SCORES_LEAGUE_H_

// What TLM-SCORES shows: the league's files of one folder, read and never
// written. A game folder holds TOP-IBBS.DAT; a module folder holds
// TLM-IBBS.CFG, and on the co-ordinator the score database, the BBS index,
// the status table, the all-time high and the node list beside it.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files.h"
#include "scores/when.h"

namespace scores {

// One score as shown. Texts are the files' code page 437 bytes with
// trailing blanks removed (and trailing NULs, which a record read past the
// end of its file holds and the game shows as blanks).
struct Place {
  int rank = 0;  // 1 to 10 in a top-ten; the record's place in a BBS's slot
  std::string player;
  std::string bbs;
  int32_t score = 0;
  // Co-ordinator: the BBS is no longer in the node list (its scores stay
  // until the season's reset).
  bool left = false;
};

// A top-ten with its all-time high.
struct Board {
  std::vector<Place> top_ten;  // filled places only, best first
  std::optional<Place> all_time_high;
};

// One BBS of the score database: its slot, its name in the BBS index and
// the scores of its slot that were ever written, in file order.
struct BbsScores {
  uint64_t slot = 0;
  std::string name;
  std::vector<Place> scores;
};

// The co-ordinator's BBSes with their scores, read from the score database
// slot by slot while they are shown, so that a league of any size is shown
// in little memory. It reads through the files ReadLeague was given, which
// must outlive it.
class BbsSlots {
 public:
  BbsSlots() = default;
  // The slots of `records` whole score records of the database in `files`
  // and of the BBS index's bytes.
  BbsSlots(platform::Files& files, uint64_t records, std::string index);

  // How many slots the database and the BBS index hold.
  uint64_t count() const { return slots_; }
  // Each slot in turn, with the records of it ever written. Returns a note
  // when the database could not be read to its end, else "".
  std::string ForEach(const std::function<void(const BbsScores&)>& visit) const;

 private:
  platform::Files* files_ = nullptr;
  uint64_t slots_ = 0;
  uint64_t records_ = 0;  // whole score records in the database
  std::string index_;     // the BBS index's bytes
  uint64_t index_names_ = 0;
};

// A member BBS as the node list names it (address "zone:net/node").
struct Member {
  std::string node_id;
  std::string bbs_name;
  std::string address;
};

// A game that has sent a packet: its status record, and the address the
// node list holds for its Node ID ("" when it holds none).
struct ConnectedGame {
  std::string node_id;
  std::string bbs_name;
  std::string address;
  std::string door_version;  // "1.5.0"
  std::string ibbs_version;
  std::string last_date;  // "mm-dd-yyyy" as stored
  std::string last_time;  // "hh:mm:ss" as stored
  // The two read as the host's local time; nothing when they are no date.
  std::optional<Stamp> last_contact;
  // The node list (read) no longer holds its Node ID: it left the league.
  bool left = false;
};

// How a place of the top-ten moved since the night before: up or down so
// many places, the same place, or new in the top-ten.
struct Move {
  enum Kind { kSame, kUp, kDown, kNew };
  Kind kind = kSame;
  int places = 0;
};

// "up", "down", "new" or "same".
const char* MoveName(const Move& move);

// A BBS of the last night of the history, ranked by its best score.
struct BbsStanding {
  int rank = 0;  // equal best scores share a rank
  std::string bbs;
  std::string player;  // of its best score
  int32_t best = 0;
  std::optional<Stamp> last_contact;
  // Its places in the top-ten shown (index into standings()->top_ten).
  std::vector<size_t> places;
};

// The champion of a season that ended.
struct PastChampion {
  int season = 0;
  std::optional<Stamp> ended;
  std::string player;  // "" when nobody scored that season
  std::string bbs;
  int32_t score = 0;
};

// One line of the season's chart: a player of the top three shown, with
// that player's score in each night's top-ten (nothing: not in it).
struct ChartLine {
  std::string player;
  std::string bbs;
  std::vector<std::optional<int32_t>> scores;  // one a night, oldest first
};

// The co-ordinator's history (exchange/history_file.h), as the standings
// show it.
struct History {
  uint64_t nights = 0;
  std::optional<Stamp> first_night;
  std::optional<Stamp> last_night;
  // One per place of standings()->top_ten; empty before a second night.
  std::vector<Move> moves;
  std::vector<BbsStanding> bbses;
  std::vector<PastChampion> champions;  // oldest first
  std::vector<ChartLine> chart;         // at most three, best first
};

enum class FolderKind { kGame, kNode, kCoordinator };

struct League {
  FolderKind kind = FolderKind::kGame;
  // The BBS's own name from its configuration (module folders).
  std::string bbs_name;
  // The BBS's own Node ID from its configuration (module folders).
  std::string node_id;
  // TOP-IBBS.DAT as the game shows it: in a game folder, or in the game
  // folder that a module's configuration names. Absent when unreadable.
  std::optional<Board> shown;
  // Co-ordinator: the top-ten and all-time high that the next -IBBSOUT
  // ranks from the score database as it stands.
  std::optional<Board> next;
  BbsSlots bbses;
  std::vector<ConnectedGame> connected;
  // Node list members other than the co-ordinator itself that never sent
  // a packet.
  std::vector<Member> never_sent;
  // What could not be read, or was read only in part, one sentence each.
  std::vector<std::string> notes;
  // When the standings were made, if the caller says so.
  std::optional<Stamp> updated;
  // Co-ordinator: the season's nights and the champions before, when the
  // kit has kept any. Without it every form shows what it always did.
  std::optional<History> history;

  // The top-ten a bulletin or a web page shows: the next ranking on the
  // co-ordinator, the game's list elsewhere. Null when there is none.
  const Board* standings() const;
};

// The folder holds neither TOP-IBBS.DAT nor TLM-IBBS.CFG.
class NotALeagueFolder : public std::runtime_error {
 public:
  NotALeagueFolder()
      : std::runtime_error(
            "this folder holds neither TOP-IBBS.DAT (a game folder) nor "
            "TLM-IBBS.CFG (a module folder)") {}
};

// Reads the league's files in the current folder of `files` (and the
// game's TOP-IBBS.DAT where a module's configuration places it). Files
// that are missing, short or unreadable become notes; only a folder of
// neither kind throws NotALeagueFolder. Nothing is created or written.
// Without `with_slots` the co-ordinator's BBSes and their scores are left
// out (the page and the bulletin do not show them); with it they are read
// later, as League::bbses is walked, from `files`.
League ReadLeague(platform::Files& files, bool with_slots = true);

// Trailing blanks and NULs removed.
std::string Shown(std::string_view field);

}  // namespace scores

#endif  // SCORES_LEAGUE_H_
