/*
 * Runs the two upgrade programs from start to end on a test platform and compares the exit code,
 * the error text and the screen, and for the configuration also the file left behind. The files
 * are filler of a chosen length, because the length is what these cases vary. Each run gets a
 * platform of its own, so no file or screen row carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cfgupg.h"
#include "core/text.h"
#include "gameupg.h"
#include "test_support/test_platform.h"

namespace {

// The screen's rows 1 to n, trimmed.
std::vector<std::string> Rows(const test_support::TestPlatform& host, int n) {
  std::vector<std::string> rows;
  for (int row = 1; row <= n; ++row)
    rows.push_back(core::TrimRight(host.Row(row)));
  return rows;
}

TEST(GameUpgradeMainTest, CompletedRun) {
  test_support::TestPlatform host;
  // At 88 bytes the global file is taken for the old layout; the failure cases below show that 92
  // bytes counts as already converted.
  host.files.Put("TOLM.GBL", std::string(88, 'g'));
  host.files.Put("TOLM.DAT", std::string(59, 'u'));
  std::ostringstream err;
  EXPECT_EQ(GameUpgradeMain(host.platform, err), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Rows(host, 7),
            (std::vector<std::string>{
                "TOLM Slots Ver 1.5.0 Upgrade Utility",
                "",
                "Upgrading Tolm Slots Global Data File to Version 1.5.0",
                "Upgrading Tolm Slots User Data File to Version 1.5.0",
                "",
                "Completed Updating TOLM Slots to ver 1.5.0",
                "",
            }));
}

// The row of the report tells how far a run got. The title and an empty row come first, then one
// row for each file begun: a failure at the global file is reported in row 4, after its own
// "Upgrading" line, and one at the user file in row 5. The length check fails before either line
// is shown, hence row 3.
TEST(GameUpgradeMainTest, FailureReports) {
  const struct {
    const char* name;
    std::string backup;  // a backup name already taken, if any
    size_t global;
    int report_row;
    std::string report;
  } rows[] = {
      {"global backup taken", "TOLMGBL.OLD", 88, 4,
       "GAMEUPG: rename TOLM.GBL to TOLMGBL.OLD failed: file exists. "
       "Nothing after this step was done."},
      {"user backup taken", "TOLMDAT.OLD", 88, 5,
       "GAMEUPG: rename TOLM.DAT to TOLMDAT.OLD failed: file exists. "
       "TOLM.GBL was converted (the old one is TOLMGBL.OLD); nothing after "
       "this step was done."},
      {"already converted", "", 92, 3,
       "GAMEUPG: check TOLM.GBL failed: it is 92 bytes long, already in the "
       "1.5.0 layout. Nothing was changed."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test_support::TestPlatform host;
    host.files.Put("TOLM.GBL", std::string(row.global, 'g'));
    host.files.Put("TOLM.DAT", std::string(59, 'u'));
    // Only the name matters, not the contents: a backup name already in use makes the rename fail.
    if (!row.backup.empty()) host.files.Put(row.backup, "earlier");
    std::ostringstream err;
    EXPECT_EQ(GameUpgradeMain(host.platform, err), 1);
    // The same report goes to two places, with a line end on the error stream and as plain text on
    // the screen.
    EXPECT_EQ(err.str(), row.report + "\n");
    // Not on a terminal, the report runs on past the screen's last column.
    EXPECT_EQ(core::TrimRight(host.Row(row.report_row) +
                              host.Row(row.report_row + 1)),
              row.report);
  }
}

TEST(ConfigUpgradeMainTest, CompletedRunInWhite) {
  test_support::TestPlatform host;
  host.files.Put("TLM-IBBS.CFG", std::string(510, ' '));
  std::ostringstream err;
  EXPECT_EQ(ConfigUpgradeMain(host.platform, err), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Rows(host, 8), (std::vector<std::string>{
                               "Upgrade Utility for Tolm Slots IBBS ver 3.0.0",
                               "",
                               "Reading in Existing IBBS Configuration",
                               "Creating New Configuration Defaults",
                               "Writing New Configuration Data",
                               "",
                               "Completed Upgrading Tolm IBBS to Ver 3.0.0",
                               "",
                           }));
  // 15 is the white that the test's name speaks of.
  EXPECT_EQ(host.console.screen().ColourAt(1, 1), 15);
  EXPECT_EQ(host.console.screen().ColourAt(1, 7), 15);
  // The new configuration replaces the old one under the same name and is six bytes longer, 516
  // instead of 510.
  EXPECT_EQ(host.files.Get("TLM-IBBS.CFG").size(), 516u);
}

TEST(ConfigUpgradeMainTest, MissingFileIsReportedAndNotCreated) {
  test_support::TestPlatform host;
  std::ostringstream err;
  EXPECT_EQ(ConfigUpgradeMain(host.platform, err), 1);
  const std::string report =
      "CFGUPG: check TLM-IBBS.CFG failed: no such file in this directory. "
      "Nothing was changed.";
  EXPECT_EQ(err.str(), report + "\n");
  // The report takes row 4, where a completed run announces the new defaults, and runs on into row
  // 5.
  EXPECT_EQ(core::TrimRight(host.Row(4) + host.Row(5)), report);
  // A program that opened the file for writing before checking for it could leave a new one
  // behind; this makes sure none appears.
  EXPECT_FALSE(host.files.Has("TLM-IBBS.CFG"));
}

}  // namespace
