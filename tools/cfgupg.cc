/*
 * Runs the configuration conversion and turns a core::Failure into a report and exit code 1, while
 * the usage text is built separately for the caller to print.
 */
#include "cfgupg.h"

#include "core/failure.h"
#include "core/version.h"
#include "upgrade/config_upgrade.h"
#include "upgrade/progress.h"

std::string ConfigUpgradeUsage() {
  return std::string(
             "Usage: CFGUPG\n"
             "Converts the 510-byte TLM-IBBS.CFG in the current folder to the\n"
             "516-byte layout of TLM-IBBS ") +
         core::kVersion +
         ", with its Node ID filled in.\n"
         "Run it once, in the module's folder, before the module's first run;\n"
         "then check the Multi Co-ord setting in TLM-IBBS -SETUP (the old\n"
         "layout has none, so it starts off).\n"
         "\n"
         "  --help     this text\n"
         "  --version  the version\n"
         "\n"
         "Exit codes: 0 converted, 1 a step failed (the report names it), 2 "
         "wrong\n"
         "command line.\n";
}

int ConfigUpgradeMain(platform::Platform& host, std::ostream& err) {
  // Built before the one catch, so the report can name the step that failed.
  upgrade::Progress progress;
  int code = 0;
  try {
    // Records its current step in `progress` as it goes, which is how the report can say where it
    // stopped. Only core::Failure is handled here; another exception would pass through and skip
    // Finish.
    upgrade::UpgradeConfiguration(host.files, host.console, progress);
  } catch (const core::Failure& failure) {
    const std::string report =
        upgrade::FailureReport("CFGUPG", progress, failure);
    host.console.PrintWrapped(report);
    err << report << "\n";
    code = 1;
  }
  // Reached after success and after a reported failure alike.
  host.console.Finish();
  return code;
}
