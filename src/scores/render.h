#ifndef SCORES_RENDER_H_
#define SCORES_RENDER_H_

// The four forms of the standings. Every text from a file is shown as the
// glyph code page 437 gives its byte, so no name can act on a terminal, a
// bulletin reader or a browser.

#include <ostream>
#include <string>
#include <string_view>

#include "scores/league.h"

namespace scores {

// Each form is written to `out` as it is made, in pieces, so that a league
// of any size is shown in little memory; the Render* functions give the
// same text whole.

// A table for a UTF-8 terminal or a log. `emphasis` marks the title and
// headings with bold (ANSI) for a terminal; without it the text holds no
// escape sequence and no control byte but LF.
void WriteText(const League& league, bool emphasis, std::ostream& out);
std::string RenderText(const League& league, bool emphasis);

// A bulletin: code page 437 bytes with ANSI colours, CR LF line ends, at
// most 79 columns a row and 24 rows a page. Control bytes of names show
// as "?", since a bulletin reader would act on them.
void WriteAnsi(const League& league, std::ostream& out);
std::string RenderAnsi(const League& league);

// One self-contained HTML page: inline style, no script, no outside
// resource; the top-ten with an inline SVG bar chart and the all-time
// high, on the co-ordinator the BBSes that have sent scores.
void WriteHtml(const League& league, std::ostream& out);
std::string RenderHtml(const League& league);

// A JSON document for scripts; see the sysop's guide, "League standings".
void WriteJson(const League& league, std::ostream& out);
std::string RenderJson(const League& league);

// Code page 437 bytes as UTF-8 with & < > " ' as character references.
std::string HtmlText(std::string_view cp437);
// Code page 437 bytes as a quoted JSON string of UTF-8.
std::string JsonText(std::string_view cp437);

}  // namespace scores

#endif  // SCORES_RENDER_H_
