/*
 * Paints the screens of a run and carries out the ways a run ends. DrawBanner lays down the logo,
 * frame and labels first; progress marks and captions are then written over the inside of that
 * frame. Positions are given as row, then column, both from 1. The end functions close the log,
 * set colour 7 and return the exit code, and ErrorExit also shows the stage marker last set in the
 * run.
 */
#include "core/run_screens.h"

#include "core/keyboard.h"
#include "core/run.h"
#include "core/text.h"
#include "core/version.h"

namespace core {

namespace {

// The logo's block letters, in code page 437: full block 219, lower half
// 220 and upper half 223. Each letter is 7 cells wide (the I 4), with a
// blank between letters and a half-block dash between the two words; the
// rows are padded to 72 cells.
constexpr const char* kLogo[4] = {
    "      \xDB\xDB\xDB\xDB\xDB\xDB\xDB \xDC\xDB\xDB\xDB\xDB\xDB\xDC \xDB\xDB  "
    "    \xDB\xDB\xDC \xDC\xDB\xDB       \xDB\xDB\xDB\xDB "
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDC \xDC\xDB\xDB\xDB\xDB\xDB\xDB        ",
    "        \xDB\xDB\xDB   \xDB\xDB   \xDB\xDB \xDB\xDB      "
    "\xDB\xDB\xDF\xDB\xDF\xDB\xDB \xDC\xDC\xDC\xDC\xDC  \xDB\xDB  "
    "\xDB\xDB\xDC\xDC\xDC\xDB\xDF \xDF\xDB\xDC\xDC\xDC\xDC         ",
    "        \xDB\xDB\xDB   \xDB\xDB   \xDB\xDB \xDB\xDB      \xDB\xDB   "
    "\xDB\xDB \xDF\xDF\xDF\xDF\xDF  \xDB\xDB  \xDB\xDB\xDF\xDF\xDF\xDB\xDC  "
    "\xDF\xDF\xDF\xDF\xDB\xDC        ",
    "        \xDB\xDB\xDB   \xDF\xDB\xDB\xDB\xDB\xDB\xDF "
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDB \xDB\xDB   \xDB\xDB       \xDB\xDB\xDB\xDB "
    "\xDB\xDB\xDB\xDB\xDB\xDB\xDF \xDB\xDB\xDB\xDB\xDB\xDB\xDF        ",
};

struct Label {
  int row;
  int column;
  int colour;
  const char* text;
};

// The left-hand labels are 8 cells wide from column 6, so they end at column 13, just before
// kMarkColumn. Their rows must agree with kLocalRow, kGlobalRow and kDatabaseRow.
constexpr Label kStatusLabels[] = {
    {11, 8, 10, "IBBS Status"}, {13, 6, 11, "Local : "},
    {15, 6, 11, "Global: "},    {17, 6, 11, "D-base: "},
    {15, 50, 11, "Packets: "},  {13, 50, 11, "To Node: "},
};

}  // namespace

std::string VersionTitle() { return std::string("TLM-IBBS v") + kVersion; }

void DrawBanner(platform::Console& console) {
  console.Locate(2, 1);
  console.SetColour(5);
  for (const char* row : kLogo) console.PrintLine(row);
  console.Locate(7, 7);
  console.SetColour(7);
  console.PrintLine(VersionTitle() + "  InterBBS league module for Tolm Slots");
  console.Locate(8, 1);
  console.SetColour(2);
  const std::string line(76, '\xC4');
  console.PrintLine(" \xDA" + line + "\xBF");
  const std::string side = " \xB3" + std::string(76, ' ') + "\xB3";
  // Twelve side rows below the top edge on row 8 put the bottom edge on row 21. Each frame row has
  // its edges in columns 2 and 79.
  for (int row = 9; row <= 20; ++row) console.PrintLine(side);
  console.PrintLine(" \xC0" + line + "\xD9");
  // The labels come after the frame, whose blank-filled side rows would wipe them.
  for (const Label& label : kStatusLabels) {
    console.Locate(label.row, label.column);
    console.SetColour(label.colour);
    console.PrintLine(label.text);
  }
  console.SetColour(7);
}

void PaintProgressMark(platform::Console& console, int row, int colour,
                       std::string_view word) {
  // Without the wipe, "Complete" painted over "Processing" would leave "ng" behind. Printing moves
  // the cursor, so it is placed a second time for the word.
  console.Locate(row, kMarkColumn);
  console.PrintLine(std::string(15, ' '));
  console.Locate(row, kMarkColumn);
  console.SetColour(colour);
  console.PrintLine(word);
}

void PaintModeCaption(platform::Console& console, std::string_view caption,
                      int column) {
  // Row 9 is the first row inside the frame. Nothing is wiped here, so a shorter caption would
  // leave the end of a longer one standing.
  console.Locate(9, column);
  console.SetColour(15);
  console.PrintLine(caption);
}

void ShowUsage(platform::Console& console, std::span<const UsageLine> lines) {
  static constexpr const char* kHead[] = {
      "", "", "<Usage>", "", "TLM-IBBS [command]", "", "[command]", "",
  };
  // The word and blanks fill columns 1 to 15.
  constexpr size_t kWordColumns = 15;
  console.SetColour(7);
  console.Locate(1, 1);
  console.PrintLine(VersionTitle() + "  InterBBS league module for Tolm Slots");
  // The title takes row 1 and these eight lines rows 2 to 9, so the first command appears on row
  // 10.
  for (const char* row : kHead) console.PrintLine(row);
  for (const UsageLine& line : lines)
    console.PrintLine(Fixed(line.word, kWordColumns) + std::string(line.text));
  console.PrintLine("");
  console.PrintLine("");
}

int NormalEnd(Run& run) {
  // The pause comes before the clear so that the final progress marks can still be read.
  Pause(run.platform, 1);
  run.console().Clear();
  run.log.Close();
  run.console().SetColour(7);
  return 0;
}

int QuitEnd(Run& run) {
  run.console().Clear();
  run.log.Close();
  run.console().SetColour(7);
  return 0;
}

int PlainEnd(Run& run) {
  run.log.Close();
  run.console().SetColour(7);
  return 0;
}

int ErrorExit(Run& run) {
  run.console().Clear();
  run.console().PrintLine(run.stage() + kErrorText);
  // The 0 that PlainEnd returns is dropped, as a failed run must give 1. PlainEnd does not clear,
  // so the message stays on the screen.
  PlainEnd(run);
  return 1;
}

}  // namespace core
