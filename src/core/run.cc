#include "core/run.h"

#include "core/failure.h"
#include "core/record_file.h"
#include "core/run_screens.h"

namespace core {

void Run::SetStage(Stage stage) {
  // "ERROR:" and three digits; set at every step, so built by hand.
  stage_ = "ERROR:000";
  const unsigned value = static_cast<unsigned>(stage) % 1000;
  stage_[6] = static_cast<char>('0' + value / 100);
  stage_[7] = static_cast<char>('0' + value / 10 % 10);
  stage_[8] = static_cast<char>('0' + value % 10);
}

void LoadConfiguration(Run& run) {
  run.SetStage(Stage::kReadConfiguration);
  {
    RecordFile file(run.files(), kConfigurationFile, kConfigurationLength);
    // The file the open just created stays behind, empty. The note names
    // the folder looked in: a run started outside the module's folder is
    // the usual cause, and a second -SETUP there would make another
    // configuration in the wrong place.
    if (!file.Present()) {
      throw Failure("no " + std::string(kConfigurationFile) + " in " +
                    run.files().HostPath(".") +
                    ": run TLM-IBBS in the module's folder");
    }
    run.config = Configuration::FromBytes(file.Read(1));
  }
  run.working = DeriveWorkingValues(run.config);
  run.SetStage(Stage::kOpenLog);
  run.log.Open(run.files(), run.clock(), run.working.logs_directory);
  DrawBanner(run.console());
}

}  // namespace core
