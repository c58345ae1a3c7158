#ifndef CORE_RUN_SCREENS_H_
#define CORE_RUN_SCREENS_H_

#include <span>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace core {

struct Run;

inline constexpr char kErrorText[] =
    " - Invalid Configuration Data, Run TLM-IBBS -SETUP";

// "TLM-IBBS v3.0.0": the program and its version, as its screens head them.
std::string VersionTitle();

// Rows of the status box that progress marks paint, and their column.
inline constexpr int kLocalRow = 13;
inline constexpr int kGlobalRow = 15;
inline constexpr int kDatabaseRow = 17;
inline constexpr int kMarkColumn = 14;

// The run screen: block-letter logo, green frame and the status box labels.
void DrawBanner(platform::Console& console);
// Wipes 15 cells at (row, 14) and paints the word there in the colour.
void PaintProgressMark(platform::Console& console, int row, int colour,
                       std::string_view word);
// The flow's caption on row 9 at the column, in white.
void PaintModeCaption(platform::Console& console, std::string_view caption,
                      int column);
// One command's line of the usage screen: the word, its description.
struct UsageLine {
  std::string_view word;
  std::string_view text;
};
// The usage screen, from row 1 of a cleared screen, with one line per
// command (descriptions from column 16).
void ShowUsage(platform::Console& console, std::span<const UsageLine> lines);

// The four ways a run ends; each gives the exit code.
// Normal end: a 1-second pause that a key ends, clear, close the log. Every
// packet flow ends so.
int NormalEnd(Run& run);
// Quit end: clear, close the log, normal colours; the end of the setup
// utility and of the reset.
int QuitEnd(Run& run);
// Plain end: close the log, normal colours; the screen stays.
int PlainEnd(Run& run);
// Error exit: the stage marker and the error text on a cleared screen, then
// the plain end. Exit code 1, so a batch file can tell a failed run.
int ErrorExit(Run& run);

}  // namespace core

#endif  // CORE_RUN_SCREENS_H_
