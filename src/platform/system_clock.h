#ifndef PLATFORM_SYSTEM_CLOCK_H_
#define PLATFORM_SYSTEM_CLOCK_H_

#include <ctime>

#include "platform/clock.h"

namespace platform {

// The host's clock in local time, with the fraction of the second.
class SystemClock : public Clock {
 public:
  DateTime Now() override;

 private:
  // The local time of the last second converted: a run that asks many
  // times a second converts each second once.
  time_t converted_second_ = -1;
  DateTime converted_;
};

}  // namespace platform

#endif  // PLATFORM_SYSTEM_CLOCK_H_
