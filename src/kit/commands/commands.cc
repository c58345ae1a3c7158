#include "kit/commands/commands.h"

#include <ostream>

#include "core/version.h"
#include "kit/bbs/bbs_lock.h"
#include "kit/bbs/glyphs.h"
#include "platform/failure.h"

namespace kit {

namespace {

const std::vector<OptionSpec> kPasswordOptions = {
    {"--password", "SECRET",
     "the session password (shows in process lists: prefer --password-file)"},
    {"--password-file", "FILE",
     "read the session password from the first line of FILE ('-': standard "
     "input)"},
};

std::vector<OptionSpec> With(std::vector<OptionSpec> options,
                             const std::vector<OptionSpec>& more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

}  // namespace

std::string VersionLine() { return std::string("tlm-kit ") + core::kVersion; }

const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> commands = {
      {"init", "make the BBS's folders, programs and settings",
       With({{"--role",
              "ROLE",
              "member or coordinator",
              true,
              {"member", "coordinator"}},
             {"--address", "ADDR", "this BBS's address ZONE:NET/NODE", true},
             {"--name", "BBS-NAME", "the BBS's name", true},
             {"--sysop", "NAME", "the sysop's name", true},
             {"--listen", "HOST:PORT", "where this BBS's binkd server listens",
              true},
             {"--hub", "ADDR", "member: the co-ordinator's address"},
             {"--hub-host", "HOST:PORT",
              "member: where the co-ordinator's server listens"}},
            With(kPasswordOptions, {{"--programs", "DIR",
                                     "the folder holding TLM-IBBS and DIRLIST "
                                     "(default: beside tlm-kit)"},
                                    {"--location", "TEXT",
                                     "where the BBS is, as binkd tells its "
                                     "peers (default: Somewhere)"}})),
       std::nullopt, RunInit},
      {"add-member", "co-ordinator: add a member BBS to the league",
       With({{"--address", "ADDR", "the member's address ZONE:NET/NODE", true},
             {"--name", "BBS-NAME", "the member's BBS name", true},
             {"--host", "HOST:PORT", "where the member's binkd server listens",
              true}},
            kPasswordOptions),
       std::nullopt, RunAddMember},
      {"remove-member",
       "co-ordinator: take a member out of the league, with the mail that "
       "waits for it",
       {{"--address", "ADDR", "the member's address", true}},
       std::nullopt,
       RunRemoveMember},
      {"rename-member",
       "co-ordinator: give a member another BBS name; its scores keep their "
       "slot under the new name",
       {{"--address", "ADDR", "the member's address", true},
        {"--name", "BBS-NAME", "the member's new BBS name", true}},
       std::nullopt,
       RunRenameMember},
      {"serve",
       "run this BBS's binkd server in the foreground (refused when it runs "
       "already or its port is taken; exit 1 when binkd cannot listen)",
       {},
       std::nullopt,
       RunServe},
      {"send",
       "member: send the game's new scores to the co-ordinator",
       {},
       std::nullopt,
       RunSend},
      {"receive",
       "member: fetch the league's result from the co-ordinator and hand it "
       "to the game",
       {{"--ansi-out", "FILE",
         "then write the league's standings as an ANSI bulletin (TLM-SCORES "
         "--ansi) into FILE"}},
       std::nullopt,
       RunReceive},
      {"cycle",
       "co-ordinator: file the members' scores, rank, send to every member",
       {{"--html-out", "FILE",
         "then write the league's standings as a web page (TLM-SCORES --html) "
         "into FILE"}},
       std::nullopt,
       RunCycle},
      {"check",
       "health check: each problem on one line, exit 0 when all is well",
       {{"--remove-orphans", "",
         "remove packets in data/ that no message names"}},
       std::nullopt,
       RunCheck},
      {"status",
       "the league as this BBS sees it: on the co-ordinator every member with "
       "its last packet, on a member its last send and receive",
       {},
       std::nullopt,
       RunStatus},
      {"config",
       "list the module's settings by name (KEY... only those), or set "
       "them: KEY=VALUE... (the setup's checks, the record written whole)",
       {},
       WordsSpec{"KEY[=VALUE]", "a setting to show, or one and its new value",
                 0, -1},
       RunConfig},
      {"upgrade",
       "put the installed TLM-IBBS and DIRLIST into the BBS's module folder "
       "(under the module's run lock)",
       {{"--programs", "DIR",
         "the folder holding TLM-IBBS and DIRLIST (default: beside tlm-kit)"}},
       std::nullopt,
       RunUpgrade},
      {"fake-game",
       "write a score export and the send flag as the game does",
       {},
       WordsSpec{"PLAYER:SCORE", "a player's name and score (one to ten)", 1,
                 -1},
       RunFakeGame},
      {"new-season",
       "co-ordinator: archive the season's standings and database in "
       "seasons/, then clear every member's scores (TLM-IBBS -RESET); asks "
       "first on a terminal",
       {{"--yes", "", "do not ask (needed from a script)"}},
       std::nullopt,
       RunNewSeason},
      {"top",
       "show the league's top-ten as this BBS's game has it",
       {},
       std::nullopt,
       RunTop},
      {"units",
       "write systemd units and a logrotate file for this BBS and print the "
       "cron lines",
       {},
       WordsSpec{"UNIT-DIR",
                 "the folder the units are written into (with "
                 "/etc/systemd/system the logrotate file goes into "
                 "/etc/logrotate.d)",
                 1, 1},
       RunUnits},
  };
  return commands;
}

int RunKit(Context& context, const std::vector<std::string>& args) {
  const Parsed parsed = ParseCommandLine(Commands(), args);
  switch (parsed.kind) {
    case Parsed::Kind::kHelp:
      context.out << parsed.text;
      return kExitOk;
    case Parsed::Kind::kVersion:
      context.out << VersionLine() << "\n";
      return kExitOk;
    case Parsed::Kind::kError:
      context.err << parsed.text;
      return kExitUsage;
    case Parsed::Kind::kRun:
      break;
  }
  try {
    return parsed.command->run(context, parsed.arguments);
  } catch (const BusyError& error) {
    context.err << "tlm-kit: " << OneLine(error.what()) << "\n";
    return kExitWait;
  } catch (const UsageError& error) {
    context.err << "tlm-kit: " << OneLine(error.what()) << "\n";
    return kExitUsage;
  } catch (const KitError& error) {
    context.err << "tlm-kit: " << OneLine(error.what()) << "\n";
    return kExitFail;
  } catch (const platform::Failure& failure) {
    context.err << "tlm-kit: " << OneLine(failure.what()) << "\n";
    return kExitFail;
  }
}

}  // namespace kit
