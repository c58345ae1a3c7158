/*
 * Turns a command line into standings on a stream: the arguments are parsed, the process enters
 * the named folder, and the league read there is rendered in the chosen form. The folder is
 * entered before any file is looked up, because the file names are relative to it. A mistake in
 * the arguments ends in exit code 2, while a folder that cannot be used or output that fails ends
 * in 1.
 */
#include "scores.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <ctime>

#include "core/configuration.h"
#include "exchange/file_names.h"
#include "platform/posix_files.h"
#include "platform/seam.h"
#include "program_info.h"
#include "scores/league.h"
#include "scores/render.h"

namespace {

// The module's folder within a BBS folder that tlm-kit made.
constexpr char kKitModuleFolder[] = "module";

}  // namespace

const char kScoresUsage[] =
    "Usage: TLM-SCORES [--text|--ansi|--html|--json] [DIR]\n"
    "Shows the league's standings from the files in DIR (default: the\n"
    "current folder): a game folder, which holds TOP-IBBS.DAT, a module\n"
    "folder, which holds TLM-IBBS.CFG (on the co-ordinator also the score\n"
    "database, BBS index, status table, all-time high and node list), or a\n"
    "BBS folder of tlm-kit, whose module/ and game/ folders it reads.\n"
    "The files are only read. Output goes to standard output.\n"
    "\n"
    "  --text     a table for a UTF-8 terminal or a log (the default)\n"
    "  --ansi     a bulletin: code page 437 with ANSI colours, CR LF line\n"
    "             ends, at most 80 columns and 24 rows a page\n"
    "  --html     one self-contained web page\n"
    "  --json     a JSON document for scripts\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Exit codes: 0 shown, 1 DIR is neither kind of folder or cannot be\n"
    "read or the output cannot be written, 2 wrong command line.\n";

std::optional<ScoresOptions> ParseScoresArguments(
    const std::vector<std::string>& args, std::string& error) {
  ScoresOptions options;
  bool format_given = false;
  bool folder_given = false;
  bool options_end = false;
  for (const std::string& arg : args) {
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    // A lone "-" is too short to be an option and is taken as a folder name, and so is whatever
    // follows the first "--": with "-- --text" the folder is "--text" and the form stays the
    // default.
    if (!options_end && arg.size() > 1 && arg[0] == '-') {
      std::optional<ScoresFormat> format;
      if (arg == "--text") format = ScoresFormat::kText;
      if (arg == "--ansi") format = ScoresFormat::kAnsi;
      if (arg == "--html") format = ScoresFormat::kHtml;
      if (arg == "--json") format = ScoresFormat::kJson;
      // Parsing goes on after a request for help, so a later mistake still counts: "--help
      // --colour" gives an error, not the usage text.
      if (arg == "--help" || arg == "-h") {
        options.help = true;
        continue;
      }
      if (arg == "--version") {
        options.version = true;
        continue;
      }
      if (!format) {
        error = "unknown option " + arg;
        return std::nullopt;
      }
      // Repeating a form is allowed, as in "--json --json"; "--html --json" is refused. The flag
      // is needed because options.format starts out as kText: without it, "--ansi" alone would
      // clash with that default.
      if (format_given && *format != options.format) {
        error = "only one of --text, --ansi, --html and --json";
        return std::nullopt;
      }
      options.format = *format;
      format_given = true;
      continue;
    }
    // A second folder is refused even when it is the same as the first, since only the flag is
    // looked at.
    if (folder_given) {
      error = "only one folder, not " + options.folder + " and " + arg;
      return std::nullopt;
    }
    options.folder = arg;
    folder_given = true;
  }
  return options;
}

int ShowStandings(platform::Files& files, ScoresFormat format, bool terminal,
                  const std::string& folder, std::ostream& out,
                  std::ostream& err,
                  const std::optional<scores::Stamp>& updated) {
  scores::League league;
  try {
    // Only the text and the JSON document list every BBS's scores.
    league = scores::ReadLeague(
        files, format == ScoresFormat::kText || format == ScoresFormat::kJson);
  } catch (const scores::NotALeagueFolder&) {
    // This is the one exception turned into a message here; others pass on to the caller. Nothing
    // has been written to `out` yet, so a failed reading leaves no half-made page.
    err << "TLM-SCORES: " << folder
        << " holds neither TOP-IBBS.DAT (a game folder) nor TLM-IBBS.CFG (a "
           "module folder), nor is it a BBS folder of tlm-kit (with "
           "module/TLM-IBBS.CFG)\n";
    return 1;
  }
  league.updated = updated;
  // Written as it is made: the BBSes of the database are read slot by slot
  // meanwhile.
  switch (format) {
    case ScoresFormat::kText:
      scores::WriteText(league, terminal, out);
      break;
    case ScoresFormat::kAnsi:
      scores::WriteAnsi(league, out);
      break;
    case ScoresFormat::kHtml:
      scores::WriteHtml(league, out);
      break;
    case ScoresFormat::kJson:
      scores::WriteJson(league, out);
      break;
  }
  // Flushing pushes out what the stream still buffers, so that a late write error, such as a full
  // disk, shows in the stream's state before the exit code is chosen.
  out.flush();
  if (!out) {
    err << "TLM-SCORES: the standings could not be written out\n";
    return 1;
  }
  return 0;
}

int ScoresMain(const std::vector<std::string>& args, bool terminal,
               std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<ScoresOptions> options = ParseScoresArguments(args, error);
  if (!options) {
    err << "TLM-SCORES: " << error << "\n"
        << "Usage: TLM-SCORES [--text|--ansi|--html|--json] [DIR]\n";
    return 2;
  }
  // Answered before the folder is entered, so "--help nowhere" works without such a folder. When
  // both requests are given, help wins.
  if (options->help || options->version) {
    out << (options->help ? std::string(kScoresUsage)
                          : VersionLine("TLM-SCORES"));
    out.flush();
    return out ? 0 : 1;
  }
  // The module's files are named relative to its folder, and so is a
  // game folder that its configuration names; the folder becomes the
  // current one, as for TLM-IBBS.
  if (chdir(options->folder.c_str()) != 0) {
    err << "TLM-SCORES: " << options->folder << ": " << strerror(errno) << "\n";
    return 1;
  }
  platform::Seam seam;
  platform::PosixFiles files(seam);
  // A BBS folder of tlm-kit keeps the module's files in module/, whose
  // configuration names the game's folder.
  if (!files.Exists(exchange::kTopTenFile) &&
      !files.Exists(core::kConfigurationFile) &&
      files.Exists(std::string(kKitModuleFolder) + "/" +
                   core::kConfigurationFile) &&
      chdir(kKitModuleFolder) != 0) {
    // Reached only when the last condition, the chdir itself, has failed. The conditions are
    // tested in order, so the process moves into module/ only if the folder holds neither file
    // itself and the configuration exists below it. When that is missing too, the process stays
    // where it is and ShowStandings reports the folder.
    err << "TLM-SCORES: " << options->folder << "/" << kKitModuleFolder << ": "
        << strerror(errno) << "\n";
    return 1;
  }
  // Messages name the folder as the user gave it, even when the process has moved on into module/
  // below it.
  const std::string shown_as =
      options->folder == "." ? "the current folder" : options->folder;
  return ShowStandings(files, options->format, terminal, shown_as, out, err,
                       scores::HostStamp(std::time(nullptr)));
}
