#include "kit/mail/binkd/binkd_log.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

// Lines as binkd 1.1a writes them, cut to what tells a session's end.
constexpr char kDelivered[] = R"(
  25 Dec 11:54:01 [17203] BEGIN, binkd/1.1a-115/Linux -p /b/fido/binkd.cfg
+ 25 Dec 11:54:01 [17204] call to 1:234/5@fidonet
- 25 Dec 11:54:02 [17204] OPT CRAM-MD5-8a6b2fd9e9f5072e87d16829a4010aee
+ 25 Dec 11:54:02 [17204] addr: 1:234/5@fidonet
+ 25 Dec 11:54:02 [17204] pwd protected session (MD5)
+ 25 Dec 11:54:02 [17204] sent: /b/fido/attach/TM863541.001 (888, 888.00 CPS, 1:234/5@fidonet)
+ 25 Dec 11:54:02 [17204] done (to 1:234/5@fidonet, OK, S/R: 2/0 (1152/0 bytes))
  25 Dec 11:54:02 [17203] the queue is empty, quitting...
)";
constexpr char kRefusedHere[] = R"(
+ 25 Dec 11:54:05 [17322] call to 1:234/5@fidonet
+ 25 Dec 11:54:05 [17322] addr: 1:234/5@fidonet
? 25 Dec 11:54:05 [17322] rerror: Bad password
+ 25 Dec 11:54:05 [17322] done (to 1:234/5@fidonet, failed, S/R: 0/0 (0/0 bytes))
)";
constexpr char kRefusedThere[] = R"(
+ 25 Dec 11:54:05 [17323] incoming session with 127.0.0.1
+ 25 Dec 11:54:05 [17323] addr: 1:234/6@fidonet
? 25 Dec 11:54:05 [17323] `CRAM-MD5-8d1b206ef91545635f32d9f79397134a': incorrect password
+ 25 Dec 11:54:05 [17323] done (from 1:234/6@fidonet, failed, S/R: 0/0 (0/0 bytes))
)";
constexpr char kUnreachable[] = R"(
+ 25 Dec 11:55:27 [22093] call to 1:234/5@fidonet
  25 Dec 11:55:27 [22093] trying 127.0.0.1 [127.0.0.1]:26601...
? 25 Dec 11:55:27 [22093] connection to 1:234/5@fidonet failed: Connection refused
  25 Dec 11:55:27 [22092] rc(22093)=0
)";
constexpr char kBusyThere[] = R"(
+ 25 Dec 11:55:19 [21746] call to 1:234/5@fidonet
+ 25 Dec 11:55:19 [21746] addr: 1:234/5@fidonet
? 25 Dec 11:55:19 [21746] got M_BSY: Secure AKA 1:234/6@fidonet busy
+ 25 Dec 11:55:19 [21746] done (to 1:234/5@fidonet, failed, S/R: 0/0 (0/0 bytes))
)";
constexpr char kBusyHere[] = R"(
+ 25 Dec 11:55:19 [21747] incoming session with 127.0.0.1
+ 25 Dec 11:55:19 [21747] addr: 1:234/6@fidonet (n/a or busy)
? 25 Dec 11:55:19 [21747] Secure AKA 1:234/6@fidonet busy, drop the session
+ 25 Dec 11:55:19 [21747] done (?, failed, S/R: 0/0 (0/0 bytes))
)";
constexpr char kNotKnown[] = R"(
+ 25 Dec 11:55:39 [22936] call to 1:234/5@fidonet
+ 25 Dec 11:55:39 [22936] addr: 1:234/5@fidonet
? 25 Dec 11:55:39 [22936] Warning: remote set UNSECURE session
+ 25 Dec 11:55:39 [22936] done (to 1:234/5@fidonet, OK, S/R: 2/0 (1152/0 bytes))
)";
constexpr char kStranger[] = R"(
+ 25 Dec 11:55:39 [22937] incoming session with 127.0.0.1
+ 25 Dec 11:55:39 [22937] addr: 1:234/6@fidonet
? 25 Dec 11:55:39 [22937] unexpected password digest from the remote
+ 25 Dec 11:55:39 [22937] rcvd: TM863541.004 (888, 888.00 CPS, 1:234/6@fidonet)
+ 25 Dec 11:55:39 [22937] done (from 1:234/6@fidonet, OK, S/R: 0/2 (0/1152 bytes))
)";

// The peer's M_ERR may carry no words at all.
constexpr char kErrorWithoutWords[] = R"(
+ 25 Dec 11:56:00 [23001] call to 1:234/5@fidonet
+ 25 Dec 11:56:00 [23001] addr: 1:234/5@fidonet
? 25 Dec 11:56:00 [23001] got M_ERR:
+ 25 Dec 11:56:00 [23001] done (to 1:234/5@fidonet, failed, S/R: 0/0 (0/0 bytes))
)";
constexpr char kErrorWithWords[] = R"(
+ 25 Dec 11:56:00 [23002] call to 1:234/5@fidonet
? 25 Dec 11:56:00 [23002] got M_ERR: Too many servers
+ 25 Dec 11:56:00 [23002] done (to 1:234/5@fidonet, failed, S/R: 0/0 (0/0 bytes))
)";

TEST(BinkdLogTest, TellsHowEachSessionEnded) {
  struct Case {
    const char* log;
    const char* address;
    SessionEnd end;
    const char* reason;
  } cases[] = {
      {kDelivered, "1:234/5", SessionEnd::kDelivered, ""},
      {kRefusedHere, "1:234/5", SessionEnd::kPasswordRefused, ""},
      {kRefusedThere, "1:234/6", SessionEnd::kPasswordRefused, ""},
      {kUnreachable, "1:234/5", SessionEnd::kUnreachable, "Connection refused"},
      {kBusyThere, "1:234/5", SessionEnd::kBusy, ""},
      {kBusyHere, "1:234/6", SessionEnd::kBusy, ""},
      {kNotKnown, "1:234/5", SessionEnd::kNotKnown, ""},
      {kStranger, "1:234/6", SessionEnd::kStranger, ""},
      {kErrorWithoutWords, "1:234/5", SessionEnd::kFailed, ""},
      {kErrorWithWords, "1:234/5", SessionEnd::kFailed, "Too many servers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    const MailSessions log = ReadBinkdLog(c.log);
    ASSERT_EQ(log.sessions.size(), 1u);
    EXPECT_EQ(log.sessions[0].address, c.address);
    EXPECT_EQ(log.sessions[0].end, c.end);
    EXPECT_EQ(log.sessions[0].reason, c.reason);
  }
}

TEST(BinkdLogTest, TheLastSessionWithAPeerCountsAndPeersStayApart) {
  // Two sessions at once (interleaved by PID), then a later good one.
  const std::string text = std::string(R"(
+ 25 Dec 11:00:00 [10] call to 1:234/6@fidonet
+ 25 Dec 11:00:00 [11] call to 2:345/6@fidonet
+ 25 Dec 11:00:00 [10] addr: 1:234/6@fidonet
? 25 Dec 11:00:01 [11] connection to 2:345/6@fidonet failed: No route to host
? 25 Dec 11:00:01 [10] rerror: Bad password
+ 25 Dec 11:00:01 [10] done (to 1:234/6@fidonet, failed, S/R: 0/0 (0/0 bytes))
)") + kDelivered;
  const MailSessions log = ReadBinkdLog(text);
  ASSERT_NE(log.LastWith("1:234/6"), nullptr);
  EXPECT_EQ(log.LastWith("1:234/6")->end, SessionEnd::kPasswordRefused);
  EXPECT_EQ(log.LastWith("1:234/6")->stamp, "25 Dec 11:00:01");
  EXPECT_EQ(log.LastWith("2:345/6")->end, SessionEnd::kUnreachable);
  EXPECT_EQ(log.LastWith("1:234/5")->end, SessionEnd::kDelivered);
  EXPECT_EQ(log.LastWith("1:234/7"), nullptr);
  EXPECT_EQ(log.sent, std::vector<std::string>{"TM863541.001"});

  const MailSessions later =
      ReadBinkdLog(std::string(kRefusedHere) + kDelivered);
  EXPECT_EQ(later.LastWith("1:234/5")->end, SessionEnd::kDelivered);
}

// Files the server would not take: by its skip lines, and for want of
// space (binkd then says no size).
TEST(BinkdLogTest, SkippedFilesNameTheirSenderAndHow) {
  const MailSessions log = ReadBinkdLog(R"(
+ 03 Jan 14:36:14 [299] incoming session with 127.0.0.1
+ 03 Jan 14:36:14 [299] addr: 1:234/6@fidonet
? 03 Jan 14:36:14 [299] skipping TM863541.999 (destructive, 1048576 byte(s), mask TM*)
? 03 Jan 14:36:14 [299] skipping notes.txt (destructive, 6 byte(s), mask *)
+ 03 Jan 14:36:14 [299] done (from 1:234/6@fidonet, OK, S/R: 0/2 (0/1152 bytes))
? 03 Jan 14:51:48 [53] no enough free space in /h/inbound (63754968K, req-d 1000000000K)
+ 03 Jan 14:51:48 [53] skipping dcb5e45b.pkt (non-destructive)
)");
  ASSERT_EQ(log.skipped.size(), 3u);
  const struct {
    const char* name;
    const char* from;
    uint64_t size;
    bool destructive;
  } want[] = {{"TM863541.999", "1:234/6", 1048576, true},
              {"notes.txt", "1:234/6", 6, true},
              {"dcb5e45b.pkt", "", 0, false}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(log.skipped[i].name, want[i].name);
    EXPECT_EQ(log.skipped[i].from, want[i].from) << i;
    EXPECT_EQ(log.skipped[i].size, want[i].size) << i;
    EXPECT_EQ(log.skipped[i].destructive, want[i].destructive) << i;
  }
  EXPECT_EQ(log.skipped[0].stamp, "03 Jan 14:36:14");
  EXPECT_TRUE(log.received.empty());
}

TEST(BinkdLogTest, ReceivedFilesNameTheirSender) {
  const MailSessions log = ReadBinkdLog(kStranger);
  ASSERT_EQ(log.received.size(), 1u);
  EXPECT_EQ(log.received[0].name, "TM863541.004");
  EXPECT_EQ(log.received[0].from, "1:234/6");
  EXPECT_EQ(log.received[0].saved, "TM863541.004");
}

// A file counts as its sender's only when the sender's session password
// protected the session and the sender named no other address in it.
TEST(BinkdLogTest, AReceivedFileIsAuthenticatedOnlyInItsSendersOwnSession) {
  const std::string protected_session = R"(
+ 25 Dec 11:54:07 [31] incoming session with 127.0.0.1
+ 25 Dec 11:54:07 [31] addr: 1:234/6@fidonet
+ 25 Dec 11:54:07 [31] pwd protected session (MD5)
+ 25 Dec 11:54:07 [31] TM860629.051 -> /b/inbound/TM860629.051.1
+ 25 Dec 11:54:07 [31] rcvd: TM860629.051 (888, 888.00 CPS, 1:234/6@fidonet)
+ 25 Dec 11:54:07 [31] done (from 1:234/6@fidonet, OK, S/R: 0/1)
)";
  auto replaced = [&](const std::string& line, const std::string& by) {
    std::string text = protected_session;
    text.replace(text.find(line), line.size(), by);
    return text;
  };
  const std::string second_address =
      "+ 25 Dec 11:54:07 [31] addr: 1:234/6@fidonet\n"
      "+ 25 Dec 11:54:07 [31] addr: 1:234/7@fidonet";
  struct Case {
    const char* what;
    std::string log;
    bool authenticated;
  } cases[] = {
      {"protected", protected_session, true},
      {"no password", replaced("pwd protected session (MD5)", "OPT CRYPT"),
       false},
      {"a second address",
       replaced("+ 25 Dec 11:54:07 [31] addr: 1:234/6@fidonet", second_address),
       false},
      // A session of the same process killed before its end: the next one
      // starts anew.
      {"after a killed session", R"(
+ 25 Dec 11:54:06 [31] incoming session with 127.0.0.1
+ 25 Dec 11:54:06 [31] addr: 1:234/6@fidonet
+ 25 Dec 11:54:06 [31] pwd protected session (MD5)
+ 25 Dec 11:55:00 [31] incoming session with 127.0.0.1
+ 25 Dec 11:55:00 [31] addr: 1:234/6@fidonet
+ 25 Dec 11:55:00 [31] rcvd: TM860629.051 (888, 888.00 CPS, 1:234/6@fidonet)
)",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MailSessions log = ReadBinkdLog(c.log);
    ASSERT_EQ(log.received.size(), 1u);
    EXPECT_EQ(log.received[0].from, "1:234/6");
    EXPECT_EQ(log.received[0].authenticated, c.authenticated);
  }
  const MailSessions log = ReadBinkdLog(protected_session);
  EXPECT_EQ(log.received[0].name, "TM860629.051");
  EXPECT_EQ(log.received[0].saved, "TM860629.051.1");
}

TEST(BinkdLogTest, ASessionCutOffCountsOnlyWhenItHadFailed) {
  const MailSessions log = ReadBinkdLog(R"(
+ 25 Dec 11:00:00 [10] call to 1:234/6@fidonet
+ 25 Dec 11:00:00 [10] addr: 1:234/6@fidonet
+ 25 Dec 11:00:00 [11] call to 1:234/7@fidonet
? 25 Dec 11:00:00 [11] got M_BSY: Secure AKA 1:234/5@fidonet busy
garbage without a stamp [
+ 25 Dec 11:00:00 [12] call to 1:234/8@fidonet
? 25 Dec 11:00:00 [12] start_file_transfer: /b/fido/attach/TM1.001: No such file or directory
? 25 Dec 11:00:00 [13] find_tmp_name: e52ef1a7.hr: No such file or directory
)");
  ASSERT_EQ(log.sessions.size(), 1u);
  EXPECT_EQ(log.sessions[0].address, "1:234/7");
  EXPECT_EQ(log.sessions[0].end, SessionEnd::kBusy);
  ASSERT_EQ(log.missing_files.size(), 1u) << "the server's resume look-up "
                                             "is no file missing";
}

TEST(BinkdLogTest, ARunsCallsAreTheSessionsThisSideBegan) {
  // The server answered 1:234/6 (its session ended well) while the run's
  // own call to it failed.
  const MailSessions log = ReadBinkdLog(std::string(kRefusedThere) + R"(
+ 25 Dec 11:54:06 [30] call to 1:234/6@fidonet
? 25 Dec 11:54:06 [30] connection to 1:234/6@fidonet failed: Connection refused
+ 25 Dec 11:54:07 [31] incoming session with 127.0.0.1
+ 25 Dec 11:54:07 [31] addr: 1:234/6@fidonet
+ 25 Dec 11:54:07 [31] done (from 1:234/6@fidonet, OK, S/R: 0/1)
)");
  EXPECT_EQ(log.LastWith("1:234/6")->end, SessionEnd::kDelivered);
  const MailSessions calls = log.Calls();
  ASSERT_EQ(calls.sessions.size(), 1u);
  EXPECT_EQ(calls.LastWith("1:234/6")->end, SessionEnd::kUnreachable);
}

}  // namespace
}  // namespace kit
