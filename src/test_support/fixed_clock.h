#ifndef TEST_SUPPORT_FIXED_CLOCK_H_
#define TEST_SUPPORT_FIXED_CLOCK_H_

#include "platform/clock.h"

namespace test_support {

// A clock that always tells the same moment, for tests.
class FixedClock : public platform::Clock {
 public:
  FixedClock() { now_ = {2004, 3, 5, 14, 5, 9, 0.25}; }
  platform::DateTime Now() override { return now_; }
  void Set(const platform::DateTime& now) { now_ = now; }

 private:
  platform::DateTime now_;
};

}  // namespace test_support

#endif  // TEST_SUPPORT_FIXED_CLOCK_H_
