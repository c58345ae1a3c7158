#ifndef TEST_SUPPORT_TEST_LEAGUE_H_
#define TEST_SUPPORT_TEST_LEAGUE_H_

// Tests only. Co-ordinators' module folders: the test league, and a plain
// league to show. The test league has hostile and non-ASCII
// names: code page 437 letters (0x82 e acute, 0x81 u umlaut, 0xE1 sharp s),
// control bytes, markup and quotes. The co-ordinator 1:234/5 "Hub Board"
// (the installation builder's) keeps its game in GAME beside the module's
// files. "Gone BBS" (4:567/8) has left the league: the status table still
// holds it, the node list no longer does.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/configuration.h"
#include "core/text.h"
#include "exchange/bbs_index.h"
#include "exchange/file_names.h"
#include "exchange/history_file.h"
#include "exchange/score_record.h"
#include "exchange/top_ten.h"
#include "test_support/installation.h"
#include "test_support/test_records.h"

namespace test_support {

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
      // A member that has left: its status record stays, its node list
      // entry is gone. It sent its name in other letter cases.
      {"GONE BBS", {{"Long Gone", 5500}}},
  };
  return bbses;
}

// A member BBS: its node list entry (unless it has left) and the status
// record of its last packet (when it has sent one).
struct TestMember {
  const char* address;
  std::string name;  // code page 437
  bool listed = true;
  const char* last_date = nullptr;  // "mm-dd-yyyy"; nullptr: never sent
  const char* last_time = nullptr;
};

inline const std::vector<TestMember>& TestLeagueMembers() {
  static const std::vector<TestMember> members = {
      {"1:234/6", "<img src=x onerror=alert(1)>", true, "12-20-2026",
       "21:04:05"},
      {"2:345/6", "M\x94nchen BBS \x01\x02", true, "12-21-2026", "06:30:00"},
      {"3:456/7", "Quiet <b>BBS</b>"},
      {"4:567/8", "Gone BBS", false, "11-02-2026", "23:59:59"},
  };
  return members;
}

// A league as a sysop would show it off: plain names, one member that has
// not sent yet and one that has left.
inline const std::vector<TestBbs>& PlainLeagueBbses() {
  static const std::vector<TestBbs> bbses = {
      {"HUB BOARD",
       {{"Hank Hill", 9400}, {"Peggy", 7300}, {"Dale Gribble", 4100}}},
      {"ALPHA BBS",
       {{"Ann", 9800}, {"Bob", 8600}, {"Carla", 6200}, {"Dmitri", 2900}}},
      {"OCEANIC BBS", {{"Kai", 8900}, {"Mele", 5100}}},
      {"GONE BBS", {{"Long Gone", 7700}}},
  };
  return bbses;
}

inline const std::vector<TestMember>& PlainLeagueMembers() {
  static const std::vector<TestMember> members = {
      {"1:234/6", "Alpha BBS", true, "12-24-2026", "23:10:42"},
      {"3:640/12", "Oceanic BBS", true, "12-25-2026", "01:05:00"},
      {"1:234/9", "Night Owl BBS"},
      {"2:250/3", "Gone BBS", false, "11-02-2026", "20:30:00"},
  };
  return members;
}

// The files by DOS path relative to the module's folder: the co-ordinator
// 1:234/5 "Hub Board" with the score database of `bbses` and `members`.
inline std::map<std::string, std::string> LeagueFiles(
    const std::vector<TestBbs>& bbses, const std::vector<TestMember>& members) {
  std::map<std::string, std::string> files;
  const test_support::Installation hub =
      test_support::Installation::Coordinator();
  files[core::kConfigurationFile] = hub.Configuration().ToBytes();

  std::string index;
  std::string database;
  for (const TestBbs& bbs : bbses) {
    index += core::Fixed(bbs.name, exchange::kIndexRecordLength);
    std::string slot;
    for (const TestScore& score : bbs.scores)
      slot += test_support::Score(score.player, score.score, bbs.name);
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

  std::vector<test_support::Installation> listed = {hub};
  std::string status;
  for (const TestMember& member : members) {
    test_support::Installation board = test_support::Installation::Member();
    board.address = member.address;
    board.name = member.name;
    board.route_to = hub.address;
    if (member.listed) listed.push_back(board);
    if (member.last_date != nullptr) {
      status += test_support::Status(board.Node().node_id, board.name,
                                     member.last_date, member.last_time);
    }
  }
  files[core::kNodeFile] = test_support::NodeList(listed);
  files[exchange::kStatusTable] = status;

  // The game's list as the last -IBBSOUT left it: an older ranking.
  const std::string own = bbses.front().name;
  std::string shown;
  shown += test_support::Score(bbses.front().scores.front().player,
                               bbses.front().scores.front().score, own);
  shown += test_support::Score("Early Bird", 3000, own);
  for (int place = 3; place <= 10; ++place)
    shown += std::string(70, ' ') + std::string(4, '\0');
  shown += test_support::Score("Old Champion", 12000, "OLD BBS");
  files["GAME\\TOP-IBBS.DAT"] = shown;
  return files;
}

inline std::map<std::string, std::string> TestLeagueFiles() {
  return LeagueFiles(TestLeagueBbses(), TestLeagueMembers());
}

inline std::map<std::string, std::string> PlainLeagueFiles() {
  return LeagueFiles(PlainLeagueBbses(), PlainLeagueMembers());
}

// The top-ten the league must rank, worked out on its own: every positive
// score in file order, sorted by score with earlier records first among
// equals.
inline std::vector<TestScore> TestLeagueTopTen(
    std::vector<std::string>* bbs_names = nullptr,
    const std::vector<TestBbs>& bbses = TestLeagueBbses()) {
  struct Entry {
    TestScore score;
    std::string bbs;
  };
  std::vector<Entry> entries;
  for (const TestBbs& bbs : bbses) {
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

// The history a kit's co-ordinator keeps for a league (the files by name
// in the module's folder): three nights ending in tonight's top-ten, and
// two seasons before. The night before tonight ranks tonight's top-ten
// 2, 1, 5, 3, 4, 6, 7, 8, 9 and one player who dropped out, so tonight's
// moves are up 1, down 1, up 2, down 1, down 1, four the same and one new
// (HistoryMoves); the night before that had the same order 500 lower.
struct HistoryMove {
  const char* kind;  // "up", "down", "same", "new"
  int places;
};

inline std::vector<HistoryMove> HistoryMoves() {
  return {{"up", 1},   {"down", 1}, {"up", 2},   {"down", 1}, {"down", 1},
          {"same", 0}, {"same", 0}, {"same", 0}, {"same", 0}, {"new", 0}};
}

// The champions of the two seasons before: hostile names in the test
// league, a season nobody scored in.
inline std::vector<exchange::Champion> HistoryChampions(bool plain) {
  exchange::Champion first;
  first.season = 1;
  first.ended = 1766000000;  // 2025-12-17
  first.player_name = plain ? "Kai" : "M\x81ller & S\xe1hne \"Q\" 'q'";
  first.bbs_name = plain ? "OCEANIC BBS" : "<IMG SRC=X ONERROR=ALERT(";
  first.score = plain ? 9900 : 11000;
  exchange::Champion second;
  second.season = 2;
  second.ended = 1774000000;  // 2026-03-20
  if (plain) {
    second.player_name = "Ann";
    second.bbs_name = "ALPHA BBS";
    second.score = 10400;
  }
  return {first, second};
}

inline std::map<std::string, std::string> LeagueHistory(
    const std::vector<TestBbs>& bbses, bool plain) {
  std::vector<std::string> names;
  const std::vector<TestScore> top = TestLeagueTopTen(&names, bbses);
  auto place = [&](size_t i, int32_t less) {
    return exchange::ScoreRecord{"", names[i], top[i].player,
                                 top[i].score - less};
  };
  // Tonight's BBSes by best score.
  std::vector<exchange::BbsBest> best;
  for (const TestBbs& bbs : bbses) {
    exchange::BbsBest b;
    b.bbs_name = bbs.name;
    for (const TestScore& score : bbs.scores) {
      if (score.score > b.best) {
        b.best = score.score;
        b.player_name = score.player;
      }
    }
    b.contact = 1766700000;
    if (b.best > 0) best.push_back(b);
  }
  std::stable_sort(best.begin(), best.end(), [](const auto& a, const auto& b) {
    return a.best > b.best;
  });
  exchange::ScoreRecord high{"", "OLD BBS", "Old Champion", 12000};
  std::string nights;
  const size_t order[] = {1, 0, 3, 4, 2, 5, 6, 7, 8};
  for (int32_t less : {500, 0}) {
    exchange::Night night;
    night.time = 1766520000 + (less == 0 ? 86400 : 0);  // 2025-12-23, 24
    for (size_t i : order) night.top_ten.push_back(place(i, less));
    night.top_ten.push_back({"", "OLD BBS", "Dropped Out", 100});
    night.high = high;
    night.bbses = best;
    nights += night.ToBytes();
  }
  exchange::Night tonight;
  tonight.time = 1766520000 + 2 * 86400;
  for (size_t i = 0; i < top.size(); ++i)
    tonight.top_ten.push_back(place(i, 0));
  tonight.high = high;
  tonight.bbses = best;
  nights += tonight.ToBytes();
  std::string champions;
  for (const exchange::Champion& c : HistoryChampions(plain))
    champions += c.ToBytes();
  return {{exchange::kHistoryFile, nights},
          {exchange::kChampionsFile, champions}};
}

}  // namespace test_support

#endif  // TEST_SUPPORT_TEST_LEAGUE_H_
