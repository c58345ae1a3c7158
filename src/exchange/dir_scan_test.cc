/*
 * Runs the DIRLIST steps of the exchange against a simulated site and checks what they hand on,
 * log, delete and fail with. RunFlow carries a step through a run and gives the error marker it
 * ended under, or an empty string for a normal end. Most tests set the configuration and the
 * tool's answer first, run the step, and then look at the recorded command lines and the files
 * that remain.
 */
#include "exchange/dir_scan.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "test_support/node_site.h"

namespace exchange {
namespace {

using Args = std::vector<std::string>;

// Tests that need several sites, one for each row or failure point, build their own and leave this
// one alone.
class DirScanTest : public ::testing::Test {
 protected:
  // Runs the listing and reading as -IBBSIN does; gives the names handed on.
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    EXPECT_EQ(site.RunFlow([&](core::Run& run) {
      InboundListing(run);
      ReadInboundListing(
          run, [&](const std::string& name) { names.push_back(name); });
    }),
              "");
    return names;
  }

  test_support::NodeSite site;
};

// The listing is empty because only the command line matters here. The blanks after the configured
// path must not reach the tool.
TEST_F(DirScanTest, InboundListingRunsTheToolOnTheInboundDirectory) {
  site.config.inbound_path = "C:\\FIDO\\IN   ";
  site.List({});
  Listed();
  ASSERT_EQ(site.host.runner.runs().size(), 1u);
  EXPECT_EQ(site.host.runner.runs()[0],
            (Args{"DIRLIST", "IN", "C:\\FIDO\\IN", "TM"}));
}

// "T" is too short for the prefix, while a lower-case "tm" matches and keeps its letters. A second
// extension does not keep a name out.
TEST_F(DirScanTest, HandsOnTmLinesTrimmedAndDeletesTheListing) {
  site.List({"TM767844.001  ", "README.TXT", "tm123456.002", "", "T",
             "TM767844.001.1"});
  EXPECT_EQ(Listed(), (Args{"TM767844.001", "tm123456.002", "TM767844.001.1"}));
  EXPECT_FALSE(site.Has("SCANIN.DAT"));
}

// Covers a site given no listing and one whose listing is a lone carriage return; both must end
// normally.
TEST_F(DirScanTest, NoListingGivesNoNamesAndLeavesNoFile) {
  for (const char* listing : {"", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(listing));
    test_support::NodeSite fresh;
    if (*listing != '\0') fresh.listing = listing;
    std::vector<std::string> names;
    EXPECT_EQ(fresh.RunFlow([&](core::Run& run) {
      InboundListing(run);
      ReadInboundListing(
          run, [&](const std::string& name) { names.push_back(name); });
    }),
              "");
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(fresh.Has("SCANIN.DAT"));
  }
}

// Every name starts with TM, so it passes the prefix test and reaches the check for a bare name.
// Control bytes such as 1B and 7F appear in the log as question marks, and one good name at the
// end shows that reading goes on after a skip.
TEST_F(DirScanTest, NamesThatAreNotBareAreSkippedAndLogged) {
  site.List({"TM..\\..\\TLM-IBBS.CFG", "TM/etc/passwd", "TMC:X.001", "TM..001",
             std::string("TM\x1b[2J.001"), "TM\x7f.002", "TM767844.003"});
  EXPECT_EQ(Listed(), (Args{"TM767844.003"}));
  const std::vector<std::string> lines = site.StatusLines();
  const std::vector<std::string> expected = {
      "Skipping File: TM..\\..\\TLM-IBBS.CFG",
      "Skipping File: TM/etc/passwd",
      "Skipping File: TMC:X.001",
      "Skipping File: TM..001",
      "Skipping File: TM?[2J.001",
      "Skipping File: TM?.002"};
  EXPECT_EQ(lines, expected);
}

// Blanks go from both ends of the path. The free number 57 is stored as 56 because the writer adds
// 1 before each message.
TEST_F(DirScanTest, MessageNumberQueryStoresOneBelowTheFreeNumber) {
  site.config.msg_path = "  MAIL  ";
  site.first_free = 57;
  int32_t next = 0;
  EXPECT_EQ(
      site.RunFlow([&](core::Run& run) { next = MessageNumberQuery(run); }),
      "");
  EXPECT_EQ(next, 56);
  EXPECT_EQ(site.host.runner.runs()[0], (Args{"DIRLIST", "OUT", "MAIL", "TM"}));
  EXPECT_FALSE(site.Has("SCANOUT.DAT"));
}

TEST_F(DirScanTest, AFailingToolOrAMissingAnswerEndsTheRun) {
  struct Row {
    const char* what;
    // Discards the number MessageNumberQuery returns, so both steps fit one table.
    std::function<void(core::Run&)> step;
    int exit_status;
    std::optional<std::string> answer;  // SCANOUT.DAT the tool leaves
    const char* marker;
  };
  // Four bytes of 39 read as a positive number, so a row using them can fail only through the exit
  // status.
  const std::string full(4, '\x39');
  const Row rows[] = {
      {"OUT fails, no answer", MessageNumberQuery, 1, std::nullopt,
       "ERROR:032"},
      {"OUT fails, an answer anyway", MessageNumberQuery, 1, full, "ERROR:032"},
      {"OUT killed", MessageNumberQuery, 137, full, "ERROR:032"},
      {"OUT succeeds, no answer", MessageNumberQuery, 0, std::nullopt,
       "ERROR:033"},
      {"OUT succeeds, 3 bytes", MessageNumberQuery, 0, std::string(3, '\x39'),
       "ERROR:033"},
      {"OUT answers 0", MessageNumberQuery, 0, std::string(4, '\0'),
       "ERROR:033"},
      {"OUT answers -1", MessageNumberQuery, 0, std::string(4, '\xff'),
       "ERROR:033"},
      {"IN fails", InboundListing, 1, std::nullopt, "ERROR:002"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test_support::NodeSite fresh;
    // With no number of the site's own, SCANOUT.DAT holds just what the row puts there.
    fresh.first_free.reset();
    fresh.List({"TM767844.001"});
    fresh.exit_status = row.exit_status;
    if (row.answer) fresh.host.files.Put("SCANOUT.DAT", *row.answer);
    EXPECT_EQ(fresh.RunFlow(row.step), row.marker);
  }
}

// Fails one operation at a time and checks the marker. ERROR:031 does not appear because building
// the arguments performs no operation that could fail.
TEST_F(DirScanTest, MessageNumberQueryMarksEachStep) {
  // Operations after the configuration load: run, open, read, then delete.
  test_support::NodeSite probe;
  // An empty flow measures how many operations come before the step, so loaded + 1 is the step's
  // first.
  probe.RunFlow([](core::Run&) {});
  const long loaded = probe.host.seam.operations();
  const char* expected[] = {"ERROR:032", "ERROR:033", "ERROR:033", "ERROR:033"};
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    test_support::NodeSite fresh;
    fresh.host.seam.FailAt(loaded + k);
    EXPECT_EQ(fresh.RunFlow(MessageNumberQuery), expected[k - 1]);
  }
}

}  // namespace
}  // namespace exchange
