// The co-ordinator's history in the standings: read from the kit's files,
// and shown in every form with the test league's hostile names.
#include "scores/history.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "exchange/file_names.h"
#include "platform/seam.h"
#include "scores/render.h"
#include "test_support/memory_files.h"
#include "test_support/test_league.h"

namespace scores {
namespace {

struct HistoryTest : ::testing::Test {
  platform::Seam seam;
  test_support::MemoryFiles files{seam};

  League Read(bool with_history = true) {
    for (const auto& [path, bytes] : test_support::TestLeagueFiles())
      files.Put(path, bytes);
    if (with_history) {
      for (const auto& [path, bytes] :
           test_support::LeagueHistory(test_support::TestLeagueBbses(), false))
        files.Put(path, bytes);
    }
    return ReadLeague(files);
  }
};

std::string MoveText(const Move& move) {
  static const char* const kNames[] = {"same", "up", "down", "new"};
  return std::string(kNames[move.kind]) + " " + std::to_string(move.places);
}

TEST_F(HistoryTest, MovesBbsesChampionsAndChartAreReadFromTheKitsFiles) {
  const League league = Read();
  ASSERT_TRUE(league.history);
  const History& history = *league.history;
  EXPECT_EQ(history.nights, 3u);
  std::vector<std::string> moves, expected;
  for (const Move& move : history.moves) moves.push_back(MoveText(move));
  for (const test_support::HistoryMove& move : test_support::HistoryMoves())
    expected.push_back(std::string(move.kind) + " " +
                       std::to_string(move.places));
  EXPECT_EQ(moves, expected);
  // The BBSes by best score, each with its places in the top-ten.
  ASSERT_GE(history.bbses.size(), 3u);
  EXPECT_EQ(history.bbses[0].bbs, "<IMG SRC=X ONERROR=ALERT(");
  EXPECT_EQ(history.bbses[0].best, 9500);
  EXPECT_EQ(history.bbses[1].bbs, "HUB BOARD");
  const Board& board = *league.standings();
  for (const BbsStanding& bbs : history.bbses) {
    for (size_t p : bbs.places)
      EXPECT_EQ(core::Upper(board.top_ten[p].bbs), core::Upper(bbs.bbs));
  }
  EXPECT_EQ(history.bbses[0].places.size(), 3u);
  ASSERT_EQ(history.champions.size(), 2u);
  EXPECT_EQ(history.champions[0].player, "M\x81ller & S\xe1hne \"Q\" 'q'");
  EXPECT_TRUE(history.champions[1].player.empty());
  // The top three's scores night by night.
  ASSERT_EQ(history.chart.size(), 3u);
  EXPECT_EQ(history.chart[0].player, board.top_ten[0].player);
  ASSERT_EQ(history.chart[0].scores.size(), 3u);
  EXPECT_EQ(history.chart[0].scores[0], board.top_ten[0].score - 500);
  EXPECT_EQ(history.chart[0].scores[2], board.top_ten[0].score);
}

TEST_F(HistoryTest, HalfANightIsNotReadAndNoHistoryIsNoHistory) {
  EXPECT_FALSE(Read(false).history);
  std::string bytes =
      test_support::LeagueHistory(test_support::TestLeagueBbses(), false)
          .at(exchange::kHistoryFile);
  // The last night cut off after its head and three places.
  bytes.resize(bytes.size() - 74 * 8);
  Read();
  files.Put(exchange::kHistoryFile, bytes);
  const League league = ReadLeague(files);
  ASSERT_TRUE(league.history);
  EXPECT_EQ(league.history->nights, 2u);
}

std::vector<std::string> Lines(const std::string& text, const char* end) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos;
       start = at + std::string(end).size())
    lines.push_back(text.substr(start, at - start));
  return lines;
}

TEST_F(HistoryTest, EveryFormShowsMovesBbsesChampionsAndTheChart) {
  const League league = Read();
  const std::string text = RenderText(league, false);
  for (const char* part :
       {" 1 up 1   <img src=x onerror=alert(1)>",
        " 2 down 1 Caf\u00e9 Ren\u00e9", "10 new ", "BBSes by best score (",
        "Champions of earlier seasons", "     2 2026-03-20 nobody scored",
        "This season: 3 nights since"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // The bulletin: code page 437 within 79 columns, names' control bytes
  // as "?".
  const std::string bulletin = RenderAnsi(league);
  static const std::regex sgr("\x1b\\[[0-9;]*[mJH]");
  for (const std::string& line : Lines(bulletin, "\r\n")) {
    const std::string shown = std::regex_replace(line, sgr, "");
    EXPECT_LE(shown.size(), 79u) << shown;
    for (unsigned char c : shown) EXPECT_TRUE(c >= 32 && c != 127) << int(c);
  }
  EXPECT_NE(bulletin.find(" 4 down 1 M\x81ller"), std::string::npos);
  // The mark of a BBS that left stays on its row.
  EXPECT_NE(bulletin.find("5500 *\r\n"), std::string::npos);
  EXPECT_NE(bulletin.find("M\x81ller & S\xe1hne \"Q\" 'q'"), std::string::npos);
  const std::string html = RenderHtml(league);
  for (const char* part :
       {"<td class=\"move up\">up 1</td>", "<td class=\"move new\">new</td>",
        "<svg id=\"season-chart\"", "<polyline", "<table id=\"bbs-standings\">",
        "<table id=\"champions\">", "<td class=\"player\">nobody scored</td>",
        "M\u00fcller &amp; S\u00dfhne &quot;Q&quot; &#39;q&#39;",
        "&lt;IMG SRC=X ONERROR=ALERT(</td>"})
    EXPECT_NE(html.find(part), std::string::npos) << part;
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_EQ(html.find("<IMG"), std::string::npos);
  const std::string json = RenderJson(league);
  for (const char* part :
       {"\"move\": {\n        \"kind\": \"up\",\n        \"places\": 1",
        "\"history\": {", "\"nights\": 3", "\"past_champions\": [",
        "\"top_ten_ranks\": [", "\"chart\": ["})
    EXPECT_NE(json.find(part), std::string::npos) << part << json;
}

}  // namespace
}  // namespace scores
