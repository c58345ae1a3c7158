#include "cfgupg.h"

#include "core/failure.h"
#include "upgrade/config_upgrade.h"
#include "upgrade/progress.h"

int ConfigUpgradeMain(platform::Platform& host, std::ostream& err) {
  // Built before the one catch, so the report can name the step that failed.
  upgrade::Progress progress;
  int code = 0;
  try {
    upgrade::UpgradeConfiguration(host.files, host.console, progress);
  } catch (const core::Failure& failure) {
    const std::string report =
        upgrade::FailureReport("CFGUPG", progress, failure);
    host.console.PrintWrapped(report);
    err << report << "\n";
    code = 1;
  }
  host.console.Finish();
  return code;
}
