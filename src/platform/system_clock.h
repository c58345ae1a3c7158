#ifndef PLATFORM_SYSTEM_CLOCK_H_
#define PLATFORM_SYSTEM_CLOCK_H_

#include "platform/clock.h"

namespace platform {

// The host's clock in local time, with the fraction of the second.
class SystemClock : public Clock {
 public:
  DateTime Now() override;
};

}  // namespace platform

#endif  // PLATFORM_SYSTEM_CLOCK_H_
