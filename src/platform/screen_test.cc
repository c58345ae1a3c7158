/*
 * Checks the cursor, wrapping, scrolling and colours of Screen by reading its cells back, and the
 * word wrapping of WrapAtWords. No display is needed, as the screen is a plain model in memory.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"

namespace platform {
namespace {

// For a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is empty.
std::string Trimmed(const Screen& screen, int row) {
  std::string text = screen.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(ScreenTest, PrintWrapsAtTheEndOfARow) {
  Screen screen;
  // Columns 78 to 80 take "abc"; "de" goes to row 4 and leaves the cursor at column 3.
  screen.Locate(3, 78);
  screen.Print("abcde");
  EXPECT_EQ(screen.RowText(3).substr(77), "abc");
  EXPECT_EQ(Trimmed(screen, 4), "de");
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 3);
}

TEST(ScreenTest, TheLastCellIsWrittenWithoutScrolling) {
  // A status line on row 25 may fill all 80 columns; only the next byte
  // scrolls.
  Screen screen;
  screen.Locate(1, 1);
  screen.Print("top");
  screen.Locate(25, 1);
  screen.Print(std::string(80, '='));
  EXPECT_EQ(screen.scrolls(), 0);
  EXPECT_EQ(Trimmed(screen, 1), "top");
  // The cursor was waiting at column 81, so this byte scrolls first and then lands in column 1.
  screen.Print("x");
  EXPECT_EQ(screen.scrolls(), 1);
  EXPECT_EQ(screen.RowText(24), std::string(80, '='));
  EXPECT_EQ(Trimmed(screen, 25), "x");
}

TEST(ScreenTest, NewLineOnTheLastRowScrollsEverythingUp) {
  Screen screen;
  screen.Print("first");
  screen.Locate(25, 1);
  screen.Print("last");
  screen.NewLine();
  EXPECT_EQ(screen.scrolls(), 1);
  EXPECT_EQ(Trimmed(screen, 24), "last");
  EXPECT_EQ(Trimmed(screen, 25), "");
  EXPECT_EQ(Trimmed(screen, 1), "");  // "first" scrolled away
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 1);
}

TEST(ScreenTest, LastUsedRow) {
  Screen screen;
  EXPECT_EQ(screen.LastUsedRow(), 0);
  // Uses the last column, so a search that stopped short of it would miss the byte.
  screen.Locate(7, 80);
  screen.Print("x");
  screen.Locate(9, 1);
  screen.Print("   ");  // blanks do not count
  EXPECT_EQ(screen.LastUsedRow(), 7);
  screen.Clear();
  EXPECT_EQ(screen.LastUsedRow(), 0);
}

TEST(ScreenTest, ColoursGoWithTheCellsWritten) {
  Screen screen;
  screen.SetColour(14, 1);
  screen.Print("A");
  // 31 & 15 is 15, and 9 & 7 is 1.
  screen.SetColour(31, 9);  // out of range: masked to 15 on 1
  screen.Print("B");
  EXPECT_EQ(screen.ColourAt(1, 1), 14);
  EXPECT_EQ(screen.At(1, 1).colour >> 4, 1);
  // ColourAt takes the column first and At the row first, so this and the next check read the same
  // cell.
  EXPECT_EQ(screen.ColourAt(2, 1), 15);
  EXPECT_EQ(screen.At(1, 2).colour >> 4, 1);
  EXPECT_EQ(screen.ColourAt(3, 1), 7);  // untouched cell keeps the default

  // Clearing blanks in the current background, as DOS CLS does.
  screen.SetColour(2, 4);
  screen.Clear();
  // The farthest cell shows that the whole screen was filled, with 4 * 16 + 2 = 66.
  EXPECT_EQ(screen.At(25, 80).colour, (4 << 4) | 2);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST(ScreenTest, LocateClampsToTheScreen) {
  Screen screen;
  // Each coordinate is clamped on its own: row 0 becomes 1 and column 200 becomes 80.
  screen.Locate(0, 200);
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 80);
  screen.Locate(99, -3);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_EQ(screen.column(), 1);
}

TEST(WrapAtWordsTest, CutsAtBlanksWithinTheWidth) {
  using Lines = std::vector<std::string>;
  // Empty text gives one empty line, not an empty list.
  EXPECT_EQ(WrapAtWords("", 10), Lines{""});
  EXPECT_EQ(WrapAtWords("one two three", 10), (Lines{"one two", "three"}));
  // A word of exactly the width fits, and the blank after it is dropped.
  EXPECT_EQ(WrapAtWords("1234567890 x", 10), (Lines{"1234567890", "x"}));
  // A word longer than the width is cut at 10 letters, and its rest shares a line with the next
  // word.
  EXPECT_EQ(WrapAtWords("abcdefghijklm no", 10),
            (Lines{"abcdefghij", "klm no"}));
}

}  // namespace
}  // namespace platform
