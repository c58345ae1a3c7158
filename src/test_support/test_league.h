#ifndef TEST_SUPPORT_TEST_LEAGUE_H_
#define TEST_SUPPORT_TEST_LEAGUE_H_

// Tests only. A co-ordinator's module folder with hostile and non-ASCII
// names: code page 437 letters (0x82 e acute, 0x81 u umlaut, 0xE1 sharp s),
// control bytes, markup and quotes. The co-ordinator 1:234/5 "Hub Board"
// (the installation builder's) keeps its game in GAME beside the module's
// files.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/text.h"
#include "exchange/data_files.h"
#include "test_support/installation.h"
#include "test_support/test_records.h"

namespace scores {

struct TestScore {
  std::string player;  // code page 437
  int32_t score;
};

struct TestBbs {
  std::string name;  // as the BBS index and its score records hold it
  std::vector<TestScore> scores;
};

inline const std::vector<TestBbs>& TestLeagueBbses() {
  static const std::vector<TestBbs> bbses = {
      {"HUB BOARD",
       {{"Caf\x82 Ren\x82", 9100},
        {"<script>alert(1)</script>", 8800},
        {"Zero Cool", 0},
        {"Below Zero", -40}}},
      {"<IMG SRC=X ONERROR=ALERT(",
       {{"<img src=x onerror=alert(1)>", 9500},
        {"M\x81ller & S\xe1hne \"Q\" 'q'", 8800},
        {"Bell\x07"
         "Esc\x1b"
         "[31mRed",
         7000}}},
      {"M\x9aNCHEN BBS \x01\x02",
       {{"</td></tr></table><h1>x", 6100},
        {"Line\r\nBreak", 5900},
        {"<!-- comment", 5000},
        {"&amp; &lt;", 4900},
        {"  Leading blanks", 4800},
        {"Tab\tName", 1200}}},
  };
  return bbses;
}

// The files by DOS path relative to the module's folder.
inline std::map<std::string, std::string> TestLeagueFiles() {
  std::map<std::string, std::string> files;
  const test_support::Installation hub =
      test_support::Installation::Coordinator();
  files[core::kConfigurationFile] = hub.Configuration().ToBytes();

  std::string index;
  std::string database;
  for (const TestBbs& bbs : TestLeagueBbses()) {
    index += core::Fixed(bbs.name, exchange::kIndexRecordLength);
    std::string slot;
    for (const TestScore& score : bbs.scores)
      slot += exchange::Score(score.player, score.score, bbs.name);
    // Records of a slot never written read as NUL bytes.
    slot.resize(exchange::kScoresPerSlot * exchange::kScoreRecordLength, '\0');
    database += slot;
  }
  files[exchange::kBbsIndexFile] = index;
  files[exchange::kScoreDatabase] = database;

  exchange::AllTimeHigh high;
  high.bbs_name = "OLD BBS";
  high.player_name = "Old Champion";
  high.score = 12000;
  files[exchange::kAllTimeHighFile] = high.ToBytes();

  // Members of the node list, by address and name.
  auto member = [&hub](const char* address, const char* name) {
    test_support::Installation board = test_support::Installation::Member();
    board.address = address;
    board.name = name;
    board.route_to = hub.address;
    return board;
  };
  const test_support::Installation img =
      member("1:234/6", "<img src=x onerror=alert(1)>");
  const test_support::Installation munich =
      member("2:345/6", "M\x94nchen BBS \x01\x02");
  const test_support::Installation quiet =
      member("3:456/7", "Quiet <b>BBS</b>");
  files[core::kNodeFile] = test_support::NodeList({hub, img, munich, quiet});
  files[exchange::kStatusTable] =
      exchange::Status(img.Node().node_id, img.name, "12-20-2026", "21:04:05") +
      exchange::Status(munich.Node().node_id, munich.name, "12-21-2026",
                       "06:30:00");

  // The game's list as the last -IBBSOUT left it: an older ranking.
  std::string shown;
  shown += exchange::Score("Caf\x82 Ren\x82", 9100, "HUB BOARD");
  shown += exchange::Score("Early Bird", 3000, "HUB BOARD");
  for (int place = 3; place <= 10; ++place)
    shown += std::string(70, ' ') + std::string(4, '\0');
  shown += exchange::Score("Old Champion", 12000, "OLD BBS");
  files["GAME\\TOP-IBBS.DAT"] = shown;
  return files;
}

// The top-ten the league must rank, worked out on its own: every positive
// score in file order, sorted by score with earlier records first among
// equals.
inline std::vector<TestScore> TestLeagueTopTen(
    std::vector<std::string>* bbs_names = nullptr) {
  struct Entry {
    TestScore score;
    std::string bbs;
  };
  std::vector<Entry> entries;
  for (const TestBbs& bbs : TestLeagueBbses()) {
    for (const TestScore& score : bbs.scores)
      if (score.score > 0) entries.push_back({score, bbs.name});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) {
                     return a.score.score > b.score.score;
                   });
  entries.resize(std::min<size_t>(entries.size(), 10));
  std::vector<TestScore> top;
  for (const Entry& entry : entries) {
    top.push_back(entry.score);
    if (bbs_names != nullptr) bbs_names->push_back(entry.bbs);
  }
  return top;
}

}  // namespace scores

#endif  // TEST_SUPPORT_TEST_LEAGUE_H_
