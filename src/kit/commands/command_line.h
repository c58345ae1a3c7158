#ifndef KIT_COMMANDS_COMMAND_LINE_H_
#define KIT_COMMANDS_COMMAND_LINE_H_

// The kit's command line: "tlm-kit COMMAND BBS-DIR [OPTIONS] [MORE...]",
// options before, between or after the words, "--name VALUE" or
// "--name=VALUE", "--" ending the options; "tlm-kit --help",
// "tlm-kit COMMAND --help", "tlm-kit --version". Each command is one row
// (CommandSpec) of the table in commands.cc; the parser checks required
// options, choices and the count of words, and builds the help texts from
// the same rows.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/bbs/context.h"

namespace kit {

struct OptionSpec {
  OptionSpec(std::string name_, std::string metavar_, std::string help_,
             bool required_ = false, std::vector<std::string> choices_ = {})
      : name(std::move(name_)),
        metavar(std::move(metavar_)),
        help(std::move(help_)),
        required(required_),
        choices(std::move(choices_)) {}

  std::string name;     // "--address"
  std::string metavar;  // "ADDR"; "" : a flag without a value
  std::string help;
  bool required = false;
  std::vector<std::string> choices;  // empty: any value
};

// Words after BBS-DIR.
struct WordsSpec {
  std::string metavar;  // "PLAYER:SCORE"
  std::string help;
  int least = 1;
  int most = 1;  // -1: any number
};

struct Arguments {
  std::string command;
  std::string bbs;  // the BBS folder as given
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  std::vector<std::string> words;

  std::optional<std::string> Get(const std::string& name) const;
  std::string GetOr(const std::string& name, const std::string& fallback) const;
  bool Flag(const std::string& name) const { return flags.count(name) != 0; }
};

using CommandRun = int (*)(Context&, const Arguments&);

struct CommandSpec {
  std::string name;
  std::string summary;
  std::vector<OptionSpec> options;
  std::optional<WordsSpec> words;
  CommandRun run = nullptr;
};

struct Parsed {
  enum class Kind { kRun, kHelp, kVersion, kError };
  Kind kind = Kind::kError;
  const CommandSpec* command = nullptr;
  Arguments arguments;
  std::string text;  // the help text, or the error with its usage line
};

Parsed ParseCommandLine(const std::vector<CommandSpec>& commands,
                        const std::vector<std::string>& args);

// The help of the whole kit and of one command.
std::string KitHelp(const std::vector<CommandSpec>& commands);
std::string CommandHelp(const CommandSpec& command);

}  // namespace kit

#endif  // KIT_COMMANDS_COMMAND_LINE_H_
