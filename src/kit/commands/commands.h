#ifndef KIT_COMMANDS_COMMANDS_H_
#define KIT_COMMANDS_COMMANDS_H_

// The kit's commands: the table the command line is parsed against, and
// the one entry that runs a command line. Each command is a row in
// commands.cc: its name, summary, options and the function that runs it
// (declared here, defined in the command's own file). A command gives its
// exit code, or throws KitError (1) or UsageError (2); a failed host
// operation (platform::Failure) is one line and exit 1 as well.

#include <string>
#include <vector>

#include "kit/bbs/context.h"
#include "kit/commands/command_line.h"

namespace kit {

const std::vector<CommandSpec>& Commands();

// Parses and runs `args` (without the program name).
int RunKit(Context& context, const std::vector<std::string>& args);

// The version line of --version.
std::string VersionLine();

// The commands.
int RunInit(Context& context, const Arguments& arguments);
int RunAddMember(Context& context, const Arguments& arguments);
int RunRemoveMember(Context& context, const Arguments& arguments);
int RunRenameMember(Context& context, const Arguments& arguments);
int RunServe(Context& context, const Arguments& arguments);
int RunSend(Context& context, const Arguments& arguments);
int RunReceive(Context& context, const Arguments& arguments);
int RunCycle(Context& context, const Arguments& arguments);
int RunCheck(Context& context, const Arguments& arguments);
int RunFakeGame(Context& context, const Arguments& arguments);
int RunTop(Context& context, const Arguments& arguments);
int RunUnits(Context& context, const Arguments& arguments);
int RunConfig(Context& context, const Arguments& arguments);
int RunStatus(Context& context, const Arguments& arguments);
int RunUpgrade(Context& context, const Arguments& arguments);
int RunNewSeason(Context& context, const Arguments& arguments);

}  // namespace kit

#endif  // KIT_COMMANDS_COMMANDS_H_
