#include "gameupg.h"

#include "core/clock_text.h"
#include "core/failure.h"
#include "upgrade/game_upgrade.h"
#include "upgrade/progress.h"

int GameUpgradeMain(platform::Platform& host, std::ostream& err) {
  // Built before the one catch, so the report can name the step that failed.
  upgrade::Progress progress;
  core::Random random(host.clock);
  int code = 0;
  try {
    upgrade::UpgradeGameData(host.files, host.console, random, progress);
  } catch (const core::Failure& failure) {
    const std::string report =
        upgrade::FailureReport("GAMEUPG", progress, failure);
    host.console.PrintWrapped(report);
    err << report << "\n";
    code = 1;
  }
  host.console.Finish();
  return code;
}
