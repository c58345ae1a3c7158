#ifndef TEST_SUPPORT_FIXED_CLOCK_H_
#define TEST_SUPPORT_FIXED_CLOCK_H_

#include "platform/clock.h"

namespace platform {

// A clock that always tells the same moment, for tests.
class FixedClock : public Clock {
 public:
  FixedClock() { now_ = {2004, 3, 5, 14, 5, 9, 0.25}; }
  DateTime Now() override { return now_; }
  void Set(const DateTime& now) { now_ = now; }

 private:
  DateTime now_;
};

}  // namespace platform

#endif  // TEST_SUPPORT_FIXED_CLOCK_H_
