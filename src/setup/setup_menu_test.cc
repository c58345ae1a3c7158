#include "setup/setup_menu.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/failure.h"
#include "core/text.h"
#include "ibbs.h"
#include "test_support/test_platform.h"

namespace setup {
namespace {

class SetupMenuTest : public ::testing::Test {
 protected:
  // The whole program with -SETUP on the keys: its exit code.
  int RunSetup(const std::string& keys) {
    host.keys.Type(keys);
    std::ostringstream diagnostics;
    return IbbsMain(host.platform, {"-SETUP"}, diagnostics);
  }
  std::string Text(int row) { return core::TrimRight(host.Row(row)); }
  int Colour(int row, int column) {
    return host.console.screen().ColourAt(column, row);
  }

  test_support::TestPlatform host;
  core::Run run{host.platform};
};

TEST_F(SetupMenuTest, MenuIgnoresExtendedAndUnknownKeys) {
  // Scan code 81 (page down) is "Q" as a byte and must not quit.
  host.keys.Extended(81).Extended(46).Type("z7\r");
  EXPECT_THROW(SetupMenu(run), platform::InputEnded);
  EXPECT_EQ(Text(1).substr(0, 21), "TLM-IBBS v3.0.0 Setup");
  EXPECT_EQ(Colour(1, 1), 7);
  EXPECT_EQ(Text(2), "");
  struct Row {
    int row;
    std::string text;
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

}  // namespace
}  // namespace setup
