// The league's files of any bytes, as TLM-SCORES reads them: a module
// folder's configuration, the game's TOP-IBBS.DAT, the score database,
// BBS index, status table, all-time high and node list, and the history a
// kit's co-ordinator keeps (its nights and past champions), each present or
// missing, short, long or holding anything. The input is a run of files,
// each a tag byte (which file), a 16-bit little-endian length and the
// bytes.
//
// Reading never fails but for a folder of neither kind, and changes no
// file; the next ranking is a top-ten; and each of the four forms keeps
// its promise whatever the names hold: the text has no control byte but
// LF, the bulletin none but its own colour sequences and CR LF in rows of
// at most 79 columns, the page no element but its own, and the JSON
// document is well formed.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_site.h"
#include "scores/league.h"
#include "scores/render.h"
#include "test_support/memory_files.h"

namespace {

constexpr const char* kFiles[] = {
    "TLM-IBBS.CFG", "GAME\\TOP-IBBS.DAT", "TOP-IBBS.DAT", "TLM-IBBS.DAT",
    "TLM-IBBS.IDX", "TLM-IBBS.PKS",       "TLM-IBBS.GHS", "TLM-NODE.DAT",
    "TLM-HIST.DAT", "TLM-CHMP.DAT"};

void CheckText(const std::string& text) {
  for (unsigned char c : text)
    fuzz::Expect(c >= 32 || c == '\n', "control byte in the text form");
}

void CheckBulletin(const std::string& bulletin) {
  size_t column = 0;
  for (size_t i = 0; i < bulletin.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bulletin[i]);
    if (c == 0x1b) {
      // Its own sequences only: ESC [ digits and ; then m, J or H.
      fuzz::Expect(i + 1 < bulletin.size() && bulletin[i + 1] == '[',
                   "lone ESC in the bulletin");
      size_t end = i + 2;
      while (end < bulletin.size() &&
             (std::isdigit(static_cast<unsigned char>(bulletin[end])) ||
              bulletin[end] == ';'))
        ++end;
      fuzz::Expect(end < bulletin.size() &&
                       std::string_view("mJH").find(bulletin[end]) !=
                           std::string_view::npos,
                   "foreign escape sequence in the bulletin");
      i = end;
      continue;
    }
    if (c == '\r') {
      fuzz::Expect(i + 1 < bulletin.size() && bulletin[i + 1] == '\n',
                   "CR without LF in the bulletin");
      column = 0;
      ++i;
      continue;
    }
    fuzz::Expect(c >= 32 && c != 127, "control byte in the bulletin");
    fuzz::Expect(++column <= 79, "bulletin row wider than 79 columns");
  }
}

void CheckPage(const std::string& html) {
  static const std::set<std::string> kOwnTags = {
      "!DOCTYPE", "html",  "head",  "meta", "title",    "style",
      "body",     "main",  "h1",    "h2",   "p",        "div",
      "table",    "thead", "tbody", "tr",   "th",       "td",
      "svg",      "rect",  "text",  "span", "polyline", "circle"};
  for (size_t at = html.find('<'); at != std::string::npos;
       at = html.find('<', at + 1)) {
    size_t start = at + 1;
    if (start < html.size() && html[start] == '/') ++start;
    size_t end = start;
    while (end < html.size() &&
           (std::isalnum(static_cast<unsigned char>(html[end])) ||
            html[end] == '!'))
      ++end;
    fuzz::Expect(
        kOwnTags.count(html.substr(start, end - start)) == 1,
        "element the page does not make: " + html.substr(at, end - at));
  }
}

// A JSON value from `at`; false when the document is not well formed.
bool JsonValue(std::string_view json, size_t& at, int depth) {
  auto skip = [&] {
    while (at < json.size() && (json[at] == ' ' || json[at] == '\n')) ++at;
  };
  skip();
  if (at >= json.size() || depth > 8) return false;
  const char c = json[at];
  if (c == '"') {
    for (++at; at < json.size(); ++at) {
      const unsigned char d = static_cast<unsigned char>(json[at]);
      if (d < 32) return false;
      if (d == '\\') {
        if (++at >= json.size() ||
            std::string_view("\"\\/bfnrtu").find(json[at]) ==
                std::string_view::npos)
          return false;
      } else if (d == '"') {
        ++at;
        return true;
      }
    }
    return false;
  }
  if (c == '{' || c == '[') {
    const char close = c == '{' ? '}' : ']';
    ++at;
    skip();
    if (at < json.size() && json[at] == close) {
      ++at;
      return true;
    }
    while (true) {
      if (c == '{') {
        skip();
        if (at >= json.size() || json[at] != '"' ||
            !JsonValue(json, at, depth + 1))
          return false;
        skip();
        if (at >= json.size() || json[at++] != ':') return false;
      }
      if (!JsonValue(json, at, depth + 1)) return false;
      skip();
      if (at >= json.size()) return false;
      if (json[at] == close) {
        ++at;
        return true;
      }
      if (json[at++] != ',') return false;
    }
  }
  for (std::string_view word : {"null", "true", "false"}) {
    if (json.substr(at, word.size()) == word) {
      at += word.size();
      return true;
    }
  }
  const size_t start = at;
  if (at < json.size() && json[at] == '-') ++at;
  while (at < json.size() && std::isdigit(static_cast<unsigned char>(json[at])))
    ++at;
  return at > start && std::isdigit(static_cast<unsigned char>(json[at - 1]));
}

void CheckJson(const std::string& json) {
  size_t at = 0;
  fuzz::Expect(
      JsonValue(json, at, 0) && at + 1 == json.size() && json[at] == '\n',
      "JSON document not well formed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = fuzz::Input(data, size);
  platform::Seam seam;
  test_support::MemoryFiles files(seam);
  files.AddDirectory("GAME");
  for (size_t at = 0; at + 3 <= input.size();) {
    const size_t tag = static_cast<unsigned char>(input[at]) %
                       (sizeof(kFiles) / sizeof(kFiles[0]));
    const size_t length = static_cast<unsigned char>(input[at + 1]) |
                          static_cast<unsigned char>(input[at + 2]) << 8;
    at += 3;
    files.Put(kFiles[tag], input.substr(at, length));
    at += std::min(length, input.size() - at);
  }
  std::map<std::string, std::string> before;
  for (const auto& [key, bytes] : files.all()) before[key] = *bytes;

  scores::League league;
  try {
    league = scores::ReadLeague(files);
  } catch (const scores::NotALeagueFolder&) {
    fuzz::Expect(!files.Has("TLM-IBBS.CFG") && !files.Has("TOP-IBBS.DAT"),
                 "a league folder refused");
    return 0;
  }
  std::map<std::string, std::string> after;
  for (const auto& [key, bytes] : files.all()) after[key] = *bytes;
  fuzz::Expect(before == after, "reading changed the files");

  if (league.next) {
    const auto& top = league.next->top_ten;
    fuzz::Expect(top.size() <= 10, "more than ten places");
    for (size_t i = 0; i < top.size(); ++i) {
      fuzz::Expect(top[i].score > 0, "a place without a positive score");
      fuzz::Expect(i == 0 || top[i - 1].score >= top[i].score,
                   "places out of order");
    }
  }
  CheckText(scores::RenderText(league, false));
  CheckBulletin(scores::RenderAnsi(league));
  CheckPage(scores::RenderHtml(league));
  CheckJson(scores::RenderJson(league));
  return 0;
}
