/*
 * Checks the argument parser against a table of command lines, and the standings writer against
 * files the test puts in itself. ShowStandings is called directly with string streams, so its exit
 * codes and messages can be compared without a process being started or a folder entered.
 */
#include "scores.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support/memory_files.h"
#include "test_support/test_league.h"

namespace {

TEST(ScoresArgumentsTest, FormatFolderAndMistakes) {
  struct Case {
    std::vector<std::string> args;
    bool valid;
    ScoresFormat format;
    std::string folder;
  } cases[] = {
      {{}, true, ScoresFormat::kText, "."},
      {{"--ansi"}, true, ScoresFormat::kAnsi, "."},
      {{"/bbs/module", "--html"}, true, ScoresFormat::kHtml, "/bbs/module"},
      {{"--json", "--json", "game"}, true, ScoresFormat::kJson, "game"},
      {{"--", "--text"}, true, ScoresFormat::kText, "--text"},
      {{"-"}, true, ScoresFormat::kText, "-"},
      {{"--html", "--json"}, false, {}, ""},
      {{"--colour"}, false, {}, ""},
      {{"a", "b"}, false, {}, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto options = ParseScoresArguments(c.args, error);
    // Stops the test at a mismatch, since the lines below would otherwise read an optional that
    // holds nothing.
    ASSERT_EQ(options.has_value(), c.valid) << error;
    // The form and folder in the invalid rows are mere fillers; the loop goes on before they are
    // compared.
    if (!c.valid) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options->format, c.format);
    EXPECT_EQ(options->folder, c.folder);
  }
  std::string error;
  EXPECT_TRUE(ParseScoresArguments({"-h"}, error)->help);
}

TEST(ShowStandingsTest, ExitCodesAndMessages) {
  platform::Seam seam;
  test_support::MemoryFiles files(seam);
  std::ostringstream out, err;
  // No file has been put in yet, so this is a folder of neither kind. "/srv/x" is only text for
  // the message.
  EXPECT_EQ(
      ShowStandings(files, ScoresFormat::kText, false, "/srv/x", out, err), 1);
  EXPECT_EQ(err.str(),
            "TLM-SCORES: /srv/x holds neither TOP-IBBS.DAT (a game folder) nor "
            "TLM-IBBS.CFG (a module folder), nor is it a BBS folder of tlm-kit "
            "(with module/TLM-IBBS.CFG)\n");
  EXPECT_TRUE(out.str().empty());

  for (const auto& [path, bytes] : test_support::TestLeagueFiles())
    files.Put(path, bytes);
  std::ostringstream page, none;
  EXPECT_EQ(ShowStandings(files, ScoresFormat::kHtml, false, "x", page, none),
            0);
  // A search that may start no later than position 0 matches only at the very beginning, so this
  // checks how the page starts.
  EXPECT_EQ(page.str().rfind("<!DOCTYPE html>", 0), 0u);
  // Output that cannot be written is a failure, said on standard error.
  std::ostringstream broken, said;
  // The stream is broken before the call, while `files` already holds a league that was shown
  // above. The exit code 1 therefore comes from the output and not from the folder.
  broken.setstate(std::ios::badbit);
  EXPECT_EQ(ShowStandings(files, ScoresFormat::kJson, false, "x", broken, said),
            1);
  EXPECT_NE(said.str().find("could not be written"), std::string::npos);
}

}  // namespace
