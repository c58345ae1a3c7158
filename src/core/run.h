#ifndef CORE_RUN_H_
#define CORE_RUN_H_

#include <cstdint>
#include <string>

#include "core/activity_log.h"
#include "core/configuration.h"
#include "core/stage.h"
#include "platform/platform.h"

namespace core {

// The state of one run of TLM-IBBS, handed to every flow: the host, the
// stage marker, the configuration with its working values and the activity
// log.
struct Run {
  explicit Run(platform::Platform& host) : platform(host) {}

  // Sets the stage marker "ERROR:" and three digits, shown by the error
  // exit if a step fails before the next marker is set.
  void SetStage(Stage stage);
  const std::string& stage() const { return stage_; }

  platform::Files& files() { return platform.files; }
  platform::Console& console() { return platform.console; }
  platform::Keys& keys() { return platform.keys; }
  platform::Clock& clock() { return platform.clock; }
  platform::Runner& runner() { return platform.runner; }

  platform::Platform& platform;
  Configuration config;
  WorkingValues working;
  ActivityLog log;

 private:
  std::string stage_;
};

// Load configuration: reads TLM-IBBS.CFG (marker ERROR:001; a file of fewer
// than 2 bytes is a failure and is left behind), decides the mode, derives
// the working values, opens the activity log (ERROR:002) and draws the
// banner with its status box.
void LoadConfiguration(Run& run);

}  // namespace core

#endif  // CORE_RUN_H_
