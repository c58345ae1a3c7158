// tlm-kit fake-game and top: the game's side of a BBS. fake-game writes
// the score export and the send flag as the game does (through the
// export's record owner); top shows the league's top-ten as the game has
// it, read by the standings reader, names as glyphs only.
#include <algorithm>
#include <cstdio>
#include <ostream>

#include "core/text.h"
#include "exchange/file_names.h"
#include "exchange/score_record.h"
#include "kit/bbs/bbs.h"
#include "kit/bbs/bbs_lock.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/folder_files.h"
#include "kit/bbs/glyphs.h"
#include "kit/commands/batch_steps.h"
#include "kit/commands/commands.h"
#include "scores/league.h"

namespace kit {

namespace {

// The version text the game's export carries in each record.
constexpr char kExportVersion[] = "TOLM v1.5.0";

struct Entry {
  std::string player;
  int64_t score;
};

Entry ParseEntry(const std::string& text) {
  const size_t colon = text.rfind(':');
  const std::string player =
      colon == std::string::npos ? "" : text.substr(0, colon);
  const std::string score =
      colon == std::string::npos ? "" : text.substr(colon + 1);
  bool number = !score.empty() && score.size() <= 12;
  for (size_t i = 0; i < score.size(); ++i) {
    if (!(score[i] >= '0' && score[i] <= '9') &&
        !(i == 0 && score[i] == '-' && score.size() > 1))
      number = false;
  }
  if (player.empty() || !number)
    throw UsageError(
        "\"" + OneLine(text) +
        "\" is not PLAYER:SCORE (a name, a colon, a whole number)");
  for (char c : player) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte > 126 || player.size() > 35)
      throw UsageError("player \"" + OneLine(player) +
                       "\": at most 35 printable ASCII characters");
  }
  const int64_t value = std::stoll(score);
  if (value < INT32_MIN || value > INT32_MAX)
    throw UsageError("score " + score + " does not fit 32 bits");
  return {player, value};
}

// A field of another BBS's bytes, padded to `width` columns, as glyphs.
std::string Column(const std::string& field, size_t width) {
  return Shown(field.size() < width
                   ? field + std::string(width - field.size(), ' ')
                   : field);
}

}  // namespace

int RunFakeGame(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  bbs.Require();
  const BbsLock bbs_lock(bbs, BbsLock::kBatch, "fake-game");
  std::vector<Entry> entries;
  for (const std::string& word : arguments.words)
    entries.push_back(ParseEntry(word));
  if (entries.empty() || entries.size() > 10)
    throw UsageError("the game exports one to ten scores");
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const Entry& a, const Entry& b) { return a.score > b.score; });
  std::string bytes;
  for (const Entry& entry : entries) {
    exchange::ScoreRecord record;
    char digits[16];
    std::snprintf(
        digits, sizeof digits, "%010lld",
        static_cast<long long>((entry.score < 0 ? -entry.score : entry.score) %
                               10000000000LL));
    record.game_data = digits;
    record.bbs_name = core::Fixed(kExportVersion, 25);
    record.player_name = core::Fixed(entry.player, 35);
    record.score = static_cast<int32_t>(entry.score);
    bytes += record.ToBytes();
  }
  // A game with fewer players still exports ten places.
  for (size_t i = entries.size(); i < 10; ++i) {
    exchange::ScoreRecord blank;
    blank.game_data = std::string(10, ' ');
    blank.bbs_name = core::Fixed(kExportVersion, 25);
    blank.player_name = std::string(35, ' ');
    bytes += blank.ToBytes();
  }
  const std::string folder = GameFolder(bbs);
  WriteWhole(context, platform::JoinPath(folder, exchange::kExportFile), bytes,
             0644);
  WriteWhole(context, platform::JoinPath(folder, exchange::kSendFlagFile),
             exchange::kSendFlagRecord, 0644);
  bbs.Log("fake-game", std::string(exchange::kExportFile) + " with " +
                           std::to_string(entries.size()) + " score(s) and " +
                           exchange::kSendFlagFile + " written");
  context.out << Shown(folder) << ": " << exchange::kExportFile << " ("
              << entries.size() << " score" << (entries.size() == 1 ? "" : "s")
              << ") and the send flag " << exchange::kSendFlagFile
              << " written\n";
  return kExitOk;
}

int RunTop(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  bbs.Require();
  const std::string folder = GameFolder(bbs);
  const std::string path = platform::JoinPath(folder, exchange::kTopTenFile);
  std::optional<scores::Board> board;
  if (ReadIfPresent(context, path)) {
    FolderFiles game(context.files(), folder);
    try {
      board = scores::ReadLeague(game, false).shown;
    } catch (const scores::NotALeagueFolder&) {
      // No board: the line below says the result has not come in.
    }
  }
  if (!board)
    throw KitError("no " + std::string(exchange::kTopTenFile) + " in " +
                   Shown(folder) + " yet: the league's result has not come in");
  std::ostream& out = context.out;
  out << "The league's top-ten (" << Shown(path) << "):\n";
  for (const scores::Place& place : board->top_ten) {
    char rank[8], score[16];
    std::snprintf(rank, sizeof rank, "%2d", place.rank);
    std::snprintf(score, sizeof score, "%11d", place.score);
    out << "  " << rank << "  " << Column(place.player, 35) << " "
        << Column(place.bbs, 25) << " " << score << "\n";
  }
  if (board->all_time_high)
    out << "  All-time high: " << Shown(board->all_time_high->player) << " of "
        << Shown(board->all_time_high->bbs) << " with "
        << board->all_time_high->score << "\n";
  return kExitOk;
}

}  // namespace kit
