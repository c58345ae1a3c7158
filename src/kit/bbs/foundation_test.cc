#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/bbs/process.h"
#include "kit/bbs/report.h"
#include "kit/bbs/templates.h"
#include "kit/bbs/values.h"
#include "kit/testing/kit_fixture.h"
#include "platform/failure.h"
#include "test_support/sweep.h"

namespace kit {
namespace {

using platform::ProgramResult;
using platform::ProgramRun;
using test_support::KitFixture;

constexpr char kBinkd[] =
    "log /bbs/log/binkd.log\n"
    "node 1:234/7@fidonet 127.0.0.1:24702 s3cret-one\n"
    "node 1:234/8@fidonet -nr host.example.org:24554 other-pw\n"
    "node 1:234/9@fidonet 127.0.0.1:24709 -\n";

TEST(FillTemplateTest, FillsByNameOnceAndKeepsComments) {
  const std::string text =
      "; @BBS@ is the folder\n"
      "SYSOP \"@SYSOP@\"\n"
      "LOG @BBS@/log\n"
      "\n"
      "@ROUTES@\n"
      "\n"
      "AKA @ADDRESS@\n";
  TemplateValues values;
  // A value that looks like the start of a marker next to a real one is
  // never read again.
  values.words = {
      {"BBS", "/bbs@"}, {"SYSOP", "Joe @ Home"}, {"ADDRESS", "1:2/3"}};
  values.lines = {{"ROUTES", {}}};
  EXPECT_EQ(FillTemplate(text, values, "x.in"),
            "; @BBS@ is the folder\n"
            "SYSOP \"Joe @ Home\"\n"
            "LOG /bbs@/log\n"
            "\n"
            "AKA 1:2/3\n");
  values.lines["ROUTES"] = {"ROUTE \"1:2/4\" \"1:2/4\" 1:2/3", "ROUTE x"};
  EXPECT_NE(FillTemplate(text, values, "x.in")
                .find("\nROUTE \"1:2/4\" \"1:2/4\" 1:2/3\nROUTE x\n"),
            std::string::npos);
}

TEST(FillTemplateTest, RefusesValuesThatDoNotFitTheirPlace) {
  const std::string text = "sysname \"@NAME@\"\nlisten @LISTEN@\n";
  struct Case {
    std::string name, listen;
  };
  const Case refused[] = {
      {"Hub", "127.0.0.1:29998\n"},  // a line of its own after it
      {"Hub\nnode 1:1/1 h p", "127.0.0.1:1"},
      {"@NODES@", "127.0.0.1:1"},  // a marker
      {"Hub\"", "127.0.0.1:1"},    // ends the quotes
      {"Hub", "127.0.0.1:1 #x"},   // two words, a comment
      {"Hub", "a;b"},
      {"Hub\x1b]0;x\x07", "127.0.0.1:1"},
  };
  for (const Case& c : refused) {
    TemplateValues values;
    values.words = {{"NAME", c.name}, {"LISTEN", c.listen}};
    EXPECT_THROW(FillTemplate(text, values, "binkd.cfg.in"), KitError)
        << c.name << " / " << c.listen;
  }
  TemplateValues values;
  values.words = {{"NAME", "Hub BBS"}};
  EXPECT_THROW(FillTemplate(text, values, "binkd.cfg.in"), KitError)
      << "a marker without a value";
}

struct BbsTest : ::testing::Test {
  KitFixture kit;
  void SetUp() override {
    kit.host.files.AddDirectory("/bbs/log");
    kit.host.files.AddDirectory("/bbs/fido");
    kit.host.files.AddDirectory("/bbs/module");
    kit.host.files.Put("/bbs/fido/binkd.cfg", kBinkd);
    // As the script kit wrote it.
    kit.host.files.Put("/bbs/fido/tlm-kit.conf",
                       "# Written by tlm-kit init; read by the other tlm-kit "
                       "commands.\nrole=coordinator\naddress=1:234/5\n"
                       "listen=127.0.0.1:24701\n");
  }
};

TEST_F(BbsTest, ReadsTheStateAndRefusesAnEmptyFolder) {
  Bbs bbs(kit.context, "/bbs");
  EXPECT_TRUE(bbs.SetUp());
  EXPECT_TRUE(bbs.IsCoordinator());
  EXPECT_EQ(bbs.Address(), "1:234/5");
  EXPECT_EQ(bbs.Listen(), "127.0.0.1:24701");
  EXPECT_EQ(bbs.Path("fido/binkd.cfg"), "/bbs/fido/binkd.cfg");
  EXPECT_FALSE(bbs.Config()) << "no TLM-IBBS.CFG";
  kit.host.files.Put("/bbs/module/TLM-IBBS.CFG", "x");
  EXPECT_FALSE(bbs.Config()) << "shorter than 2 bytes";
  EXPECT_THROW(Bbs(kit.context, ""), UsageError);
  Bbs other(kit.context, "/elsewhere");
  EXPECT_THROW(other.Require(), KitError);
}

TEST_F(BbsTest, AStateFileThatCannotBeReadIsNeverTakenForAnEmptyOne) {
  platform::Seam& seam = kit.host.seam;
  seam.KeepTrace();
  const size_t start = seam.trace().size();
  Bbs(kit.context, "/bbs").State();
  const auto& trace = seam.trace();
  const auto read = std::find(trace.begin() + start, trace.end(),
                              "read /bbs/fido/tlm-kit.conf");
  ASSERT_NE(read, trace.end());
  Bbs bbs(kit.context, "/bbs");
  seam.FailAt(seam.operations() + (read - (trace.begin() + start)) + 1);
  EXPECT_THROW(bbs.State(), KitError);
  // Written whole, the file keeps the lines the failed read did not see.
  bbs.SetState("registered-name", "Hub");
  const std::string text = kit.host.files.Get("/bbs/fido/tlm-kit.conf");
  EXPECT_NE(text.find("role=coordinator\n"), std::string::npos) << text;
  EXPECT_NE(text.find("registered-name=Hub\n"), std::string::npos) << text;
}

TEST_F(BbsTest, ReportSaysEachLineOnceRedactedAndLogsPrivately) {
  Bbs bbs(kit.context, "/bbs");
  Report report(bbs, "send");
  EXPECT_EQ(Report(bbs, "x").Finish(), kExitOk);
  report.Wait("mail for 1:234/7 waits");
  EXPECT_EQ(Report(report).Finish(), kExitWait);
  report.Fail(
      "binkd said: node 1:234/7@fidonet 127.0.0.1:24702 s3cret-one\nfoo");
  report.Fail(
      "binkd said: node 1:234/7@fidonet 127.0.0.1:24702 s3cret-one\nfoo");
  report.Fail("name \x1b[2J");
  kit.err.str("");
  EXPECT_EQ(report.Finish(), kExitFail);
  const std::string err = kit.err.str();
  EXPECT_EQ(err,
            "tlm-kit: binkd said: node 1:234/7@fidonet 127.0.0.1:24702 "
            "******** foo\n"
            "tlm-kit: name \xe2\x86\x90[2J\n"
            "tlm-kit: mail for 1:234/7 waits\n");
  const std::string log = kit.host.files.Get("/bbs/log/tlm-kit.log");
  EXPECT_EQ(log.find("s3cret"), std::string::npos);
  EXPECT_EQ(log.find('\x1b'), std::string::npos);
  EXPECT_NE(log.find("2004-03-05 14:05:09 send: PROBLEM binkd said"),
            std::string::npos);
  EXPECT_NE(log.find("send: exit 1"), std::string::npos);
  EXPECT_EQ(kit.folders.ModeOf("/bbs/log/tlm-kit.log"), 0600u);
}

TEST(RedactSecretsTest, CoversEveryPlaceOfEverySecretBeforeMasking) {
  struct Case {
    const char* text;
    std::vector<std::string> secrets;
    const char* redacted;
  } cases[] = {
      {"pw pw", {"pw"}, "******** ********"},
      // Two secrets that overlap: neither is left half showing.
      {"abcdefxyz", {"abcdef", "defxyz"}, "********"},
      {"xaaay", {"aa"}, "x********y"},
      {"no secret here", {"", "absent"}, "no secret here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RedactSecrets(c.text, c.secrets), c.redacted);
  }
}

TEST_F(BbsTest, AnExistingLogOfOtherModeBecomesPrivate) {
  kit.host.files.Put("/bbs/log/tlm-kit.log", "old line\n");
  Bbs bbs(kit.context, "/bbs");
  bbs.AddSecret("new-secret");
  bbs.Log("add-member", "node 1:1/1@fidonet h:1 new-secret");
  EXPECT_EQ(kit.folders.ModeOf("/bbs/log/tlm-kit.log"), 0600u);
  EXPECT_EQ(kit.host.files.Get("/bbs/log/tlm-kit.log"),
            "old line\n2004-03-05 14:05:09 add-member: node 1:1/1@fidonet h:1 "
            "********\n");
}

TEST_F(BbsTest, WriteWholeLeavesTheOldFileOrTheNewOneAtEveryStep) {
  const std::string path = "/bbs/fido/binkd.cfg";
  const std::string bigger =
      std::string(kBinkd) + "node 1:1/1@fidonet h:1 pw\n";
  auto write = [&] {
    WriteWhole(kit.context, path, bigger, 0600);
    return 0;
  };
  kit.host.seam.KeepTrace();
  const long operations =
      test_support::RunDisturbed(kit.host.seam,
                                 test_support::Disturbance::kNone, 0, write)
          .trace.size();
  ASSERT_GT(operations, 3);
  for (auto disturbance :
       {test_support::Disturbance::kFail, test_support::Disturbance::kCrash}) {
    for (long k = 1; k <= test_support::LastToSweep(disturbance, operations);
         ++k) {
      kit.host.files.Put(path, kBinkd);
      try {
        test_support::RunDisturbed(kit.host.seam, disturbance, k, write);
      } catch (const platform::Failure&) {
      }
      const std::string now = kit.host.files.Get(path);
      EXPECT_TRUE(now == kBinkd || now == bigger) << k;
      // Left aside by a stopped run: never readable by others once it
      // holds anything.
      if (kit.host.files.Has(AsideName(kit.context, path)) &&
          !kit.host.files.Get(AsideName(kit.context, path)).empty()) {
        EXPECT_EQ(kit.folders.ModeOf(AsideName(kit.context, path)), 0600u) << k;
      }
      // The next write mends whatever was left.
      write();
      EXPECT_EQ(kit.host.files.Get(path), bigger);
      EXPECT_FALSE(kit.host.files.Has(AsideName(kit.context, path)));
    }
  }
  // Another process's name aside is its own while it lives; one a stopped
  // process left goes with the next write.
  kit.folders.SetAlive(77, true);
  kit.host.files.Put(path + ".tlm-kit-new-77", "writing");
  kit.host.files.Put(path + ".tlm-kit-new-99", "left");
  write();
  EXPECT_TRUE(kit.host.files.Has(path + ".tlm-kit-new-77"));
  EXPECT_FALSE(kit.host.files.Has(path + ".tlm-kit-new-99"));
}

TEST_F(BbsTest, ProgramsEndingBadlyAreOneProblemLineAndRedacted) {
  Bbs bbs(kit.context, "/bbs");
  struct Case {
    ProgramResult result;
    std::string problem;  // "" : ran to an exit of its own
  };
  auto result = [](ProgramResult::End end, int status, std::string err,
                   std::string reason = "") {
    ProgramResult r;
    r.end = end;
    r.status = status;
    r.err = std::move(err);
    r.reason = std::move(reason);
    return r;
  };
  const Case cases[] = {
      {result(ProgramResult::End::kExited, 3, "error in config: other-pw\n"),
       ""},
      {result(ProgramResult::End::kTimedOut, 0, "waiting for lock\n"),
       "crashmail SCAN did not finish in 60 s and was stopped (it said: "
       "waiting for lock)"},
      {result(ProgramResult::End::kNotStarted, 0, "", "Permission denied"),
       "crashmail SCAN could not start: Permission denied"},
      {result(ProgramResult::End::kSignalled, 11, ""),
       "crashmail SCAN was ended by signal SIGSEGV"},
  };
  for (const Case& c : cases) {
    kit.programs.SetProgram("crashmail",
                            [&](const ProgramRun&) { return c.result; });
    const Ran ran =
        RunProgram(bbs, {"crashmail SCAN", "crashmail", {"SCAN"}, "/bbs"});
    EXPECT_EQ(ran.problem, c.problem);
    EXPECT_EQ(ran.err.find("other-pw"), std::string::npos);
  }
  // A run the seam refuses is one that could not start.
  kit.host.seam.FailAt(kit.host.seam.operations() + 1);
  const Ran refused = RunProgram(bbs, {"binkd", "binkd", {"-p"}});
  EXPECT_NE(refused.problem.find("binkd could not start"), std::string::npos);
  ASSERT_FALSE(kit.programs.runs().empty());
  EXPECT_NE(kit.programs.runs().front().environment.back().find("/usr/sbin"),
            std::string::npos);
}

TEST(GlyphsTest, NoControlByteGetsThrough) {
  const std::string shown = Shown("A\x1b]0;x\x07\x1b[2J\x9b\r\n\x7f");
  for (char c : shown) {
    const unsigned char byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 32 && byte != 127) << int(byte);
  }
  EXPECT_EQ(OneLine("  one\r\n  two \n\nthree\x1b "),
            "one two three\xe2\x86\x90");
}

TEST_F(BbsTest, PasswordsAreReadBoundedAndDashIsNoPassword) {
  kit.host.files.Put("/bbs/pw", "good-one\nsecond line\n");
  EXPECT_EQ(ReadPassword(kit.context, std::nullopt, "/bbs/pw"), "good-one");
  kit.host.files.Put("/bbs/zero", std::string(100000, '\0'));
  kit.host.files.Put("/bbs/huge", std::string(100000, 'a'));
  for (const char* file : {"/bbs/zero", "/bbs/huge"})
    EXPECT_THROW(ReadPassword(kit.context, std::nullopt, std::string(file)),
                 KitError)
        << file;
  EXPECT_THROW(ReadPassword(kit.context, "-", std::nullopt), KitError);
  kit.in.str("-\n");
  EXPECT_THROW(ReadPassword(kit.context, std::nullopt, "-"), KitError);
  kit.in.clear();
  kit.in.str("from-stdin\n");
  EXPECT_EQ(ReadPassword(kit.context, std::nullopt, "-"), "from-stdin");
  EXPECT_THROW(ReadPassword(kit.context, "a", "/bbs/pw"), UsageError);
  EXPECT_EQ(ReadPassword(kit.context, std::nullopt, std::nullopt),
            std::nullopt);
}

TEST(ValuesTest, HostsAddressesAndNames) {
  EXPECT_EQ(CheckAddress("01:234/5", "--address"), "1:234/5");
  for (const char* bad : {"0:1/1", "1:234", "1:234/5.1", "1:40000/1", ""})
    EXPECT_THROW(CheckAddress(bad, "--address"), KitError) << bad;
  EXPECT_EQ(CheckHostPort("[::1]:24554", "--host").port, 24554);
  for (const char* bad :
       {"24554", "h:0", "h:65536", "127.0.0.1:29998\n", "a b:1", "-nr:1x",
        "[zz]:1", "-nr:1", "-:2", "-x.example:24554"})
    EXPECT_THROW(CheckHostPort(bad, "--host"), KitError) << bad;
  EXPECT_EQ(CheckText(" Hub BBS ", "--name", 34), "Hub BBS");
  for (const char* bad : {"", "  ", "a,b", "a\"b", "@NODES@", "a\nb",
                          "01234567890123456789012345678901234"})
    EXPECT_THROW(CheckText(bad, "--name", 34), KitError) << bad;
}

}  // namespace
}  // namespace kit
