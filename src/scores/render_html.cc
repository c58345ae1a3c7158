// The web page and the JSON document.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/cp437.h"
#include "scores/layout.h"
#include "scores/output.h"
#include "scores/render.h"
#include "scores/when.h"

namespace scores {

namespace {

// Behind the BBS of a score whose BBS has left the league.
constexpr char kLeftMark[] = " <span class=\"left\">(left the league)</span>";

constexpr char kStyle[] =
    ":root{color-scheme:dark}"
    "body{margin:0;padding:1rem;background:#0b1020;color:#e6e6e6;"
    "font:16px/1.4 system-ui,-apple-system,'Segoe UI',Roboto,sans-serif;"
    "overflow-wrap:anywhere}"
    "main{max-width:46rem;margin:0 auto}"
    "h1{font-size:1.6rem;margin:.2rem 0;color:#ffd54a}"
    "h2{font-size:1.15rem;margin:1.6rem 0 .5rem;color:#6fd3ff}"
    "p{margin:.4rem 0}"
    ".sub{color:#9aa4b8}"
    ".wrap{overflow-x:auto}"
    "table{border-collapse:collapse;width:100%;"
    "font-variant-numeric:tabular-nums}"
    "th,td{padding:.35rem .5rem;text-align:left;"
    "border-bottom:1px solid #263048;white-space:nowrap}"
    "th{color:#9aa4b8;font-weight:600}"
    ".rank,.score{text-align:right}"
    // Names keep their blanks as the game shows them.
    "td.player,td.bbs{white-space:pre-wrap;overflow-wrap:anywhere}"
    "#connected td.bbs{min-width:9rem}#connected td.last{white-space:normal}"
    ".left{color:#ff9a7a;font-style:italic}"
    "#top-ten tbody tr:first-child td{color:#ffd54a;font-weight:600}"
    "svg{display:block;width:100%;max-width:36rem;height:auto;margin:1rem 0}"
    "#all-time-high{background:#151d33;padding:.7rem .9rem;"
    "border-left:4px solid #ffd54a}"
    "#all-time-high .score{font-weight:700;color:#ffd54a}"
    "@media (max-width:30rem){body{padding:.5rem;font-size:15px}"
    "th,td{padding:.3rem}}"
    // On a phone each BBS that sent scores is a block of its own lines, so
    // nothing needs a sideways scroll.
    "@media (max-width:40rem){#connected thead{display:none}"
    "#connected,#connected tbody,#connected tr,#connected td{display:block}"
    "#connected tr{border-bottom:1px solid #263048;padding:.4rem 0}"
    "#connected td{border:0;padding:.1rem .5rem;white-space:normal}"
    "#connected td.bbs{font-weight:600;min-width:0}"
    "#connected td.door::before{content:'Game '}"
    "#connected td.last::before{content:'Last scores '}"
    "#bbs-standings thead,#champions thead{display:none}"
    "#bbs-standings,#bbs-standings tbody,#bbs-standings tr,"
    "#bbs-standings td,#champions,#champions tbody,#champions tr,"
    "#champions td{display:block}"
    "#bbs-standings tr,#champions tr{border-bottom:1px solid #263048;"
    "padding:.4rem 0}"
    "#bbs-standings td,#champions td{border:0;padding:.1rem .5rem;"
    "white-space:normal;text-align:left}"
    "#bbs-standings td.bbs,#champions td.player{font-weight:600}"
    "#bbs-standings td.score::before{content:'Best '}"
    "#champions td.season::before{content:'Season '}}"
    // The moves and the season's chart.
    "td.move{font-size:.85rem;color:#9aa4b8}"
    "td.move.up{color:#7ee787}td.move.down{color:#ff9a7a}"
    "td.move.new{color:#6fd3ff}"
    "td.places{white-space:normal}"
    ".legend span{display:inline-block;margin-right:1rem}"
    ".legend .c0{color:#ffd54a}.legend .c1{color:#6fd3ff}"
    ".legend .c2{color:#7ee787}";

// Works on one code page 437 byte at a time, so each markup character is escaped exactly once and
// a stored "&lt;" comes out as "&amp;lt;". With both quotes escaped, the result fits element text
// and quoted attributes alike. The loop variable is unsigned so that bytes from 128 up do not turn
// negative where char is signed.
void AppendHtml(std::string& out, std::string_view cp437) {
  for (unsigned char byte : cp437) {
    switch (byte) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // Control bytes become glyphs here too: 7 a bullet, 27 a left arrow.
        platform::AppendCp437Utf8(out, byte);
    }
  }
}

// Horizontal bars, one a place, as long as the score is against the best.
void AppendChart(std::string& out, const Board& board) {
  // These are viewBox units, which the style scales to the width of the page. A bar of 24 in a row
  // of 30 leaves a gap of 6.
  constexpr int kWidth = 480;
  constexpr int kRowHeight = 30;
  constexpr int kBar = 24;
  constexpr int kScoreRoom = 80;
  const int height = static_cast<int>(board.top_ten.size()) * kRowHeight;
  // The list must not be empty and must start with its highest score. The floor of 1 keeps the
  // division below from meeting a best of zero or less.
  const double best = std::max<double>(1, board.top_ten.front().score);
  out += "<svg id=\"chart\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
         std::to_string(height) +
         "\" role=\"img\" aria-label=\"Bar chart of the top-ten scores\">";
  int y = 0;
  for (const Place& place : board.top_ten) {
    // A negative score is clamped to 0. With a best of 9500, a score of 5500 gives about 0.579, so
    // its bar is 231 of the 400 units left beside the score room.
    const double share = std::clamp(place.score / best, 0.0, 1.0);
    // The score stands right of the longest bar.
    const int length = static_cast<int>(share * (kWidth - kScoreRoom));
    // Two units are the least width, so a score of zero still shows a sliver. The gold fill goes
    // by rank, not by position in the list.
    out += "<rect x=\"1\" y=\"" + std::to_string(y + 1) + "\" width=\"" +
           std::to_string(std::max(length, 2)) + "\" height=\"" +
           std::to_string(kBar) + "\" rx=\"3\" fill=\"" +
           (place.rank == 1 ? "#b8860b" : "#2b4a7a") + "\"/>";
    const std::string baseline = std::to_string(y + 18);
    // SVG paints in document order, so the text has to follow its bar or the bar would cover it.
    out += "<text x=\"8\" y=\"" + baseline +
           "\" fill=\"#ffffff\" font-size=\"14\">" +
           std::to_string(place.rank) + ". ";
    AppendHtml(out, place.player);
    // With text-anchor "end" the x is the right edge, which lines up the last digits of all scores
    // at 476.
    out += "</text><text x=\"" + std::to_string(kWidth - 4) + "\" y=\"" +
           baseline +
           "\" fill=\"#ffffff\" font-size=\"14\" text-anchor=\"end\">" +
           std::to_string(place.score) + "</text>";
    y += kRowHeight;
  }
  out += "</svg>";
}

// The kind is written as it stands and becomes the class that the style selects on, so pass a
// plain literal. Only the cell's text is escaped.
void AppendCell(std::string& out, const char* kind, std::string_view cp437) {
  out += "<td class=\"";
  out += kind;
  out += "\">";
  AppendHtml(out, cp437);
  out += "</td>";
}

void AppendStandings(std::string& out, const Board* board,
                     const History* history) {
  out += "<h2>InterBBS top-ten</h2>";
  const std::vector<Move>* moves =
      history != nullptr && board != nullptr &&
              history->moves.size() == board->top_ten.size() &&
              !history->moves.empty()
          ? &history->moves
          : nullptr;
  if (board == nullptr || board->top_ten.empty()) {
    out += "<p id=\"no-scores\">No scores yet.</p>";
  } else {
    out +=
        "<div class=\"wrap\"><table id=\"top-ten\"><thead><tr>"
        "<th class=\"rank\">No</th>";
    if (moves != nullptr) out += "<th>Move</th>";
    out +=
        "<th>Player</th><th>BBS</th>"
        "<th class=\"score\">Score</th></tr></thead><tbody>";
    for (size_t i = 0; i < board->top_ten.size(); ++i) {
      const Place& place = board->top_ten[i];
      out += "<tr>";
      AppendCell(out, "rank", std::to_string(place.rank));
      if (moves != nullptr)
        AppendCell(out, ("move " + std::string(MoveName((*moves)[i]))).c_str(),
                   MoveText((*moves)[i]));
      AppendCell(out, "player", place.player);
      out += "<td class=\"bbs\">";
      AppendHtml(out, place.bbs);
      if (place.left) out += kLeftMark;
      out += "</td>";
      AppendCell(out, "score", std::to_string(place.score));
      out += "</tr>";
    }
    out += "</tbody></table></div>";
    if (std::any_of(board->top_ten.begin(), board->top_ten.end(),
                    [](const Place& place) { return place.left; })) {
      out +=
          "<p class=\"left\">This BBS has left the league; its scores count "
          "until the season ends.</p>";
    }
    AppendChart(out, *board);
  }
  if (board != nullptr && board->all_time_high) {
    const Place& high = *board->all_time_high;
    out += "<p id=\"all-time-high\">All-time high: <span class=\"score\">" +
           std::to_string(high.score) + "</span> by <span class=\"player\">";
    AppendHtml(out, high.player);
    out += "</span> of <span class=\"bbs\">";
    AppendHtml(out, high.bbs);
    out += "</span></p>";
  } else {
    out += "<p id=\"all-time-high\">All-time high: none yet</p>";
  }
}

// The top three's scores night by night: a line each, broken where a
// player was not in that night's top-ten.
// The season chart's frame and scale: where a night and a score go.
struct SeasonScale {
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 200;
  static constexpr int kLeft = 8;
  static constexpr int kTop = 10;
  static constexpr int kPlot = kHeight - 2 * kTop;
  static constexpr int kRight = 64;  // the scores' labels

  // The scores' range, with a tenth of room above and below.
  explicit SeasonScale(const History& history) : nights(history.nights) {
    for (const ChartLine& line : history.chart) {
      for (const std::optional<int32_t>& score : line.scores) {
        if (!score) continue;
        low = std::min<int64_t>(low, *score);
        high = std::max<int64_t>(high, *score);
      }
    }
    if (low > high) low = high = 0;
    const int64_t room = std::max<int64_t>(1, (high - low) / 10);
    bottom = static_cast<double>(low - room);
    span = static_cast<double>(high + room) - bottom;
  }
  int X(size_t n) const {
    return nights < 2 ? (kWidth - kRight) / 2
                      : kLeft + static_cast<int>(n * (kWidth - kRight - kLeft) /
                                                 (nights - 1));
  }
  int Y(int64_t score) const {
    const double share = std::clamp((score - bottom) / span, 0.0, 1.0);
    return kTop + static_cast<int>((1 - share) * kPlot);
  }

  size_t nights;
  int64_t low = INT32_MAX;
  int64_t high = INT32_MIN;
  double bottom = 0;
  double span = 0;
};

// One player's line: a dot for each night with a score, joined by a
// polyline that breaks where a night has none.
void AppendChartLine(std::string& out, const ChartLine& line,
                     const char* colour, const SeasonScale& scale) {
  std::string points;
  auto flush = [&] {
    if (points.empty()) return;
    out += "<polyline fill=\"none\" stroke-width=\"3\" stroke=\"";
    out += colour;
    out += "\" points=\"" + points + "\"/>";
    points.clear();
  };
  for (size_t n = 0; n < line.scores.size(); ++n) {
    if (!line.scores[n]) {
      flush();
      continue;
    }
    const std::string point = std::to_string(scale.X(n)) + "," +
                              std::to_string(scale.Y(*line.scores[n]));
    points += (points.empty() ? "" : " ") + point;
    out += "<circle r=\"4\" cx=\"" + std::to_string(scale.X(n)) + "\" cy=\"" +
           std::to_string(scale.Y(*line.scores[n])) + "\" fill=\"";
    out += colour;
    out += "\"/>";
  }
  flush();
}

// The legend under the chart and the line that says how far it goes back.
void AppendChartLegend(std::string& out, const History& history) {
  const size_t nights = history.nights;
  out += "<p class=\"legend\">";
  for (size_t i = 0; i < history.chart.size(); ++i) {
    out += "<span class=\"c" + std::to_string(i) + "\">&#9632; ";
    AppendHtml(out, history.chart[i].player);
    out += " (";
    AppendHtml(out, history.chart[i].bbs);
    out += ")</span>";
  }
  out += "</p>";
  if (history.first_night) {
    out += "<p class=\"sub\">" + std::to_string(nights) + " night" +
           (nights == 1 ? "" : "s") + " since " +
           ShownStamp(*history.first_night).substr(0, 10) +
           "; moves are since the night before.</p>";
  }
}

void AppendSeasonChart(std::string& out, const History& history) {
  static const char* const kColours[] = {"#ffd54a", "#6fd3ff", "#7ee787"};
  const SeasonScale scale(history);
  constexpr int kWidth = SeasonScale::kWidth;
  constexpr int kHeight = SeasonScale::kHeight;
  out += "<h2>The season so far</h2><svg id=\"season-chart\" viewBox=\"0 0 " +
         std::to_string(kWidth) + " " + std::to_string(kHeight) +
         "\" role=\"img\" aria-label=\"The top three players' scores night "
         "by night, " +
         std::to_string(scale.nights) + " nights\">";
  out += "<rect x=\"0\" y=\"0\" width=\"" + std::to_string(kWidth) +
         "\" height=\"" + std::to_string(kHeight) +
         "\" fill=\"#151d33\" rx=\"4\"/>";
  for (const int64_t label : {scale.high, scale.low}) {
    out += "<text x=\"" + std::to_string(kWidth - 4) + "\" y=\"" +
           std::to_string(scale.Y(label) + 5) +
           "\" fill=\"#9aa4b8\" font-size=\"13\" text-anchor=\"end\">" +
           std::to_string(label) + "</text>";
    if (scale.low == scale.high) break;
  }
  for (size_t i = 0; i < history.chart.size(); ++i)
    AppendChartLine(out, history.chart[i], kColours[i], scale);
  out += "</svg>";
  AppendChartLegend(out, history);
}

void AppendHistory(Output& output, const History& history, const Board* board) {
  std::string& out = output.text();
  if (history.nights > 0 && !history.chart.empty())
    AppendSeasonChart(out, history);
  if (history.nights > 0) {
    out += "<h2>BBSes by best score</h2>";
    if (history.bbses.empty()) {
      out += "<p>No scores yet.</p>";
    } else {
      out +=
          "<div class=\"wrap\"><table id=\"bbs-standings\"><thead><tr>"
          "<th class=\"rank\">No</th><th>BBS</th><th class=\"score\">Best"
          "</th><th>In the top-ten</th></tr></thead><tbody>";
      for (const BbsStanding& bbs : history.bbses) {
        out += "<tr>";
        AppendCell(out, "rank", std::to_string(bbs.rank));
        AppendCell(out, "bbs", bbs.bbs);
        AppendCell(out, "score", std::to_string(bbs.best));
        out += "<td class=\"places\">";
        bool first = true;
        for (size_t p : bbs.places) {
          if (board == nullptr || p >= board->top_ten.size()) continue;
          const Place& place = board->top_ten[p];
          out += (first ? "" : ", ") + std::to_string(place.rank) + ". ";
          AppendHtml(out, place.player);
          first = false;
        }
        out += "</td></tr>";
        output.Gathered();
      }
      out += "</tbody></table></div>";
    }
  }
  if (!history.champions.empty()) {
    out +=
        "<h2>Champions of earlier seasons</h2><div class=\"wrap\">"
        "<table id=\"champions\"><thead><tr><th>Season</th><th>Ended</th>"
        "<th>Player</th><th>BBS</th><th class=\"score\">Score</th></tr>"
        "</thead><tbody>";
    for (const PastChampion& c : history.champions) {
      out += "<tr>";
      AppendCell(out, "season", std::to_string(c.season));
      AppendCell(out, "ended",
                 c.ended ? ShownStamp(*c.ended).substr(0, 10) : "");
      if (c.player.empty() && c.bbs.empty()) {
        out +=
            "<td class=\"player\">nobody scored</td><td class=\"bbs\"></td>"
            "<td class=\"score\"></td>";
      } else {
        AppendCell(out, "player", c.player);
        AppendCell(out, "bbs", c.bbs);
        AppendCell(out, "score", std::to_string(c.score));
      }
      out += "</tr>";
    }
    out += "</tbody></table></div>";
  }
}

// Takes the Output and not just its text, because Gathered is called between rows. The reference
// to the text is used across those calls, so it has to stay valid through them.
void AppendConnected(Output& output, const League& league) {
  std::string& out = output.text();
  out += "<h2>BBSes that have sent scores</h2>";
  if (league.connected.empty()) {
    out += "<p>No BBS has sent scores yet.</p>";
  } else {
    out +=
        "<div class=\"wrap\"><table id=\"connected\"><thead><tr>"
        "<th>BBS</th><th>Address</th><th>Game</th>"
        "<th>Last scores</th></tr></thead><tbody>";
    for (const ConnectedGame& game : league.connected) {
      out += "<tr>";
      AppendCell(out, "bbs", game.bbs_name);
      if (game.left) {
        out += "<td class=\"address left\">left the league</td>";
      } else {
        AppendCell(out, "address", game.address);
      }
      AppendCell(out, "door", game.door_version);
      // Without a last_contact, the date and time texts are shown just as they were stored.
      AppendCell(out, "last",
                 game.last_contact ? ShownStamp(*game.last_contact)
                                   : game.last_date + " " + game.last_time);
      out += "</tr>";
      output.Gathered();
    }
    out += "</tbody></table></div>";
  }
  if (!league.never_sent.empty()) {
    out += "<p>Not heard from yet: ";
    for (size_t i = 0; i < league.never_sent.size(); ++i) {
      // Called before the separator and the name, so at each call the text ends after a whole
      // entry.
      output.Gathered();
      if (i > 0) out += ", ";
      AppendHtml(out, league.never_sent[i].bbs_name);
      out += " (" + league.never_sent[i].address + ")";
    }
    out += "</p>";
  }
}

}  // namespace

std::string HtmlText(std::string_view cp437) {
  std::string out;
  AppendHtml(out, cp437);
  return out;
}

void WriteHtml(const League& league, std::ostream& stream) {
  std::string title = "League standings";
  if (!league.bbs_name.empty()) title += " at " + league.bbs_name;
  Output output(stream);
  std::string& out = output.text();
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
      // Nothing from outside and no script, whatever the page holds.
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
      "'none'; style-src 'unsafe-inline'\"><title>";
  AppendHtml(out, title);
  out += "</title><style>";
  out += kStyle;
  out += "</style></head><body><main><h1>";
  AppendHtml(out, title);
  out += "</h1><p class=\"sub\">Tolm Slots InterBBS league</p>";
  if (league.updated) {
    out += "<p id=\"updated\" class=\"sub\">Updated " +
           ShownStamp(*league.updated) + "</p>";
  }
  const History* history =
      league.kind == FolderKind::kCoordinator && league.history
          ? &*league.history
          : nullptr;
  AppendStandings(out, league.standings(), history);
  if (history != nullptr) AppendHistory(output, *history, league.standings());
  if (league.kind == FolderKind::kCoordinator) AppendConnected(output, league);
  // What could not be read is the sysop's to mend (TLM-SCORES --text shows
  // it), not the callers'.
  out += "</main></body></html>\n";
}

// The string is taken after WriteHtml returns, when its Output has already been destroyed.
std::string RenderHtml(const League& league) {
  std::ostringstream out;
  WriteHtml(league, out);
  return out.str();
}

}  // namespace scores
