/*
 * Checks the list both as text and as it lands on the screen. ConnectedGameLine is tested directly
 * for its columns; the other tests put a table in the test platform's files, type the keys in
 * advance and read rows and colours back after ShowConnectedGames. The last two tests feed control
 * bytes through the same path, first to the screen's cells and then to the bytes a real terminal
 * display writes.
 */
#include "setup/connected_games.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/failure.h"
#include "core/text.h"
#include "platform/terminal_display.h"
#include "test_support/test_platform.h"

namespace setup {
namespace {

const char kHeading[] =
    "NodeID    BBS Name                   Door Ver Ibbs Ver  Last Date    Last "
    "Time";

// Fills each field to its stored width, so the record looks as if read from a table. The versions
// and the time are fixed, which lets tests tell records apart by Node ID and name.
exchange::StatusRecord Status(const std::string& node_id,
                              const std::string& name) {
  exchange::StatusRecord status;
  status.node_id = core::Fixed(node_id, 6);
  status.bbs_name = core::Fixed(name, 35);
  status.door_version = {1, 5, 0};
  status.ibbs_version = {3, 0, 0};
  status.last_date = "06-14-1997";
  status.last_time = "23:05:09";
  status.filler = "   ";
  return status;
}

class ConnectedGamesTest : public ::testing::Test {
 protected:
  // Record n gets Node ID 100000 + n, six digits wide, so a row's first six characters tell which
  // record it shows.
  void PutTable(int records) {
    std::string bytes;
    for (int n = 1; n <= records; ++n) {
      bytes += Status(std::to_string(100000 + n), "BBS " + std::to_string(n))
                   .ToBytes();
    }
    host.files.Put("TLM-IBBS.PKS", bytes);
  }
  // Shows the list on the keys; true when it went back to the menu.
  bool Show(const std::string& keys) {
    // The keys must be typed before the call, since the list reads them while it runs. When they
    // run out at a prompt, InputEnded ends the call and the screen stays as it was at that prompt.
    host.keys.Type(keys);
    try {
      ShowConnectedGames(run);
      return true;
    } catch (const platform::InputEnded&) {
      return false;
    }
  }
  std::string Text(int row) { return core::TrimRight(host.Row(row)); }

  test_support::TestPlatform host;
  core::Run run{host.platform};
};

TEST(ConnectedGameLineTest, FieldsStandInTheirColumns) {
  const std::string line = ConnectedGameLine(
      Status("821151", "The Thirty-Five Character BBS Name!"));
  EXPECT_EQ(
      line,
      "821151  The Thirty-Five Character BBS 1.5.0    3.0.0    06-14-1997   "
      "23:05:09 ");
  exchange::StatusRecord odd = Status("-47133", "X");
  odd.door_version = {-1234, 32767, 7};
  // The version text is longer than its 8 columns, so the third number and part of the second are
  // lost. The ninth character is the blank of column 47, which keeps the two versions apart.
  EXPECT_EQ(ConnectedGameLine(odd).substr(38, 9), "-1234.32 ");
}

TEST_F(ConnectedGamesTest, NoTableSaysSoAndLeavesAnEmptyOne) {
  ASSERT_TRUE(Show(" "));
  EXPECT_EQ(Text(1), "");
  EXPECT_EQ(Text(2), " No Game Status Packets Received");
  // ColourAt takes the column first, then the row. Column 1 holds the message's leading blank, so
  // column 2 is its first letter.
  EXPECT_EQ(host.console.screen().ColourAt(2, 2), 15);
  EXPECT_EQ(Text(4), "Press Any Key to Continue");
  EXPECT_TRUE(host.files.Has("TLM-IBBS.PKS"));
  EXPECT_EQ(host.files.Get("TLM-IBBS.PKS"), "");
}

TEST_F(ConnectedGamesTest, PartialRecordShowsOnlyTheHeading) {
  host.files.Put("TLM-IBBS.PKS", std::string(73, 'x'));
  ASSERT_TRUE(Show(" "));
  EXPECT_EQ(host.Row(1).substr(0, 78), kHeading);
  EXPECT_EQ(host.console.screen().ColourAt(1, 1), 15);
  EXPECT_EQ(Text(2), "");
  EXPECT_EQ(Text(3), "Press Any Key to Continue");
}

TEST_F(ConnectedGamesTest, TwentyLinesThenMore) {
  PutTable(20);
  // With no keys the list stops at the first pause, which leaves the full page to be examined: the
  // heading on row 1 and records on rows 2 to 21.
  EXPECT_FALSE(Show(""));
  EXPECT_EQ(Text(2),
            core::TrimRight(ConnectedGameLine(Status("100001", "BBS 1"))));
  EXPECT_EQ(host.console.screen().ColourAt(1, 2), 10);
  EXPECT_EQ(Text(21).substr(0, 6), "100020");
  EXPECT_EQ(Text(22), "More Y/n");
  EXPECT_EQ(host.console.screen().ColourAt(1, 22), 15);

  // Other keys wait on; Y brings a heading with no lines under it.
  ASSERT_TRUE(Show("xY "));
  EXPECT_EQ(host.Row(1).substr(0, 78), kHeading);
  EXPECT_EQ(Text(2), "");
  EXPECT_EQ(Text(3), "Press Any Key to Continue");
  // All three keys are used: x is ignored, Y goes on and the blank answers the closing prompt.
  EXPECT_EQ(host.keys.left(), 0u);
}

TEST_F(ConnectedGamesTest, NextPageOnEnterAndStopOnN) {
  PutTable(21);
  ASSERT_TRUE(Show("\r "));
  EXPECT_EQ(Text(2).substr(0, 6), "100021");
  EXPECT_EQ(Text(4), "Press Any Key to Continue");

  // One key is enough here, because N skips the closing prompt. The pause text is therefore still
  // on row 22.
  ASSERT_TRUE(Show("n"));
  EXPECT_EQ(Text(22), "More Y/n");
  EXPECT_EQ(host.keys.left(), 0u);
}

// A record whose text fields hold escape sequences, line ends, a backspace and a bell, which would
// clear the screen or move the cursor if they were obeyed.
exchange::StatusRecord Hostile() {
  exchange::StatusRecord hostile;
  hostile.node_id = std::string(6, '\x1b');
  hostile.bbs_name = "\x1b[2J\x1b[1;1H\r\n\b\x07" + std::string(24, '\x1b');
  hostile.last_date = std::string(10, '\x1b');
  // The literal is split because a hex escape takes in every hex digit after it: written in one
  // piece, the c would become part of the number.
  hostile.last_time =
      "\x1b"
      "c\r\n\r\n\r\n";
  hostile.filler = "   ";
  return hostile;
}

TEST_F(ConnectedGamesTest, ControlBytesFromAnotherBbsStayCellsOnTheirRow) {
  const exchange::StatusRecord hostile = Hostile();
  host.files.Put("TLM-IBBS.PKS", hostile.ToBytes());
  ASSERT_TRUE(Show(" "));
  EXPECT_EQ(host.Row(1).substr(0, 78), kHeading);
  EXPECT_EQ(host.Row(2).substr(0, 78), ConnectedGameLine(hostile));
  EXPECT_EQ(host.Row(2).substr(0, 6), std::string(6, '\x1b'));
  EXPECT_EQ(Text(3), "");
  EXPECT_EQ(Text(4), "Press Any Key to Continue");
  // The line feeds in the name and time would have pushed the prompt further down had they acted
  // as such.
  EXPECT_EQ(host.console.screen().LastUsedRow(), 4);
}

TEST_F(ConnectedGamesTest, TerminalGetsGlyphsNotControls) {
  host.files.Put("TLM-IBBS.PKS", Hostile().ToBytes());
  std::ostringstream terminal;
  platform::AnsiDisplay display(terminal);
  platform::Console console(&display);
  // Shares the host's files and keys but puts in a console that draws on the string stream, so the
  // table and the typed key reach the list as before.
  platform::Platform shown{host.seam, host.files,  console,
                           host.keys, host.runner, host.clock};
  core::Run shown_run(shown);
  host.keys.Type(" ");
  ShowConnectedGames(shown_run);
  const std::string out = terminal.str();
  EXPECT_NE(out.find("\xE2\x86\x90\xE2\x86\x90\xE2\x86\x90"),
            std::string::npos);  // ESC as arrows
  // Every ESC that reaches the terminal starts one of the display's own
  // sequences; no line feed, backspace or bell gets through.
  for (size_t at = out.find('\x1b'); at != std::string::npos;
       at = out.find('\x1b', at + 1)) {
    // If an ESC were the last byte, the index would equal the string's size, where std::string
    // gives a null character, and the check would fail as it should.
    ASSERT_EQ(out[at + 1], '[') << "at " << at;
  }
  for (char control : {'\r', '\n', '\b', '\x07'}) {
    EXPECT_EQ(out.find(control), std::string::npos) << int(control);
  }
}

}  // namespace
}  // namespace setup
