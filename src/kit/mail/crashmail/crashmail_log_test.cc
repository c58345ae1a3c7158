#include "kit/mail/crashmail/crashmail_log.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(CrashmailLogTest, ReadsWhatARunSaid) {
  // Lines of crashmail 1.7's log and output.
  const CrashmailRun run = ReadCrashmailRun(
      R"(- 25-Dec-26 11:54:09 CrashMail II 1.7 started successfully!
= 25-Dec-26 11:54:09 Routing file TM863541.003 to 1:234/5.0
= 25-Dec-26 11:54:09 No routing configured for 1:234/7.0 - message lost
= 25-Dec-26 11:54:09 Cannot add "2e596100_Crash_1_234_5_0.newpkt" to outbound, node is busy...
! 25-Dec-26 11:54:09 Unable to open /b/fido/crashmail.stats for writing
- 25-Dec-26 11:54:09 CrashMail end
)",
      "Configuration file /b/fido/crashmail.prefs is already in use, waiting "
      "10 seconds...\n");
  ASSERT_EQ(run.routed.size(), 1u);
  EXPECT_EQ(run.routed[0].name, "TM863541.003");
  EXPECT_EQ(run.routed[0].address, "1:234/5");
  EXPECT_EQ(run.lost, std::vector<std::string>{"1:234/7"});
  ASSERT_EQ(run.busy.size(), 1u);
  EXPECT_EQ(run.errors,
            std::vector<std::string>{
                "Unable to open /b/fido/crashmail.stats for writing"});
  EXPECT_TRUE(run.waited_for_lock);
  EXPECT_FALSE(run.stats_refused);

  EXPECT_TRUE(
      ReadCrashmailRun("! 25-Dec-26 11:54:09 Unknown format of stats file "
                       "/b/fido/crashmail.stats, exiting...\n",
                       "")
          .stats_refused);
}

TEST(CrashmailLogTest, StatsFilesItTakes) {
  EXPECT_TRUE(CrashmailTakesStats(std::string("CST3\x01\0\0\0", 8)));
  for (const char* head : {"", "CST", "CST2", "\0\0\0\0", "cst3"}) {
    SCOPED_TRACE(head);
    EXPECT_FALSE(CrashmailTakesStats(head));
  }
}

TEST(CrashmailLogTest, TheLockOwnerIsACrashmailOnTheSameSettings) {
  const std::vector<HostProcess> running = {
      {10,
       {"/usr/bin/crashmail", "SCAN", "SETTINGS", "/b/fido/crashmail.prefs"}},
      {11, {"crashmail", "TOSS", "settings", "crashmail.prefs"}},
      {12, {"crashmail", "TOSS"}},
      {13, {"/usr/bin/vi", "/b/fido/crashmail.prefs"}},
      {14, {}},
      {15, {"crashmail", "TOSS", "SETTINGS"}},
  };
  std::vector<std::pair<long, std::string>> asked;
  EXPECT_EQ(CrashmailLockOwners(
                running,
                [&](const HostProcess& process, const std::string& settings) {
                  asked.emplace_back(process.pid, settings);
                  return process.pid != 12;
                }),
            (std::vector<long>{10, 11, 15}));
  EXPECT_EQ(asked, (std::vector<std::pair<long, std::string>>{
                       {10, "/b/fido/crashmail.prefs"},
                       {11, "crashmail.prefs"},
                       {12, "crashmail.prefs"},
                       {15, "crashmail.prefs"}}));
}

}  // namespace
}  // namespace kit
