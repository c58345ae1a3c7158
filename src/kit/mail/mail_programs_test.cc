#include <gtest/gtest.h>

#include "kit/bbs/context.h"
#include "kit/testing/kit_league.h"
#include "kit/testing/kit_mail_programs.h"

// The kit's judgement of its mail on its own interfaces alone: the stand-ins
// of kit_mail_programs.h in place of crashmail and binkd, whose stand-ins in
// the league are never run. The kit's lines name the stand-ins and their
// files, as they would a second mail program.

namespace kit {
namespace {

using test_support::FakeMailPrograms;
using test_support::KitLeague;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct MailSeamTest : ::testing::Test {
  KitLeague league;
  FakeMailPrograms mail;
  test_support::FakeOutbound& outbound = mail.mailer.outbound;
  const std::string hub = league.hub.address;

  MailSeamTest() {
    mail.Use(league.kit.context);
    mail.mailer.peers = {{hub, "", ""}};
    // The stand-ins are installed, under their own names, and never run;
    // a run of a real program is a fault of the test.
    for (const char* program : {"tosser", "mailer", "crashmail", "binkd"})
      league.kit.programs.SetProgram(program, [](const platform::ProgramRun&) {
        ADD_FAILURE() << "a mail program ran";
        return platform::ProgramResult{};
      });
  }
};

TEST_F(MailSeamTest, ReceiveJudgesTheFetchAndSendsWhatTheTossQueued) {
  const struct {
    std::optional<SessionEnd> end;  // of the session with the hub
    bool toss_queues;               // the toss queues mail for the hub
    int exit;
    std::vector<std::vector<std::string>> calls;  // what each call fetched
    const char* said;
  } cases[] = {
      {std::nullopt,
       false,
       kExitOk,
       {{"1:234/5"}},
       "receive: fetched 0 files, filed 0 packets, all well"},
      {std::nullopt, true, kExitOk, {{"1:234/5"}, {}}, "all well"},
      {SessionEnd::kPasswordRefused,
       false,
       kExitFail,
       {{"1:234/5"}},
       "fetching from the hub 1:234/5: the session password was refused"},
      {SessionEnd::kUnreachable,
       true,
       kExitWait,
       {{"1:234/5"}, {}},
       "mail for 1:234/5 waits in the outbound: its server could not be "
       "reached; the next run retries"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    outbound.queue = {};
    mail.mailer.calls.clear();
    mail.mailer.ends.clear();
    if (c.end) mail.mailer.ends[hub] = *c.end;
    mail.tosser.on_toss = [&] {
      if (c.toss_queues)
        outbound.queue.waiting = {{hub, {"outbound/00ea0005.clo"}, false, 5}};
    };
    EXPECT_EQ(league.Run("receive", league.al), c.exit) << league.err();
    EXPECT_TRUE(Has(league.out() + league.err(), c.said)) << league.err();
    EXPECT_EQ(mail.mailer.calls, c.calls);
    EXPECT_GT(mail.tosser.tossed, 0);
  }
}

// The module's packet leaves data/ once the tosser holds a whole copy of
// it in its folder of copies; a message it left, or took without a copy,
// is named with the tosser's name and log.
TEST_F(MailSeamTest, SendSettlesThePacketByWhatTheTossersExportDid) {
  enum class Export { kQueued, kTakenOnly, kNothing };
  const struct {
    Export does;
    int exit;
    std::vector<std::string> said;  // in the run's output
  } cases[] = {
      {Export::kQueued, kExitOk, {}},
      {Export::kTakenOnly,
       kExitFail,
       {"tosser took the message for data/TM", "queued no copy of it"}},
      {Export::kNothing,
       kExitFail,
       {"tosser did not export netmail/", ".msg (log/tosser.log)"}},
  };
  league.disk.AddDirectory("/al/fido/copies");
  league.disk.Put("/al/fido/tosser.cfg", "");
  auto clear = [&](const std::string& folder) {
    for (const std::string& name : league.Names(folder))
      league.disk.Remove(folder + "/" + name);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.does));
    for (const char* folder : {"/al/data", "/al/netmail", "/al/fido/copies"})
      clear(folder);
    mail.tosser.on_scan = [&] {
      if (c.does == Export::kNothing) return;
      for (const std::string& name : league.Names("/al/data"))
        if (c.does == Export::kQueued)
          league.disk.Put("/al/fido/copies/" + name,
                          league.disk.Get("/al/data/" + name));
      clear("/al/netmail");
    };
    league.Play(league.al);
    const size_t logged = league.Log(league.al, "tlm-kit.log").size();
    EXPECT_EQ(league.Run("send", league.al), c.exit) << league.err();
    const std::string said = league.out() + league.err();
    for (const std::string& part : c.said) EXPECT_TRUE(Has(said, part)) << said;
    EXPECT_EQ(league.Names("/al/data").empty(), c.does == Export::kQueued);
    EXPECT_EQ(Has(league.Log(league.al, "tlm-kit.log").substr(logged),
                  "removed: tosser holds its copy"),
              c.does == Export::kQueued);
  }
}

TEST_F(MailSeamTest, CheckSaysWhyMailWaitsFromTheQueueSessionsAndTosser) {
  const std::string stranger = "1:234/99";
  const std::vector<std::string> files = {"outbound/00ea0005.clo"};
  const struct {
    std::vector<Waiting> waiting;
    std::vector<BusyFlag> busy;
    std::vector<Session> recent;
    std::vector<KeptAside> kept;  // by the tosser
    const char* said;             // the one line of check
  } cases[] = {
      {{{stranger, {"outbound/00ea0063.clo"}, false, 60}},
       {},
       {},
       {},
       "mail for 1:234/99 waits in the outbound (outbound/00ea0063.clo) and "
       "is never sent: 1:234/99 is not this BBS's hub 1:234/5: remove its "
       "files from the outbound"},
      {{{hub, files, false, 7200}},
       {{hub, "outbound/00ea0005.bsy", 77, 30}},
       {},
       {},
       "mail for 1:234/5 has waited 2 h in the outbound "
       "(outbound/00ea0005.clo): the link is busy (outbound/00ea0005.bsy, "
       "30 s); the next send retries"},
      {{{hub, files, false, 600}},
       {},
       {{hub, SessionEnd::kPasswordRefused, "", "03 Jan 11:00:00", true}},
       {},
       "mail for 1:234/5 has waited 10 min in the outbound "
       "(outbound/00ea0005.clo): the last session with it (03 Jan 11:00:00) "
       "showed: the session password was refused: it must be the same in both "
       "BBSes' fido/mailer.cfg; the next send retries"},
      // A refused password shows also when nothing waits.
      {{},
       {},
       {{hub, SessionEnd::kNotKnown, "", "03 Jan 11:00:00", false}},
       {},
       "the last session with 1:234/5 (03 Jan 11:00:00) showed: it took the "
       "session without a password: it does not know this BBS"},
      {{},
       {},
       {},
       {{"fido/attach/TM863541.004", hub, 150}},
       "mail for 1:234/5 has been kept aside by tosser for 2 min "
       "(fido/attach/TM863541.004: the link was busy); the next send queues "
       "it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    outbound.queue = {c.waiting, c.busy, {}};
    mail.mailer.recent.sessions = c.recent;
    mail.tosser.kept = c.kept;
    league.Play(league.al);  // the game's export, so check has nothing else
    EXPECT_EQ(league.Run("check", league.al), kExitFail);
    EXPECT_EQ(league.out(), std::string(c.said) + "\n");
  }
}

// serve runs the mailer's server under the BBS's server lock and ends as
// it ended; a second serve is refused before the mailer is asked, naming
// the server that runs.
TEST_F(MailSeamTest, ServeRunsTheMailersServerUnderTheServerLock) {
  mail.mailer.serve_status = 130;
  EXPECT_EQ(league.Run("serve", league.hub), 130) << league.err();
  EXPECT_EQ(mail.mailer.served, 1);

  league.kit.folders.AddProcess(77, {"tlm-kit", "serve", league.hub.root});
  league.kit.folders.HoldLock(league.hub.root + "/fido/tlm-kit-serve.lock", 77,
                              platform::Folders::LockKind::kExclusive);
  EXPECT_EQ(league.Run("serve", league.hub), kExitFail);
  EXPECT_EQ(mail.mailer.served, 1);
  EXPECT_TRUE(Has(league.err(), "the mailer server of " + league.hub.root +
                                    " already runs with pid 4242 "
                                    "(mailer.pid), started by tlm-kit serve "
                                    "(pid 77): this one does not start"))
      << league.err();
}

}  // namespace
}  // namespace kit
