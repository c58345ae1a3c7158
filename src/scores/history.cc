// The co-ordinator's history read for the standings: the moves of the
// top-ten since the night before, the BBSes by best score, the champions
// of the seasons before and the season's chart.
#include "scores/history.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/record_file.h"
#include "core/text.h"
#include "exchange/file_names.h"
#include "exchange/history_file.h"
#include "platform/failure.h"

namespace scores {

namespace {

// The most past champions read: far more seasons than a league runs.
constexpr uint64_t kMostChampions = 10000;

using Identity = std::pair<std::string, std::string>;  // player, BBS

Identity Of(std::string_view player, std::string_view bbs) {
  return {core::Upper(Shown(player)), core::Upper(Shown(bbs))};
}

// Each place's move against the night before. A player with more than
// one score in the top-ten is matched score for score, in rank order.
std::vector<Move> Moves(const Board& board, const exchange::Night& before) {
  std::map<Identity, std::vector<int>> ranks;  // in the night before
  for (size_t i = 0; i < before.top_ten.size(); ++i) {
    const exchange::ScoreRecord& r = before.top_ten[i];
    ranks[Of(r.player_name, r.bbs_name)].push_back(static_cast<int>(i) + 1);
  }
  std::map<Identity, size_t> used;
  std::vector<Move> moves;
  for (const Place& place : board.top_ten) {
    const Identity id = Of(place.player, place.bbs);
    const std::vector<int>& was = ranks[id];
    const size_t n = used[id]++;
    Move move;
    if (n >= was.size()) {
      move.kind = Move::kNew;
    } else if (was[n] > place.rank) {
      move = {Move::kUp, was[n] - place.rank};
    } else if (was[n] < place.rank) {
      move = {Move::kDown, place.rank - was[n]};
    }
    moves.push_back(move);
  }
  return moves;
}

std::optional<Stamp> StampOf(int64_t seconds) {
  if (seconds <= 0) return std::nullopt;
  return HostStamp(static_cast<std::time_t>(seconds));
}

// The chart's players: the top three shown, each once.
void PickChartPlayers(const Board& board, History& history) {
  for (const Place& place : board.top_ten) {
    if (history.chart.size() == 3) break;
    const Identity id = Of(place.player, place.bbs);
    if (std::none_of(history.chart.begin(), history.chart.end(),
                     [&](const ChartLine& line) {
                       return Of(line.player, line.bbs) == id;
                     }))
      history.chart.push_back({place.player, place.bbs, {}});
  }
}

// Adds each chart player's score of the night, or a gap where the player
// is not in that night's top-ten.
void ChartNight(const exchange::Night& night, History& history) {
  for (ChartLine& line : history.chart) {
    std::optional<int32_t> score;
    for (const exchange::ScoreRecord& r : night.top_ten) {
      if (Of(r.player_name, r.bbs_name) == Of(line.player, line.bbs)) {
        score = r.score;
        break;
      }
    }
    line.scores.push_back(score);
  }
}

// The BBSes of the last night, ranked by their best, each with the places
// it holds on the board. Read one by one, so only what is shown stays in
// memory.
void ReadBbses(core::RecordFile& file, const exchange::NightAt& last,
               const Board* board, History& history) {
  int32_t previous = 0;
  exchange::ForEachBbs(file, last, [&](const exchange::BbsBest& bbs) {
    const int rank = history.bbses.empty() || bbs.best != previous
                         ? static_cast<int>(history.bbses.size()) + 1
                         : history.bbses.back().rank;
    previous = bbs.best;
    BbsStanding standing{rank,     Shown(bbs.bbs_name),  Shown(bbs.player_name),
                         bbs.best, StampOf(bbs.contact), {}};
    if (board != nullptr) {
      const std::string name = core::Upper(standing.bbs);
      for (size_t p = 0; p < board->top_ten.size(); ++p) {
        if (core::Upper(board->top_ten[p].bbs) == name)
          standing.places.push_back(p);
      }
    }
    history.bbses.push_back(std::move(standing));
  });
}

void ReadNights(platform::Files& files, const Board* board, History& history,
                std::vector<std::string>& notes) {
  if (!files.Exists(exchange::kHistoryFile)) return;
  try {
    core::RecordFile file = core::RecordFile::OpenExisting(
        files, exchange::kHistoryFile, exchange::kHistoryRecordLength);
    const std::vector<exchange::NightAt> nights = exchange::ListNights(file);
    history.nights = nights.size();
    if (nights.empty()) return;
    history.first_night = StampOf(nights.front().head.time);
    history.last_night = StampOf(nights.back().head.time);
    if (board != nullptr) PickChartPlayers(*board, history);
    for (size_t n = 0; n < nights.size(); ++n) {
      const exchange::Night night = exchange::ReadNight(file, nights[n], false);
      ChartNight(night, history);
      if (board != nullptr && n + 2 == nights.size())
        history.moves = Moves(*board, night);
    }
    ReadBbses(file, nights.back(), board, history);
  } catch (const platform::Failure& failure) {
    notes.push_back(std::string(exchange::kHistoryFile) + " cannot be read (" +
                    failure.what() + "); the standings are shown without it.");
  }
}

void ReadChampions(platform::Files& files, History& history,
                   std::vector<std::string>& notes) {
  if (!files.Exists(exchange::kChampionsFile)) return;
  try {
    core::RecordFile file = core::RecordFile::OpenExisting(
        files, exchange::kChampionsFile, exchange::kHistoryRecordLength);
    const uint64_t count = std::min(file.WholeRecords(), kMostChampions);
    const std::string bytes = file.ReadRecords(1, count);
    for (uint64_t n = 0; n < count; ++n) {
      const exchange::Champion c = exchange::Champion::FromBytes(
          std::string_view(bytes).substr(n * exchange::kHistoryRecordLength,
                                         exchange::kHistoryRecordLength));
      history.champions.push_back({c.season, StampOf(c.ended),
                                   Shown(c.player_name), Shown(c.bbs_name),
                                   c.score});
    }
  } catch (const platform::Failure& failure) {
    notes.push_back(std::string(exchange::kChampionsFile) +
                    " cannot be read (" + failure.what() +
                    "); the champions of the seasons before are not shown.");
  }
}

}  // namespace

const char* MoveName(const Move& move) {
  switch (move.kind) {
    case Move::kUp:
      return "up";
    case Move::kDown:
      return "down";
    case Move::kNew:
      return "new";
    case Move::kSame:
      break;
  }
  return "same";
}

void ReadHistory(platform::Files& files, League& league) {
  if (league.kind != FolderKind::kCoordinator) return;
  if (!files.Exists(exchange::kHistoryFile) &&
      !files.Exists(exchange::kChampionsFile))
    return;
  History history;
  ReadNights(files, league.standings(), history, league.notes);
  ReadChampions(files, history, league.notes);
  league.history = std::move(history);
}

}  // namespace scores
