// TLM-IBBS -SETUP and -RESET run whole through the program's entry on the
// fakes: the menu, the nodelist compiler's error exit, the reset's end.

#include <gtest/gtest.h>

#include <sstream>

#include "core/failure.h"
#include "core/text.h"
#include "ibbs.h"
#include "setup/config_editor.h"
#include "setup/setup_menu.h"
#include "test_support/test_platform.h"

namespace setup {
namespace {

// Tests either call SetupMenu directly on `run`, where running out of keys escapes as InputEnded,
// or go through RunSetup, where the program's entry turns the same event into exit code 1.
class SetupMenuTest : public ::testing::Test {
 protected:
  // The whole program with -SETUP on the keys: its exit code.
  int RunSetup(const std::string& keys) {
    host.keys.Type(keys);
    std::ostringstream diagnostics;
    return IbbsMain(host.platform, {"-SETUP"}, diagnostics);
  }
  std::string Text(int row) { return core::TrimRight(host.Row(row)); }
  // Takes row before column, like Text; the screen's own ColourAt takes them the other way round.
  int Colour(int row, int column) {
    return host.console.screen().ColourAt(column, row);
  }

  // Must stay declared before `run`, which is constructed from its platform.
  test_support::TestPlatform host;
  core::Run run{host.platform};
};

TEST_F(SetupMenuTest, MenuIgnoresExtendedAndUnknownKeys) {
  // Scan code 81 (page down) is "Q" as a byte and must not quit.
  host.keys.Extended(81).Extended(46).Type("z7\r");
  // None of the keys quits, so the menu reads on until the script is empty; the throw leaves the
  // drawn menu on the screen for the checks below.
  EXPECT_THROW(SetupMenu(run), platform::InputEnded);
  EXPECT_EQ(Text(1).substr(0, 21), "TLM-IBBS v3.0.0 Setup");
  EXPECT_EQ(Colour(1, 1), 7);
  EXPECT_EQ(Text(2), "");
  struct Row {
    int row;
    std::string text;
    // Expected colours of the opening bracket in column 1 and the letter in column 2; the closing
    // bracket and the blank after it are the same on each row.
    int open, key;
  } rows[] = {
      {3, "(C) Configure TLM-IBBS", 7, 11},
      {4, "(N) Nodelist Compiler", 2, 11},
      {5, "(I) Connected Games Info", 2, 11},
      {6, "(Q) Quit Setup", 2, 15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    EXPECT_EQ(Text(row.row), row.text);
    EXPECT_EQ(Colour(row.row, 1), row.open);
    EXPECT_EQ(Colour(row.row, 2), row.key);
    EXPECT_EQ(Colour(row.row, 3), 2);
    EXPECT_EQ(Colour(row.row, 4), 10);
  }
  EXPECT_EQ(Text(7), "");
  EXPECT_EQ(Text(8), "Option:");
  EXPECT_EQ(Colour(8, 1), 14);
  EXPECT_EQ(host.console.screen().row(), 8);
  EXPECT_EQ(host.console.screen().column(), 8);
  EXPECT_EQ(host.console.screen().foreground(), 15);
}

TEST_F(SetupMenuTest, EachEntryReturnsToTheMenuUntilQuit) {
  // Each pair is an entry's letter and the one key that brings the menu back. Leaving the editor
  // with x saves nothing, hence the empty configuration below.
  EXPECT_EQ(RunSetup("cx"
                     "i "
                     "n "
                     "Q"),
            0);
  EXPECT_EQ(host.keys.left(), 0u);
  EXPECT_FALSE(host.keys.exhausted());
  // The quit leaves a cleared screen in the normal colours.
  EXPECT_EQ(host.console.screen().LastUsedRow(), 0);
  EXPECT_EQ(host.console.screen().foreground(), 7);
  // The editor and the list each left their empty file behind.
  EXPECT_EQ(host.files.Get("TLM-IBBS.CFG"), "");
  EXPECT_EQ(host.files.Get("TLM-IBBS.PKS"), "");
  EXPECT_FALSE(host.files.Has("LOGS\\TLM-IBBS.LOG"));
}

TEST_F(SetupMenuTest, MenuIsDrawnAgainAfterTheEditor) {
  host.keys.Type("cq");
  EXPECT_THROW(SetupMenu(run), platform::InputEnded);
  EXPECT_EQ(Text(3), "(C) Configure TLM-IBBS");
  EXPECT_EQ(Text(8), "Option:");
  // No configuration existed beforehand, so these 516 bytes were written by leaving the editor
  // with q.
  EXPECT_EQ(host.files.Get("TLM-IBBS.CFG").size(), 516u);
}

TEST_F(SetupMenuTest, MalformedAddressKeepsTheRunInTheEditor) {
  // Refused as typed: the save that follows keeps the old address.
  EXPECT_EQ(RunSetup("ca1:234\rqq"), 0);
  EXPECT_EQ(host.files.Get("TLM-IBBS.CFG").substr(0, 5), "0:0/0");
}

TEST_F(SetupMenuTest, EndOfInputEndsTheProgram) {
  EXPECT_EQ(RunSetup("c"), 1);
  EXPECT_TRUE(host.keys.exhausted());
}

const char kList[] = "C:\\TOLM\\IBBS\\TLM-NODE.LST";
const char kNodes[] = "C:\\TOLM\\IBBS\\TLM-NODE.DAT";
const char kErrorLine[] =
    "ERROR:037 - Invalid Configuration Data, Run TLM-IBBS -SETUP";

// The list holds two lines per node, address then name, and each pair becomes a 47-byte record.
// Five lines give two whole pairs before the lone address fails, so 2 * 47 = 94 bytes remain.
// 32768 is one past the signed 16-bit maximum.
TEST(NodelistCompilerRunTest, BadListEndsWithStage37KeepingEarlierRecords) {
  struct Case {
    const char* what;
    std::string list;
    size_t kept;
  } cases[] = {
      {"odd line count", "1:1/1\r\nOne\r\n1:1/2\r\nTwo\r\n1:1/3\r\n", 2},
      {"no colon before slash", "1:1/1\r\nOne\r\n1/1\r\nTwo\r\n", 1},
      {"no slash", "1:1\r\nOne\r\n", 0},
      {"node beyond 16 bits", "1:1/1\r\nOne\r\n1:1/32768\r\nTwo\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TestPlatform fresh;
    fresh.files.Put("TLM-IBBS.CFG", DefaultConfiguration().ToBytes());
    // Ten old records, more than any case keeps, so the size check also shows that the old file
    // was replaced and not appended to.
    fresh.files.Put(kNodes, std::string(470, 'o'));
    fresh.files.Put(kList, c.list);
    // The blank and q would carry a successful compile to exit code 0, so a 1 cannot come from the
    // keys running out.
    fresh.keys.Type("n q");
    std::ostringstream diagnostics;
    EXPECT_EQ(IbbsMain(fresh.platform, {"-SETUP"}, diagnostics), 1);
    EXPECT_EQ(core::TrimRight(fresh.Row(1)), kErrorLine);
    EXPECT_EQ(fresh.files.Get(kNodes).size(), c.kept * 47);
  }
}

TEST(ResetCommandTest, EndsOnAClearedScreen) {
  test_support::TestPlatform host;
  core::Configuration config = DefaultConfiguration();
  config.coordinator_flag = 5;
  config.logs_path = "LOGS";
  host.files.Put("TLM-IBBS.CFG", config.ToBytes());
  host.files.AddDirectory("LOGS");
  host.keys.Type(" ");
  std::ostringstream diagnostics;
  EXPECT_EQ(IbbsMain(host.platform, {"-reset"}, diagnostics), 0);
  EXPECT_EQ(host.console.screen().LastUsedRow(), 0);
  EXPECT_EQ(host.console.screen().foreground(), 7);
  // Built by count, because a literal of NUL characters would convert to an empty string.
  EXPECT_EQ(host.files.Get("PACKET.CTL"), std::string(2, '\0'));
  EXPECT_TRUE(host.files.Has("LOGS\\TLM-IBBS.LOG"));
}

}  // namespace
}  // namespace setup
