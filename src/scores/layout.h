#ifndef SCORES_LAYOUT_H_
#define SCORES_LAYOUT_H_

// The standings as lines of a fixed-width screen, in code page 437: the
// shape that the terminal table (--text) and the bulletin (--ansi) share.
// Texts from the files stand in the lines as their bytes; each renderer
// decides how a byte is shown.

#include <functional>
#include <string>

#include "scores/league.h"

namespace scores {

enum class LineStyle {
  kTitle,    // the first line
  kHeading,  // a section's heading
  kColumns,  // a table's column names
  kRow,      // a table row
  kText,     // a sentence (all-time high, notes, "no scores yet")
  kBlank,
};

struct Line {
  LineStyle style = LineStyle::kBlank;
  std::string text;  // code page 437 bytes, no line end
};

enum class Width {
  kTerminal,  // everything the folder holds, columns as wide as the fields
  kBulletin,  // for callers: the standings and the BBSes that sent scores,
              // in 79 columns and without the sysop's words
};

// "up 2", "down 1", "new" or "-".
std::string MoveText(const Move& move);

// The lines one by one, each handed to `emit` as it is made.
void Layout(const League& league, Width width,
            const std::function<void(const Line&)>& emit);

}  // namespace scores

#endif  // SCORES_LAYOUT_H_
