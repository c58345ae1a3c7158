/*
 * Draws on the test host's console and checks the resulting cells and colours. Rows count from 1,
 * but RowText gives a string indexed from 0, so column 79 is index 78. ColourAt takes the column
 * first, then the row.
 */
#include "core/run_screens.h"

#include <gtest/gtest.h>

#include "core/run.h"
#include "test_support/test_platform.h"

namespace core {
namespace {

TEST(RunScreensTest, BannerFrameAndStatusBox) {
  test_support::TestPlatform host;
  DrawBanner(host.console);
  const platform::Screen& s = host.console.screen();
  for (int row = 2; row <= 5; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(s.RowText(row).substr(0, 6), "      ");
    // Only row 2 has a block in column 7; on the other logo rows this checks the colour of a
    // blank.
    EXPECT_EQ(s.ColourAt(7, row), 5);
  }
  EXPECT_EQ(s.RowText(2)[6], '\xDB');
  EXPECT_EQ(s.RowText(8).substr(0, 3), " \xDA\xC4");
  EXPECT_EQ(s.RowText(8)[78], '\xBF');
  EXPECT_EQ(s.RowText(14).substr(0, 2), " \xB3");
  EXPECT_EQ(s.RowText(14)[78], '\xB3');
  EXPECT_EQ(s.RowText(21)[1], '\xC0');
  EXPECT_EQ(s.RowText(21)[78], '\xD9');
  EXPECT_EQ(s.ColourAt(2, 8), 2);
  EXPECT_EQ(s.RowText(11).substr(7, 11), "IBBS Status");
  EXPECT_EQ(s.ColourAt(8, 11), 10);
  EXPECT_EQ(s.RowText(13).substr(5, 8), "Local : ");
  EXPECT_EQ(s.RowText(15).substr(5, 8), "Global: ");
  EXPECT_EQ(s.RowText(17).substr(5, 8), "D-base: ");
  EXPECT_EQ(s.RowText(15).substr(49, 9), "Packets: ");
  EXPECT_EQ(s.RowText(13).substr(49, 9), "To Node: ");
  EXPECT_EQ(s.ColourAt(50, 13), 11);
  EXPECT_EQ(s.foreground(), 7);
}

TEST(RunScreensTest, ProgressMarkWipesTheEarlierWord) {
  test_support::TestPlatform host;
  DrawBanner(host.console);
  PaintProgressMark(host.console, kLocalRow, 10, "Processing");
  PaintProgressMark(host.console, kLocalRow, 14, "Complete");
  // The seven blanks after the 8-letter word show that the whole 15-cell field was wiped.
  EXPECT_EQ(host.Row(13).substr(13, 15), "Complete       ");
  EXPECT_EQ(host.console.screen().ColourAt(14, 13), 14);
  PaintModeCaption(host.console, " OUTBOUND ", 34);
  EXPECT_EQ(host.Row(9).substr(33, 10), " OUTBOUND ");
  // Column 35 holds the O, as the caption starts with a blank in column 34.
  EXPECT_EQ(host.console.screen().ColourAt(35, 9), 15);
}

TEST(RunScreensTest, ErrorExitShowsStageMarkerOnClearedScreen) {
  test_support::TestPlatform host;
  core::Run run(host.platform);
  DrawBanner(host.console);
  run.SetStage(Stage::kWriteMessageBody);
  EXPECT_EQ(ErrorExit(run), 1);
  // The banner reached down to row 21, so a last used row of 1 proves the clear.
  EXPECT_EQ(host.console.screen().LastUsedRow(), 1);
  // The message is 59 characters long; the 60th, a blank, shows that nothing follows it.
  EXPECT_EQ(host.Row(1).substr(0, 60),
            "ERROR:030 - Invalid Configuration Data, Run TLM-IBBS -SETUP ");
}

}  // namespace
}  // namespace core
