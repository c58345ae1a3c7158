/*
 * Checks the terminal text, the bulletin, the web page and the JSON against a sample league,
 * mostly by searching the output for exact pieces. The league is read from files held in memory,
 * so ReadLeague is exercised along with the renderers; the test of an empty folder fills in a
 * League by hand instead. Many expected texts depend on the sample's names and scores, on column
 * padding or on JSON member order and indentation, so a change to any of these shows up here.
 */
#include "scores/render.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/seam.h"
#include "test_support/memory_files.h"
#include "test_support/test_league.h"

namespace scores {
namespace {

// The league's BBSes are read from its files as they are shown, so the
// files stay for every test.
League TestLeague() {
  // The files are built on the seam, so it comes first; statics are destroyed in reverse order,
  // which keeps the seam alive as long as they are.
  static platform::Seam seam;
  static test_support::MemoryFiles files(seam);
  for (const auto& [path, bytes] : test_support::TestLeagueFiles())
    files.Put(path, bytes);
  return ReadLeague(files);
}

// Text after the last `end` counts as a line only if there is some, so "a\nb\n" gives two lines,
// not three. `end` must not be empty, or the search would never move on.
std::vector<std::string> Split(const std::string& text,
                               const std::string& end) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos;
       start = at + end.size()) {
    lines.push_back(text.substr(start, at - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The rows of the top-ten in a screen form, by their rank column.
std::vector<std::string> RankRows(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  // A score of a BBS that left ends in " *".
  static const std::regex rank(R"(^ {0,2}([0-9]|10) .* -?[0-9]+( \*)?$)");
  for (const std::string& line : lines) {
    // The whole line has to match, as "  1 Ann Hub 9500" does. Rows of a later list can match as
    // well, so only the first ten are kept.
    if (std::regex_match(line, rank) && rows.size() < 10) rows.push_back(line);
  }
  return rows;
}

TEST(RenderTest, TextIsUtf8TableInRankOrderWithoutEscapes) {
  const League league = TestLeague();
  const std::string text = RenderText(league, false);
  // One player's name holds an ESC byte, so this also shows that names cannot bring in an escape
  // sequence of their own.
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  // The bytes of a multi-byte UTF-8 character are all 128 or above and pass.
  for (unsigned char c : text) EXPECT_TRUE(c >= 32 || c == '\n') << int(c);
  const std::vector<std::string> rows = RankRows(Split(text, "\n"));
  const std::vector<test_support::TestScore> expected =
      test_support::TestLeagueTopTen();
  // Stops the test here when rows are missing, since the checks below index into them.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_NE(rows[0].find("<img src=x onerror=alert(1)>"), std::string::npos);
  EXPECT_NE(rows[1].find("Caf\u00e9 Ren\u00e9"), std::string::npos);
  EXPECT_NE(rows[3].find("M\u00fcller & S\u00dfhne \"Q\" 'q'"),
            std::string::npos);
  // Control bytes show as their glyphs: BEL a bullet, ESC a left arrow.
  EXPECT_NE(rows[4].find("Bell\u2022Esc\u2190[31mRed"), std::string::npos);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The blank in front keeps a score of 500 from being found inside 9500.
    EXPECT_NE(rows[i].find(" " + std::to_string(expected[i].score)),
              std::string::npos)
        << rows[i];
  }
  EXPECT_NE(text.find("All-time high: 12000 by Old Champion of OLD BBS"),
            std::string::npos);
  EXPECT_NE(text.find("Early Bird"), std::string::npos);  // the game's list
  EXPECT_NE(text.find("Slot 3: M\u00dcNCHEN BBS \u263a\u263b"),
            std::string::npos);
  // The terminal form leaves markup as it is, and the run of blanks is the padding up to the
  // address column.
  EXPECT_NE(text.find("Quiet <b>BBS</b>                   3:456/7"),
            std::string::npos);
  // On a terminal the headings are bold.
  EXPECT_NE(RenderText(league, true).find("\x1b[1mLeague standings"),
            std::string::npos);
}

TEST(RenderTest, BulletinIsCp437In79ColumnsAnd24RowPages) {
  League league = TestLeague();
  // Enough connected games for three pages.
  for (int i = 0; i < 40; ++i) {
    // Copies the first two games in turn. The copy is made before push_back, which may move the
    // vector's elements.
    ConnectedGame game = league.connected[i % 2];
    game.bbs_name = "Game " + std::to_string(i) + std::string(30, 'x');
    league.connected.push_back(game);
  }
  const std::string bulletin = RenderAnsi(league);
  ASSERT_GE(bulletin.size(), 2u);
  const std::vector<std::string> lines = Split(bulletin, "\r\n");
  std::vector<std::string> visible;
  // Covers the colour, clear-screen and cursor-home sequences that WriteAnsi sends, so that only
  // the columns a reader sees are counted.
  static const std::regex sgr("\x1b\\[[0-9;]*[mJH]");
  for (const std::string& line : lines) {
    const std::string shown = std::regex_replace(line, sgr, "");
    EXPECT_LE(shown.size(), 79u) << shown;
    for (unsigned char c : shown) EXPECT_TRUE(c >= 32 && c != 127) << int(c);
    visible.push_back(shown);
  }
  // Every line but a last piece of colour reset ends CR LF, and every page
  // but the last is 24 rows.
  EXPECT_EQ(bulletin.find('\n'), bulletin.find("\r\n") + 1);
  // A lone line feed, for instance from inside a name, would make the two counts differ.
  EXPECT_EQ(std::count(bulletin.begin(), bulletin.end(), '\n'),
            std::count(bulletin.begin(), bulletin.end(), '\r'));
  // More than 48 rows means that a third page was begun, and it also makes the first 24 rows
  // available below. The closing colour reset has no line end, so it counts here as one more,
  // blank, row.
  ASSERT_GT(visible.size(), 48u);
  EXPECT_LE(visible.size(), 24u * 4);
  // The top-ten, in code page 437 bytes, on the first page.
  const std::vector<std::string> rows =
      RankRows(std::vector<std::string>(visible.begin(), visible.begin() + 24));
  ASSERT_EQ(rows.size(), 10u);
  // 0x82 is the e with an acute accent in code page 437. The bulletin keeps that single byte where
  // the terminal text has two bytes of UTF-8.
  EXPECT_NE(rows[1].find("Caf\x82 Ren\x82"), std::string::npos);
  // The pager replaces BEL and ESC with question marks, since a terminal would act on them.
  EXPECT_NE(rows[4].find("Bell?Esc?[31mRed"), std::string::npos);
  // A page that goes on with the connected games starts with their heading
  // and column names.
  for (size_t page = 24; page < visible.size(); page += 24) {
    // The count of 43 is the sample's own 3 games and the 40 added above.
    EXPECT_EQ(visible[page], "BBSes that have sent scores (43) (continued)")
        << page;
    // Searching backwards from position 0 can match only at the start of the row.
    EXPECT_EQ(visible[page + 1].rfind("BBS Name", 0), 0u) << page;
  }
}

TEST(RenderTest, HtmlEscapesEveryTextAndHoldsNothingFromOutside) {
  const std::string html = RenderHtml(TestLeague());
  // The only tags are the page's own.
  static const std::set<std::string> kOwnTags = {
      "!DOCTYPE", "html", "head", "meta", "title", "style", "body",  "main",
      "h1",       "h2",   "p",    "div",  "table", "thead", "tbody", "tr",
      "th",       "td",   "svg",  "rect", "text",  "span"};
  static const std::regex tag("<(/?)([!A-Za-z][A-Za-z0-9-]*)");
  // Looks at opening and closing tags alike. A name with a foreign tag such as img fails here, but
  // one using td or h1 would pass, so such a name is checked in its escaped form below.
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag);
       it != std::sregex_iterator(); ++it) {
    EXPECT_EQ(kOwnTags.count((*it)[2].str()), 1u) << (*it)[0];
  }
  EXPECT_EQ(html.find("<script"), std::string::npos);
  // Covers the chart as well: an xmlns on the svg would contain "http:" and fail, and SVG inside
  // HTML does not need one.
  EXPECT_EQ(html.find("http:"), std::string::npos);
  EXPECT_EQ(html.find("https:"), std::string::npos);
  EXPECT_EQ(html.find("url("), std::string::npos);
  EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_NE(html.find("&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;h1&gt;x"),
            std::string::npos);
  EXPECT_NE(html.find("M\u00fcller &amp; S\u00dfhne &quot;Q&quot; &#39;q&#39;"),
            std::string::npos);
  // A name that already looks escaped is escaped again, so the browser shows it as it was stored.
  EXPECT_NE(html.find("&amp;amp; &amp;lt;"), std::string::npos);
  EXPECT_NE(html.find("Bell\u2022Esc\u2190[31mRed"), std::string::npos);
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_NE(html.find("width=device-width"), std::string::npos);
  EXPECT_NE(html.find("<table id=\"connected\">"), std::string::npos);
}

// The bulletin and the page are for callers: dated, the BBS that left
// marked, and none of the sysop's words or file names.
TEST(RenderTest, CallersFormsAreDatedMarkLeftBbsesAndSpeakPlainly) {
  League league = TestLeague();
  // The last field is the offset in seconds east of UTC; 3600 becomes the +01:00 in the JSON
  // below.
  league.updated = Stamp{2026, 12, 25, 14, 5, 9, 3600};
  const std::string bulletin = RenderAnsi(league);
  const std::string page = RenderHtml(league);
  for (const std::string* form : {&bulletin, &page}) {
    // The last entry is a date in its stored order, month first. These two forms must show that
    // day as 2026-12-21.
    for (const char* word :
         {"co-ordinator", "Co-ordinator", "IBBSOUT", "IBBSIN", "TLM-",
          "Node ID", "NodeID", "12-21-2026"})
      EXPECT_EQ(form->find(word), std::string::npos) << word;
    EXPECT_NE(form->find("Updated 2026-12-25 14:05"), std::string::npos);
    EXPECT_NE(form->find("2026-12-21 06:30"), std::string::npos);
  }
  const std::vector<std::string> lines = Split(bulletin, "\r\n");
  // Gives the first line that holds the text, or an empty string when there is none.
  const auto line_with = [&lines](const std::string& text) {
    for (const std::string& line : lines)
      if (line.find(text) != std::string::npos) return line;
    return std::string();
  };
  // The bulletin marks the place with a star behind the score and explains it in a line of its
  // own, while the page puts words behind the BBS.
  EXPECT_NE(line_with("Long Gone").find("5500 *"), std::string::npos);
  EXPECT_EQ(line_with("Caf\x82").find('*'), std::string::npos);
  EXPECT_NE(line_with("* this BBS has left the league"), "");
  EXPECT_NE(line_with("Gone BBS").find("(left the league)"), std::string::npos);
  EXPECT_NE(page.find("GONE BBS <span class=\"left\">(left the league)</span>"),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"address left\">left the league</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<p id=\"updated\" class=\"sub\">"), std::string::npos);

  // The sysop's text keeps its words and marks the same BBS.
  const std::string text = RenderText(league, false);
  EXPECT_NE(text.find("as the next -IBBSOUT ranks it"), std::string::npos);
  EXPECT_NE(text.find("(left the league)"), std::string::npos);

  const std::string json = RenderJson(league);
  EXPECT_NE(json.find("\"updated\": \"2026-12-25T14:05:09+01:00\""),
            std::string::npos);
  // The expected text stops before the offset, so it holds in whatever time zone the test runs.
  EXPECT_NE(
      json.find("\"last_date\": \"12-21-2026\",\n      \"last_time\": "
                "\"06:30:00\",\n      \"last_contact\": \"2026-12-21T06:30:"
                "00"),
      std::string::npos)
      << json;
  // Six blanks stand for three open brackets: the document, the list and the place.
  EXPECT_NE(json.find("\"score\": 5500,\n      \"left_league\": true"),
            std::string::npos);
  EXPECT_NE(json.find("\"score\": 9500,\n      \"left_league\": false"),
            std::string::npos);
}

TEST(RenderTest, JsonHoldsTheListsWithUtf8Texts) {
  const std::string json = RenderJson(TestLeague());
  EXPECT_NE(json.find("\"folder\": \"coordinator\""), std::string::npos);
  EXPECT_NE(json.find("\"rank\": 1,\n      \"player\": \"<img src=x "
                      "onerror=alert(1)>\",\n      \"bbs\": \"<IMG SRC=X "
                      "ONERROR=ALERT(\",\n      \"score\": 9500"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"M\u00fcller & S\u00dfhne \\\"Q\\\" 'q'\""),
            std::string::npos);
  // No rank comes before the player and no left_league after the score, because the high is
  // written without them.
  EXPECT_NE(json.find("\"all_time_high\": {\n    \"player\": \"Old "
                      "Champion\",\n    \"bbs\": \"OLD BBS\",\n    "
                      "\"score\": 12000\n  }"),
            std::string::npos);
  // The empty notes also show that the sample's BBSes were read without a late note.
  for (const char* key : {"\"game_top_ten\"", "\"bbses\"", "\"connected\"",
                          "\"never_sent\"", "\"notes\": []"})
    EXPECT_NE(json.find(key), std::string::npos) << key;
  // JSON does not allow raw control characters inside a string, so the only ones here are the line
  // breaks between members.
  for (unsigned char c : json) EXPECT_TRUE(c >= 32 || c == '\n') << int(c);
  // Names keep their leading blanks and lose their trailing ones.
  EXPECT_NE(json.find("\"  Leading blanks\""), std::string::npos);
  EXPECT_NE(json.find("\"name\": \"HUB BOARD\""), std::string::npos);
}

TEST(RenderTest, EmptyGameFolderSaysSo) {
  League league;
  league.kind = FolderKind::kGame;
  // A board that is present but empty, which has to read as no scores.
  league.shown = Board{};
  league.notes.push_back("TOP-IBBS.DAT holds 0 of its 11 records.");
  EXPECT_NE(RenderText(league, false).find("No scores yet."),
            std::string::npos);
  EXPECT_NE(RenderHtml(league).find("No scores yet."), std::string::npos);
  // The list closes on its own line because it has no members, and the next key is indented by the
  // one open bracket.
  EXPECT_NE(RenderJson(league).find("\"top_ten\": [],\n  \"all_time_high\": "
                                    "null"),
            std::string::npos);
  EXPECT_NE(RenderAnsi(league).find("All-time high: none yet"),
            std::string::npos);
  // The notes are the sysop's: in the text, not in the callers' forms.
  EXPECT_NE(RenderText(league, false).find("holds 0 of its"),
            std::string::npos);
  EXPECT_EQ(RenderAnsi(league).find("holds 0 of its"), std::string::npos);
  EXPECT_EQ(RenderHtml(league).find("holds 0 of its"), std::string::npos);
  // The league was given no update time, and JSON keeps the key with null.
  EXPECT_NE(RenderJson(league).find("\"updated\": null"), std::string::npos);
}

}  // namespace
}  // namespace scores
