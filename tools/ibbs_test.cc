/*
 * Runs IbbsMain, without the run lock around it, on a test platform whose screen, files and keys
 * can be read back. A test stores a TLM-IBBS.CFG or leaves it out, runs a command word and checks
 * the exit code, the screen rows and the files left behind.
 */
#include "ibbs.h"

#include <gtest/gtest.h>

#include <sstream>

#include "core/configuration.h"
#include "test_support/test_platform.h"

namespace {

class IbbsTest : public ::testing::Test {
 protected:
  int RunWith(std::vector<std::string> args) {
    // Emptied for each run, so a test that runs twice compares the last run's note only.
    diagnostics.str("");
    return IbbsMain(host.platform, args, diagnostics);
  }
  std::ostringstream diagnostics;
  // Adds the log directory along with the configuration, because a run whose log directory is
  // missing ends in error 2.
  void PutConfiguration(uint8_t coordinator_flag = 0) {
    core::Configuration config;
    config.network_address = "1:234/56";
    config.logs_path = "LOGS";
    config.coordinator_flag = coordinator_flag;
    host.files.AddDirectory("LOGS");
    host.files.Put("TLM-IBBS.CFG", config.ToBytes());
  }
  test_support::TestPlatform host;
};

TEST_F(IbbsTest, CommandText) {
  EXPECT_EQ(CommandText({}), "");
  EXPECT_EQ(CommandText({"  -ibbsin", "x"}), "-IBBSIN X");
  // Only leading blanks are removed here; the blank before the empty argument stays, and
  // FindCommand trims it when it looks up the word.
  EXPECT_EQ(CommandText({"-IBBSIN", ""}), "-IBBSIN ");
}

// A real command with an extra word counts as unknown too: "-IBBSIN X" equals no word in the
// table.
TEST_F(IbbsTest, UsageForNothingOrAnythingElse) {
  for (std::vector<std::string> args : {std::vector<std::string>{},
                                        {"   "},
                                        {"-IBBSIN", "x"},
                                        {"IBBSIN"},
                                        {"-HELP"}}) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
    test_support::TestPlatform fresh;
    std::ostringstream diagnostics;
    EXPECT_EQ(IbbsMain(fresh.platform, args, diagnostics), 0);
    EXPECT_EQ(fresh.Row(4).substr(0, 7), "<Usage>");
    // Loading a missing configuration would leave an empty TLM-IBBS.CFG, so no files at all shows
    // that the usage path never tried to load one.
    EXPECT_TRUE(fresh.files.all().empty());
  }
}

TEST_F(IbbsTest, UsageScreenRowsFromTheCommandTable) {
  EXPECT_EQ(RunWith({}), 0);
  struct Row {
    int row;
    std::string text;
  } rows[] = {
      {2, ""},
      {3, ""},
      {4, "<Usage>"},
      {6, "TLM-IBBS [command]"},
      {8, "[command]"},
      {10, "-SETUP         TLM-IBBS Configuration"},
      {11, "-IBBSOUT       Process Outgoing IBBS packets"},
      {12, "-IBBSIN        Process Incoming IBBS packets"},
      {13, "-RESET         Reset InterBBS Files"},
      {14, ""},
  };
  // Each row is compared over its full 80 columns, so stray text behind the expected words fails
  // as well.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    EXPECT_EQ(host.Row(row.row),
              row.text + std::string(80 - row.text.size(), ' '));
  }
  EXPECT_EQ(host.Row(1).substr(0, 15), "TLM-IBBS v3.0.0");
  EXPECT_EQ(host.console.screen().row(), 16);
}

TEST_F(IbbsTest, MissingConfigurationIsErrorOneAndLeavesAnEmptyFile) {
  EXPECT_EQ(RunWith({"-IBBSOUT"}), 1);
  EXPECT_EQ(host.Row(1).substr(0, 60),
            "ERROR:001 - Invalid Configuration Data, Run TLM-IBBS -SETUP ");
  EXPECT_TRUE(host.files.Has("TLM-IBBS.CFG"));
  EXPECT_EQ(host.files.Get("TLM-IBBS.CFG"), "");
  // The second run finds the empty file left by the first and must fail the same way without
  // filling it.
  EXPECT_EQ(RunWith({"-IBBSOUT"}), 1);
  EXPECT_EQ(host.files.Get("TLM-IBBS.CFG"), "");
  // The note names the file and the folder it was looked for in.
  EXPECT_EQ(diagnostics.str(),
            "TLM-IBBS: no TLM-IBBS.CFG in .: run TLM-IBBS in the module's "
            "folder\n");
}

TEST_F(IbbsTest, MissingLogsDirectoryIsErrorTwo) {
  core::Configuration config;
  // NOWHERE is never added to the files, so the configuration loads but its log directory is
  // missing.
  config.logs_path = "NOWHERE";
  host.files.Put("TLM-IBBS.CFG", config.ToBytes());
  EXPECT_EQ(RunWith({"-ibbsin"}), 1);
  EXPECT_EQ(host.Row(1).substr(0, 10), "ERROR:002 ");
}

TEST_F(IbbsTest, LoadedRunWritesLogHeaderAndBanner) {
  PutConfiguration();
  // The trailing blanks must not keep the command from being found.
  EXPECT_EQ(RunWith({"-IBBSOUT   "}), 0);
  std::string log = host.files.Get("LOGS\\TLM-IBBS.LOG");
  // Searching backwards from position 0 can match only at the start, so this tests that the log
  // begins with the header.
  EXPECT_EQ(log.rfind(" << TLM_IBBS v3.0.0 Log Created on 03-05-2004 at "
                      "14:05:09 >>\r\n\r\n",
                      0),
            0u);
  EXPECT_EQ(host.keys.pauses(), 1);
}

}  // namespace
