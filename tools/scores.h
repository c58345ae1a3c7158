#ifndef TOOLS_SCORES_H_
#define TOOLS_SCORES_H_

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "scores/when.h"

// The TLM-SCORES program: the league's standings from the files of one
// folder, written to standard output in one of four forms. Reads the
// files and never writes them.

enum class ScoresFormat { kText, kAnsi, kHtml, kJson };

struct ScoresOptions {
  ScoresFormat format = ScoresFormat::kText;
  std::string folder = ".";
  bool help = false;
  bool version = false;
};

// The usage text, as --help prints it.
extern const char kScoresUsage[];

// The options of a command line (without the program name), or nullopt
// with `error` set to a one-line message.
std::optional<ScoresOptions> ParseScoresArguments(
    const std::vector<std::string>& args, std::string& error);

// Reads the league in the current folder of `files` and writes it in
// `format` to `out`. `terminal`: standard output is a terminal, so the
// text form may use bold. `folder` names the folder in messages. Returns
// the exit code: 0 when shown, 1 (with a one-line message on `err`) for a
// folder of neither kind or when the output cannot be written. `updated`:
// when the standings are made, shown as such.
int ShowStandings(platform::Files& files, ScoresFormat format, bool terminal,
                  const std::string& folder, std::ostream& out,
                  std::ostream& err,
                  const std::optional<scores::Stamp>& updated = std::nullopt);

// The whole program as main() runs it: parses `args`, enters the folder
// (the module folder within a BBS folder of tlm-kit), shows the standings
// on `out`, made now. Exit code 2 for a wrong command line.
int ScoresMain(const std::vector<std::string>& args, bool terminal,
               std::ostream& out, std::ostream& err);

#endif  // TOOLS_SCORES_H_
