// Tests only: writes a league into a folder (the module's files, the
// game's in GAME) and the top-ten and all-time high it must show into a
// JSON file, texts in UTF-8: the test league, or with "plain" the plain
// league that the README's picture shows; with "history" also the history
// a kit's co-ordinator keeps, and the moves, BBSes, champions and chart
// players it must show.
//
//   write_test_league FOLDER EXPECTED.json [plain] [history]

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "core/text.h"
#include "scores/league.h"
#include "scores/render.h"
#include "test_support/test_league.h"

int main(int argc, char** argv) {
  bool plain = false;
  bool history = false;
  bool usage = argc < 3;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "plain") {
      plain = true;
    } else if (option == "history") {
      history = true;
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::cerr << "usage: write_test_league FOLDER EXPECTED.json [plain] "
                 "[history]\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder / "GAME");
  const std::vector<test_support::TestBbs>& league_bbses =
      plain ? test_support::PlainLeagueBbses()
            : test_support::TestLeagueBbses();
  std::map<std::string, std::string> files =
      plain ? test_support::PlainLeagueFiles()
            : test_support::TestLeagueFiles();
  if (history) files.merge(test_support::LeagueHistory(league_bbses, plain));
  for (const auto& [path, bytes] : files) {
    std::string host_path = path;
    for (char& c : host_path)
      if (c == '\\') c = '/';
    std::ofstream(folder / host_path, std::ios::binary) << bytes;
  }
  std::vector<std::string> bbs_names;
  const std::vector<test_support::TestScore> top =
      test_support::TestLeagueTopTen(&bbs_names, league_bbses);
  std::ofstream expected(argv[2], std::ios::binary);
  expected << "{\"top_ten\": [";
  for (size_t i = 0; i < top.size(); ++i) {
    // Both leagues' member that left sent its name as "Gone BBS".
    const bool left = core::Upper(bbs_names[i]) == "GONE BBS";
    expected << (i == 0 ? "" : ", ") << "{\"rank\": " << i + 1
             << ", \"player\": "
             << scores::JsonText(scores::Shown(top[i].player))
             << ", \"bbs\": " << scores::JsonText(scores::Shown(bbs_names[i]))
             << ", \"score\": " << top[i].score
             << ", \"left_league\": " << (left ? "true" : "false") << "}";
  }
  expected << "], \"all_time_high\": {\"player\": \"Old Champion\", \"bbs\": "
              "\"OLD BBS\", \"score\": 12000}, \"left\": \"Gone BBS\"";
  if (history) {
    // The moves in rank order, the chart's players, the BBSes by best
    // score with their ranks, the champions before.
    expected << ", \"history\": {\"moves\": [";
    const std::vector<test_support::HistoryMove> moves =
        test_support::HistoryMoves();
    for (size_t i = 0; i < moves.size(); ++i)
      expected << (i == 0 ? "" : ", ") << "{\"kind\": \"" << moves[i].kind
               << "\", \"places\": " << moves[i].places << "}";
    expected << "], \"chart\": [";
    for (size_t i = 0; i < 3; ++i)
      expected << (i == 0 ? "" : ", ")
               << scores::JsonText(scores::Shown(top[i].player));
    expected << "], \"bbs_standings\": [";
    std::vector<std::pair<int32_t, std::string>> best;
    for (const test_support::TestBbs& bbs : league_bbses) {
      int32_t b = 0;
      for (const test_support::TestScore& score : bbs.scores)
        b = std::max(b, score.score);
      if (b > 0) best.emplace_back(b, bbs.name);
    }
    std::stable_sort(
        best.begin(), best.end(),
        [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < best.size(); ++i)
      expected << (i == 0 ? "" : ", ") << "{\"bbs\": "
               << scores::JsonText(scores::Shown(best[i].second))
               << ", \"best\": " << best[i].first << "}";
    expected << "], \"champions\": [";
    const std::vector<exchange::Champion> champions =
        test_support::HistoryChampions(plain);
    for (size_t i = 0; i < champions.size(); ++i)
      expected << (i == 0 ? "" : ", ") << "{\"season\": " << champions[i].season
               << ", \"player\": "
               << scores::JsonText(scores::Shown(champions[i].player_name))
               << ", \"bbs\": "
               << scores::JsonText(scores::Shown(champions[i].bbs_name))
               << ", \"score\": " << champions[i].score << "}";
    expected << "]}";
  }
  expected << "}\n";
  return expected ? 0 : 1;
}
