#include "kit/commands/command_line.h"

#include <algorithm>

#include "kit/bbs/glyphs.h"
#include "platform/console.h"

namespace kit {

namespace {

std::string OptionUsage(const OptionSpec& option) {
  std::string text = option.name;
  if (!option.metavar.empty()) {
    if (!option.choices.empty()) {
      text += " {";
      for (size_t i = 0; i < option.choices.size(); ++i)
        text += (i ? "," : "") + option.choices[i];
      text += "}";
    } else {
      text += " " + option.metavar;
    }
  }
  return text;
}

std::string UsageLine(const CommandSpec& command) {
  std::string line = "usage: tlm-kit " + command.name + " BBS-DIR";
  for (const OptionSpec& option : command.options) {
    const std::string usage = OptionUsage(option);
    line += option.required ? " " + usage : " [" + usage + "]";
  }
  if (command.words) {
    const WordsSpec& words = *command.words;
    if (words.least >= 1) line += " " + words.metavar;
    if (words.most != 1 && words.most != 0) {
      line += " [" + words.metavar + "...]";
    } else if (words.least == 0) {
      line += " [" + words.metavar + "]";
    }
  }
  return line + "\n";
}

Parsed Error(const CommandSpec* command, const std::string& message) {
  Parsed parsed;
  parsed.kind = Parsed::Kind::kError;
  parsed.command = command;
  if (command != nullptr) {
    parsed.text = UsageLine(*command) + "tlm-kit " + command->name +
                  ": error: " + message + "\n";
  } else {
    parsed.text =
        "usage: tlm-kit [--help] [--version] COMMAND BBS-DIR ...\n"
        "tlm-kit: error: " +
        message + "\n";
  }
  return parsed;
}

// "  LEFT" and its help beside it from column 27, cut at blanks within
// 80 columns.
std::string Column(const std::string& left, const std::string& help) {
  constexpr size_t kIndent = 26;
  std::string text = "  " + left;
  if (text.size() < kIndent) {
    text += std::string(kIndent - text.size(), ' ');
  } else {
    text += "\n" + std::string(kIndent, ' ');
  }
  bool first = true;
  for (const std::string& line : platform::WrapAtWords(help, 80 - kIndent)) {
    if (!first) text += std::string(kIndent, ' ');
    text += line + "\n";
    first = false;
  }
  return text;
}

}  // namespace

std::optional<std::string> Arguments::Get(const std::string& name) const {
  const auto found = values.find(name);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

std::string Arguments::GetOr(const std::string& name,
                             const std::string& fallback) const {
  return Get(name).value_or(fallback);
}

std::string KitHelp(const std::vector<CommandSpec>& commands) {
  std::string text =
      "usage: tlm-kit [--help] [--version] COMMAND BBS-DIR ...\n"
      "\n"
      "Sets up and runs one BBS of the Tolm Slots InterBBS league with "
      "crashmail\nand binkd.\n\ncommands:\n";
  for (const CommandSpec& command : commands)
    text += Column(command.name, command.summary);
  text +=
      "\n'tlm-kit COMMAND --help' shows a command's options.\n"
      "Exit codes of send, receive and cycle: 0 all delivered; 75 mail waits "
      "for a\npeer that could not be reached (the next run retries); 1 "
      "something needs\nthe sysop (the reason is on standard error). 2: a "
      "wrong command line.\nLogs: BBS-DIR/log/.\n";
  return text;
}

std::string CommandHelp(const CommandSpec& command) {
  std::string text = UsageLine(command) + "\n";
  for (const std::string& line : platform::WrapAtWords(command.summary, 79))
    text += line + "\n";
  text += "\n";
  text += Column("BBS-DIR", "the BBS's folder");
  if (command.words)
    text += Column(command.words->metavar, command.words->help);
  text += Column("-h, --help", "show this help and exit");
  for (const OptionSpec& option : command.options)
    text += Column(OptionUsage(option), option.help);
  return text;
}

namespace {

// Takes the option args[i] (and its value, the next word, when it is not
// given with "="); the refusal when the command has no such option or the
// value does not do.
std::optional<Parsed> TakeOption(const CommandSpec& command,
                                 const std::vector<std::string>& args,
                                 size_t& i, Arguments& arguments) {
  const std::string& arg = args[i];
  const size_t equals = arg.find('=');
  const std::string name = arg.substr(0, equals);
  const auto option =
      std::find_if(command.options.begin(), command.options.end(),
                   [&](const OptionSpec& o) { return o.name == name; });
  if (option == command.options.end())
    return Error(&command, "unknown option " + OneLine(name));
  if (option->metavar.empty()) {
    if (equals != std::string::npos)
      return Error(&command, name + " takes no value");
    arguments.flags.insert(name);
    return std::nullopt;
  }
  std::string value;
  if (equals != std::string::npos) {
    value = arg.substr(equals + 1);
  } else {
    if (i + 1 >= args.size())
      return Error(&command, name + " needs a value (" + option->metavar + ")");
    value = args[++i];
  }
  if (!option->choices.empty() &&
      std::find(option->choices.begin(), option->choices.end(), value) ==
          option->choices.end())
    return Error(&command, name + ": " + OneLine("\"" + value + "\"") +
                               " is not one of " +
                               OptionUsage(*option).substr(name.size() + 1));
  if (arguments.values.count(name) != 0 && arguments.values[name] != value)
    return Error(&command, name + " is given twice");
  arguments.values[name] = value;
  return std::nullopt;
}

// Takes BBS-DIR and the words after it; the refusal when they, or the
// options required, are not as the command wants them.
std::optional<Parsed> TakeWords(const CommandSpec& command,
                                const std::vector<std::string>& positional,
                                Arguments& arguments) {
  if (positional.empty()) return Error(&command, "BBS-DIR is required");
  if (positional[0].empty())
    return Error(
        &command,
        "BBS-DIR is empty (an unset variable?): give the BBS's folder");
  arguments.bbs = positional[0];
  arguments.words.assign(positional.begin() + 1, positional.end());
  const int count = static_cast<int>(arguments.words.size());
  const int least = command.words ? command.words->least : 0;
  const int most = command.words ? command.words->most : 0;
  if (count < least)
    return Error(&command, command.words->metavar + " is required");
  if (most >= 0 && count > most)
    return Error(&command,
                 "unexpected " + OneLine("\"" + arguments.words[most] + "\""));
  std::vector<std::string> missing;
  for (const OptionSpec& option : command.options) {
    if (option.required && arguments.values.count(option.name) == 0)
      missing.push_back(option.name);
  }
  if (!missing.empty()) {
    std::string list;
    for (size_t i = 0; i < missing.size(); ++i)
      list += (i ? ", " : "") + missing[i];
    return Error(&command, "required: " + list);
  }
  for (const auto& [name, value] : arguments.values) {
    if (value.empty()) return Error(&command, name + " is empty");
  }
  return std::nullopt;
}

}  // namespace

Parsed ParseCommandLine(const std::vector<CommandSpec>& commands,
                        const std::vector<std::string>& args) {
  Parsed parsed;
  if (args.empty())
    return Error(nullptr, "a COMMAND is required (tlm-kit --help lists them)");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    parsed.kind = Parsed::Kind::kHelp;
    parsed.text = KitHelp(commands);
    return parsed;
  }
  if (first == "--version") {
    parsed.kind = Parsed::Kind::kVersion;
    return parsed;
  }
  const auto found =
      std::find_if(commands.begin(), commands.end(),
                   [&](const CommandSpec& c) { return c.name == first; });
  if (found == commands.end())
    return Error(nullptr, "no command " + OneLine("\"" + first + "\"") +
                              " (tlm-kit --help lists them)");
  const CommandSpec& command = *found;
  parsed.command = &command;
  parsed.arguments.command = command.name;
  std::vector<std::string> positional;
  bool options_end = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && (arg == "--help" || arg == "-h")) {
      parsed.kind = Parsed::Kind::kHelp;
      parsed.text = CommandHelp(command);
      return parsed;
    }
    if (!options_end && arg.size() > 1 && arg[0] == '-') {
      if (std::optional<Parsed> refused =
              TakeOption(command, args, i, parsed.arguments))
        return *refused;
      continue;
    }
    positional.push_back(arg);
  }
  if (std::optional<Parsed> refused =
          TakeWords(command, positional, parsed.arguments))
    return *refused;
  parsed.kind = Parsed::Kind::kRun;
  return parsed;
}

}  // namespace kit
