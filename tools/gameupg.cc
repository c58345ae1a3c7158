/*
 * Runs the upgrade of the game's data and turns its outcome into an exit code. The progress object
 * is shared with UpgradeGameData, and when a core::Failure ends the work, FailureReport joins the
 * two into one text for the screen and for `err`.
 */
#include "gameupg.h"

#include "core/clock_text.h"
#include "core/failure.h"
#include "upgrade/game_upgrade.h"
#include "upgrade/progress.h"

const char kGameUpgradeUsage[] =
    "Usage: GAMEUPG\n"
    "Converts the game's TOLM.GBL and TOLM.DAT in the current folder to the\n"
    "1.5.0 layouts and keeps the old files as TOLMGBL.OLD and TOLMDAT.OLD.\n"
    "Run it once, in the game's folder, before the game's first 1.5.0 start;\n"
    "after a failed run, mend the cause and run it again: it goes on from\n"
    "where it stopped.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Exit codes: 0 converted, 1 a step failed (the report names it), 2 wrong\n"
    "command line.\n";

int GameUpgradeMain(platform::Platform& host, std::ostream& err) {
  // Built before the one catch, so the report can name the step that failed.
  upgrade::Progress progress;
  core::Random random(host.clock);
  int code = 0;
  // Only core::Failure becomes a report and code 1; other exceptions pass to the caller.
  try {
    upgrade::UpgradeGameData(host.files, host.console, random, progress);
  } catch (const core::Failure& failure) {
    const std::string report =
        upgrade::FailureReport("GAMEUPG", progress, failure);
    host.console.PrintWrapped(report);
    err << report << "\n";
    code = 1;
  }
  // Reached on both paths, after the report has been printed.
  host.console.Finish();
  return code;
}
