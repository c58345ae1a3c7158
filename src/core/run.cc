#include "core/run.h"

#include <cstdio>

#include "core/failure.h"
#include "core/record_file.h"
#include "core/run_screens.h"

namespace core {

void Run::SetStage(int number) {
  char marker[16];
  std::snprintf(marker, sizeof marker, "ERROR:%03d", number);
  stage_ = marker;
}

void LoadConfiguration(Run& run) {
  run.SetStage(1);
  {
    RecordFile file(run.files(), kConfigurationFile, kConfigurationLength);
    // The file the open just created stays behind, empty.
    if (!file.Present()) throw Failure("configuration missing or empty");
    run.config = Configuration::FromBytes(file.Read(1));
  }
  run.working = DeriveWorkingValues(run.config);
  run.SetStage(2);
  run.log.Open(run.files(), run.clock(), run.working.logs_directory);
  DrawBanner(run.console());
}

}  // namespace core
