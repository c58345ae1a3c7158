#include "kit/commands/command_line.h"

#include <gtest/gtest.h>

#include "kit/commands/commands.h"
#include "kit/testing/kit_fixture.h"

namespace kit {
namespace {

TEST(CommandLineTest, ParsesOptionsAnywhereInBothForms) {
  const Parsed parsed = ParseCommandLine(
      Commands(), {"add-member", "--address=1:234/7", "/srv/hub", "--name",
                   "Member BBS", "--host", "h:1", "--password-file", "-"});
  ASSERT_EQ(parsed.kind, Parsed::Kind::kRun) << parsed.text;
  EXPECT_EQ(parsed.arguments.bbs, "/srv/hub");
  EXPECT_EQ(parsed.arguments.Get("--address"), "1:234/7");
  EXPECT_EQ(parsed.arguments.Get("--password-file"), "-");
  EXPECT_FALSE(parsed.arguments.Get("--password"));
  const Parsed words =
      ParseCommandLine(Commands(), {"fake-game", "/b", "--", "-x:5", "Ann:10"});
  ASSERT_EQ(words.kind, Parsed::Kind::kRun) << words.text;
  EXPECT_EQ(words.arguments.words,
            (std::vector<std::string>{"-x:5", "Ann:10"}));
}

TEST(CommandLineTest, WrongCommandLinesExitTwoWithTheirUsage) {
  test_support::KitFixture kit;
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"frobnicate", "/b"},
      {"top"},
      {"top", ""},  // an unset variable
      {"top", "/b", "extra"},
      {"remove-member", "/b"},
      {"remove-member", "/b", "--address"},
      {"remove-member", "/b", "--address", ""},
      {"init", "/b", "--role", "boss", "--address", "1:1/1", "--name", "n",
       "--sysop", "s", "--listen", "h:1"},
      {"check", "/b", "--remove-orphans=yes"},
      {"check", "/b", "--bogus"},
      {"remove-member", "/b", "--address", "1:1/1", "--address", "1:1/2"},
      {"fake-game", "/b"},
  };
  for (const auto& args : wrong) {
    EXPECT_EQ(kit.Kit(args), kExitUsage) << (args.empty() ? "" : args[0]);
    EXPECT_NE(kit.err.str().find("usage: tlm-kit"), std::string::npos);
    EXPECT_TRUE(kit.out.str().empty());
  }
}

TEST(CommandLineTest, HelpForEveryCommandAndTheVersion) {
  test_support::KitFixture kit;
  EXPECT_EQ(kit.Kit({"--help"}), kExitOk);
  for (const CommandSpec& command : Commands()) {
    EXPECT_NE(kit.out.str().find("  " + command.name), std::string::npos);
  }
  for (const CommandSpec& command : Commands()) {
    EXPECT_EQ(kit.Kit({command.name, "--help"}), kExitOk);
    EXPECT_EQ(
        kit.out.str().rfind("usage: tlm-kit " + command.name + " BBS-DIR", 0),
        0u);
    for (const OptionSpec& option : command.options)
      EXPECT_NE(kit.out.str().find(option.name), std::string::npos);
  }
  EXPECT_EQ(kit.Kit({"--version"}), kExitOk);
  EXPECT_EQ(kit.out.str(), VersionLine() + "\n");
  EXPECT_EQ(VersionLine().rfind("tlm-kit ", 0), 0u);
}

}  // namespace
}  // namespace kit
