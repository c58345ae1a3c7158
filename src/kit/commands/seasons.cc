// tlm-kit new-season, and the history each cycle keeps.
#include "kit/commands/seasons.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <ostream>
#include <sstream>
#include <tuple>

#include "core/record_file.h"
#include "core/text.h"
#include "exchange/file_names.h"
#include "exchange/history_file.h"
#include "kit/bbs/bbs_lock.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/folder_files.h"
#include "kit/commands/batch_steps.h"
#include "kit/commands/commands.h"
#include "kit/league/module_run.h"
#include "platform/failure.h"
#include "scores/league.h"
#include "scores/render.h"
#include "scores/when.h"

namespace kit {

namespace {

constexpr char kChampionFile[] = "champion.dat";
constexpr char kResetting[] = "resetting";
constexpr char kFinished[] = "finished";

// The module's files a season's archive keeps a copy of.
const char* const kSeasonFiles[] = {
    exchange::kScoreDatabase,   exchange::kBbsIndexFile, exchange::kStatusTable,
    exchange::kAllTimeHighFile, exchange::kSequenceFile, exchange::kHistoryFile,
};

int64_t Seconds(const scores::Stamp& stamp) {
  std::tm tm{};
  tm.tm_year = stamp.year - 1900;
  tm.tm_mon = stamp.month - 1;
  tm.tm_mday = stamp.day;
  tm.tm_hour = stamp.hour;
  tm.tm_min = stamp.minute;
  tm.tm_sec = stamp.second;
  return static_cast<int64_t>(timegm(&tm)) - stamp.offset_seconds;
}

std::string Day(int64_t seconds) {
  const scores::Stamp s = scores::HostStamp(static_cast<std::time_t>(seconds));
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", s.year, s.month, s.day);
  return text;
}

exchange::ScoreRecord Record(const scores::Place& place) {
  exchange::ScoreRecord record;
  record.bbs_name = place.bbs;
  record.player_name = place.player;
  record.score = place.score;
  return record;
}

// Tonight's standings as the next -IBBSOUT ranks them, with every BBS's
// best score and last contact.
exchange::Night Tonight(Bbs& bbs, int64_t now) {
  FolderFiles module(bbs.context().files(), bbs.Path("module"));
  const scores::League league = scores::ReadLeague(module, true);
  exchange::Night night;
  night.time = now;
  if (const scores::Board* board = league.standings()) {
    for (const scores::Place& place : board->top_ten)
      night.top_ten.push_back(Record(place));
    if (board->all_time_high) night.high = Record(*board->all_time_high);
  }
  std::map<std::string, int64_t> contact;  // by the BBS's name
  for (const scores::ConnectedGame& game : league.connected) {
    if (game.last_contact)
      contact[core::Upper(game.bbs_name)] = Seconds(*game.last_contact);
  }
  league.bbses.ForEach([&](const scores::BbsScores& slot) {
    exchange::BbsBest best;
    best.bbs_name = slot.name;
    for (const scores::Place& place : slot.scores) {
      if (place.score > best.best || best.player_name.empty()) {
        best.best = place.score;
        best.player_name = place.player;
      }
    }
    if (best.best <= 0) return;
    const auto it = contact.find(core::Upper(slot.name));
    if (it != contact.end()) best.contact = it->second;
    night.bbses.push_back(std::move(best));
  });
  std::stable_sort(night.bbses.begin(), night.bbses.end(),
                   [](const exchange::BbsBest& a, const exchange::BbsBest& b) {
                     return a.best > b.best;
                   });
  return night;
}

// The same places, all-time high and best scores (times and contacts
// aside).
bool SameStandings(const exchange::Night& a, const exchange::Night& b) {
  auto place = [](const exchange::ScoreRecord& r) {
    return std::make_tuple(core::TrimRight(r.bbs_name),
                           core::TrimRight(r.player_name), r.score);
  };
  auto same = [&](const std::vector<exchange::ScoreRecord>& x,
                  const std::vector<exchange::ScoreRecord>& y) {
    return std::equal(
        x.begin(), x.end(), y.begin(), y.end(),
        [&](const auto& p, const auto& q) { return place(p) == place(q); });
  };
  if (!same(a.top_ten, b.top_ten) || a.high.has_value() != b.high.has_value())
    return false;
  if (a.high && place(*a.high) != place(*b.high)) return false;
  return std::equal(a.bbses.begin(), a.bbses.end(), b.bbses.begin(),
                    b.bbses.end(), [](const auto& p, const auto& q) {
                      return core::TrimRight(p.bbs_name) ==
                                 core::TrimRight(q.bbs_name) &&
                             p.best == q.best;
                    });
}

// The KEY=VALUE lines of a season's season.txt.
std::map<std::string, std::string> SeasonState(Context& context,
                                               const std::string& folder) {
  std::map<std::string, std::string> state;
  const std::optional<std::string> text =
      ReadIfPresent(context, platform::JoinPath(folder, kSeasonFile));
  if (!text) return state;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos)
      state[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return state;
}

struct Archive {
  int number = 0;
  std::string name;  // "N-DATE"
  std::map<std::string, std::string> state;
};

// The archives in seasons/, by number.
std::vector<Archive> Archives(Bbs& bbs) {
  Context& context = bbs.context();
  std::vector<Archive> archives;
  const std::string folder = bbs.Path(kSeasonsFolder);
  if (!context.folders.Status(folder)) return archives;
  for (const platform::Entry& entry : context.folders.ListAll(folder)) {
    if (entry.status.kind != platform::EntryKind::kDirectory) continue;
    size_t digits = 0;
    while (digits < entry.name.size() && digits < 5 &&
           entry.name[digits] >= '0' && entry.name[digits] <= '9')
      ++digits;
    if (digits == 0 || digits >= entry.name.size() || entry.name[digits] != '-')
      continue;
    Archive archive;
    archive.number = std::stoi(entry.name.substr(0, digits));
    archive.name = entry.name;
    archive.state =
        SeasonState(context, platform::JoinPath(folder, entry.name));
    archives.push_back(std::move(archive));
  }
  std::sort(
      archives.begin(), archives.end(),
      [](const Archive& a, const Archive& b) { return a.number < b.number; });
  return archives;
}

std::string SeasonText(int number, const std::string& state) {
  return "# Written by tlm-kit new-season.\nseason=" + std::to_string(number) +
         "\nstate=" + state + "\n";
}

// The champion kept in an archive's champion.dat joins the past champions,
// once.
void AddChampion(Bbs& bbs, int number, const std::string& folder) {
  Context& context = bbs.context();
  const std::string champions = bbs.ModulePath(exchange::kChampionsFile);
  std::string list = ReadIfPresent(context, champions).value_or("");
  list.resize(list.size() - list.size() % exchange::kHistoryRecordLength);
  for (size_t at = 0; at < list.size(); at += exchange::kHistoryRecordLength) {
    if (exchange::Champion::FromBytes(
            std::string_view(list).substr(at, exchange::kHistoryRecordLength))
            .season == number)
      return;
  }
  const std::optional<std::string> champion =
      ReadIfPresent(context, platform::JoinPath(folder, kChampionFile));
  if (champion && champion->size() == exchange::kHistoryRecordLength)
    WriteWhole(context, champions, list + *champion, 0644);
}

// A season TLM-IBBS -RESET ended by hand: the all-time high only ever
// grows within a season, and -RESET removes it. Its history goes into an
// archive of its own (without the standings, which are gone), its last
// night's number one among the past champions, so the new season's
// history starts afresh. Known by the time of its last night: a stopped
// run's archive is finished, not made twice.
void ArchiveResetByHand(Bbs& bbs, Report& report, const std::string& history,
                        const exchange::Night& last) {
  Context& context = bbs.context();
  const std::string mark = "last_night=" + std::to_string(last.time);
  std::vector<Archive> archives = Archives(bbs);
  Archive archive;
  for (const Archive& a : archives) {
    if (a.state.count("last_night") &&
        "last_night=" + a.state.at("last_night") == mark)
      archive = a;
  }
  if (archive.name.empty()) {
    archive.number = archives.empty() ? 1 : archives.back().number + 1;
    archive.name = std::to_string(archive.number) + "-" + Day(last.time);
  }
  const std::string folder =
      platform::JoinPath(bbs.Path(kSeasonsFolder), archive.name);
  context.folders.MakeDirectories(folder);
  WriteWhole(context, platform::JoinPath(folder, exchange::kHistoryFile),
             history, 0644);
  exchange::Champion champion;
  champion.season = archive.number;
  champion.ended = last.time;
  if (!last.top_ten.empty()) {
    champion.bbs_name = last.top_ten.front().bbs_name;
    champion.player_name = last.top_ten.front().player_name;
    champion.score = last.top_ten.front().score;
  }
  WriteWhole(context, platform::JoinPath(folder, kChampionFile),
             champion.ToBytes(), 0644);
  WriteWhole(context, platform::JoinPath(folder, kSeasonFile),
             "# Written by tlm-kit cycle: TLM-IBBS -RESET ended this season "
             "by hand.\nseason=" +
                 std::to_string(archive.number) + "\nstate=" + kFinished +
                 "\n" + mark + "\n",
             0644);
  AddChampion(bbs, archive.number, folder);
  bbs.Log(report.command(),
          "the season was reset by hand (TLM-IBBS -RESET): its history is "
          "archived in " +
              std::string(kSeasonsFolder) + "/" + archive.name);
}

// The second half of new-season: each step can be done again.
bool FinishSeason(Bbs& bbs, Report& report, const Archive& archive) {
  Context& context = bbs.context();
  const std::string folder =
      platform::JoinPath(bbs.Path(kSeasonsFolder), archive.name);
  if (!ModuleStep(bbs, report, "-RESET")) return false;
  const std::string history = bbs.ModulePath(exchange::kHistoryFile);
  RemoveIfThere(context, history);
  AddChampion(bbs, archive.number, folder);
  WriteWhole(context, platform::JoinPath(folder, kSeasonFile),
             SeasonText(archive.number, kFinished), 0644);
  bbs.Log(report.command(), "season " + std::to_string(archive.number) +
                                " archived in " + std::string(kSeasonsFolder) +
                                "/" + archive.name + ", the new season begun");
  return true;
}

// The archive a stopped new-season committed to, if any.
const Archive* Committed(const std::vector<Archive>& archives) {
  for (const Archive& archive : archives) {
    if (archive.state.count("state") && archive.state.at("state") == kResetting)
      return &archive;
  }
  return nullptr;
}

// An archive a stopped run began is written again; else the next one.
Archive NextArchive(Context& context, const std::vector<Archive>& archives) {
  Archive archive;
  for (const Archive& a : archives) {
    if (!a.state.count("state")) archive = a;
  }
  if (archive.name.empty()) {
    archive.number = archives.empty() ? 1 : archives.back().number + 1;
    archive.name = std::to_string(archive.number) + "-" +
                   Day(context.folders.Now().seconds);
  }
  return archive;
}

// The sysop's yes at a terminal, or --yes; a script without it is refused.
bool Confirmed(Context& context, const Arguments& arguments,
               const Archive& archive, const std::string& folder) {
  if (arguments.Flag("--yes")) return true;
  if (!context.terminal)
    throw UsageError(
        "new-season clears every member's scores: from a script it needs "
        "--yes");
  context.out << "End season " << archive.number << ": its standings and "
              << "database go to " << folder
              << ", then TLM-IBBS -RESET clears every member's scores. "
                 "Go on? [y/N] "
              << std::flush;
  std::string answer;
  std::getline(context.in, answer);
  answer = core::Upper(core::Trim(answer));
  return answer == "Y" || answer == "YES";
}

// The season's standings in every form, and its champion.
void ArchiveStandings(Bbs& bbs, const Archive& archive,
                      const std::string& folder) {
  Context& context = bbs.context();
  FolderFiles module(context.files(), bbs.Path("module"));
  const scores::League league = scores::ReadLeague(module, true);
  const std::pair<const char*, std::string> forms[] = {
      {"standings.txt", scores::RenderText(league, false)},
      {"standings.ans", scores::RenderAnsi(league)},
      {"standings.html", scores::RenderHtml(league)},
      {"standings.json", scores::RenderJson(league)},
  };
  for (const auto& [name, text] : forms)
    WriteWhole(context, platform::JoinPath(folder, name), text, 0644);
  exchange::Champion champion;
  champion.season = archive.number;
  champion.ended = context.folders.Now().seconds;
  if (const scores::Board* board = league.standings();
      board != nullptr && !board->top_ten.empty()) {
    champion.bbs_name = board->top_ten.front().bbs;
    champion.player_name = board->top_ten.front().player;
    champion.score = board->top_ten.front().score;
  }
  WriteWhole(context, platform::JoinPath(folder, kChampionFile),
             champion.ToBytes(), 0644);
}

// The module's season files and the game's top ten, as they are.
void ArchiveFiles(Bbs& bbs, const std::string& folder) {
  Context& context = bbs.context();
  for (const char* name : kSeasonFiles) {
    const std::optional<std::string> bytes =
        ReadIfPresent(context, bbs.ModulePath(name));
    if (bytes)
      WriteWhole(context, platform::JoinPath(folder, name), *bytes, 0644);
  }
  const std::string top_ten =
      bbs.Path("game/" + std::string(exchange::kTopTenFile));
  if (const std::optional<std::string> bytes = ReadIfPresent(context, top_ten))
    WriteWhole(context, platform::JoinPath(folder, exchange::kTopTenFile),
               *bytes, 0644);
}

}  // namespace

void RecordNight(Bbs& bbs, Report& report) {
  Context& context = bbs.context();
  const std::string path = bbs.ModulePath(exchange::kHistoryFile);
  try {
    const exchange::Night tonight = Tonight(bbs, context.folders.Now().seconds);
    std::string bytes = ReadIfPresent(context, path).value_or("");
    // The whole nights only. A cycle that changed nothing of the standings
    // replaces the last night (its time and contacts) rather than adding
    // one, so the night before is the last one that differed; the oldest
    // nights go beyond the most a season's file holds.
    uint64_t from = 0;  // records
    uint64_t to = 0;
    {
      FolderFiles module(context.files(), bbs.Path("module"));
      if (module.Exists(exchange::kHistoryFile)) {
        core::RecordFile file = core::RecordFile::OpenExisting(
            module, exchange::kHistoryFile, exchange::kHistoryRecordLength);
        const std::vector<exchange::NightAt> nights =
            exchange::ListNights(file);
        if (!nights.empty()) {
          const exchange::NightAt& at = nights.back();
          const exchange::Night last = exchange::ReadNight(file, at, true);
          to = at.record - 1 + at.head.Records();
          if (SameStandings(last, tonight)) to = at.record - 1;
          if (nights.size() >= exchange::kMostNights)
            from = nights[1].record - 1;
          if (last.high &&
              (!tonight.high || tonight.high->score < last.high->score)) {
            ArchiveResetByHand(bbs, report, bytes, last);
            from = to = 0;
          }
        }
      }
    }
    // In place: a year of a big league's nights is a big file.
    bytes.resize(to * exchange::kHistoryRecordLength);
    bytes.erase(0, from * exchange::kHistoryRecordLength);
    bytes += tonight.ToBytes();
    WriteWhole(context, path, bytes, 0644);
  } catch (const platform::Failure& failure) {
    report.Fail("tonight's standings were not kept in module/" +
                std::string(exchange::kHistoryFile) + ": " + failure.what());
  }
}

bool FinishPendingSeason(Bbs& bbs, Report& report) {
  for (const Archive& archive : Archives(bbs)) {
    if (archive.state.count("state") &&
        archive.state.at("state") == kResetting) {
      bbs.Log(report.command(), "finishing the new season begun in " +
                                    std::string(kSeasonsFolder) + "/" +
                                    archive.name);
      if (!FinishSeason(bbs, report, archive)) return false;
    }
  }
  return true;
}

std::vector<std::string> SeasonProblems(Bbs& bbs) {
  std::vector<std::string> problems;
  for (const Archive& archive : Archives(bbs)) {
    const std::string shown = std::string(kSeasonsFolder) + "/" + archive.name;
    if (!archive.state.count("state")) {
      problems.push_back(
          shown +
          " holds part of an archive a stopped new-season began; "
          "the season was not changed: run tlm-kit new-season " +
          bbs.root() + " again");
    } else if (archive.state.at("state") == kResetting) {
      problems.push_back(
          shown + ": season " + std::to_string(archive.number) +
          " was archived and is not yet reset (a stopped new-season): the "
          "next cycle or tlm-kit new-season " +
          bbs.root() + " finishes it");
    }
  }
  return problems;
}

int RunNewSeason(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  NeedRole(bbs, kCoordinator, "new-season");
  // Alone: no cycle files into a season while it ends.
  const BbsLock bbs_lock(bbs, BbsLock::kSettings, "new-season");
  Report report(bbs, "new-season");
  const std::vector<Archive> archives = Archives(bbs);
  if (const Archive* committed = Committed(archives)) {
    // A stopped new-season committed to its season: finished, no more.
    if (FinishSeason(bbs, report, *committed) && report.failures().empty())
      context.out << "new-season: finished season " << committed->number
                  << " begun before (" << kSeasonsFolder << "/"
                  << committed->name << ")\n";
    return report.Finish();
  }
  const Archive archive = NextArchive(context, archives);
  const std::string folder =
      platform::JoinPath(bbs.Path(kSeasonsFolder), archive.name);
  if (!Confirmed(context, arguments, archive, folder)) {
    context.out << "new-season: nothing changed\n";
    return kExitOk;
  }
  // The first half: the archive, written whole file by file.
  context.folders.MakeDirectories(folder);
  ArchiveStandings(bbs, archive, folder);
  ArchiveFiles(bbs, folder);
  // The commit point: from here the season ends, whatever stops the run.
  WriteWhole(context, platform::JoinPath(folder, kSeasonFile),
             SeasonText(archive.number, kResetting), 0644);
  if (FinishSeason(bbs, report, archive) && report.failures().empty())
    context.out << "new-season: season " << archive.number << " archived in "
                << folder
                << "; the next cycle sends every member the new season's "
                   "first result\n";
  return report.Finish();
}

}  // namespace kit
