#ifndef CORE_CLOCK_TEXT_H_
#define CORE_CLOCK_TEXT_H_

#include <random>
#include <string>

#include "platform/clock.h"

namespace core {

// The current local date as "mm-dd-yyyy" (10 bytes).
std::string DateText(platform::Clock& clock);
// The current local time as "hh:mm:ss" on the 24-hour clock (8 bytes).
std::string TimeText(platform::Clock& clock);
// Seconds since midnight, with the fraction of the current second.
double ClockSeconds(platform::Clock& clock);

// Uniform numbers from 0 (included) to 1 (excluded), the generator seeded
// once from clock seconds before the first number.
class Random {
 public:
  explicit Random(platform::Clock& clock) : clock_(clock) {}
  double Next();

 private:
  platform::Clock& clock_;
  bool seeded_ = false;
  std::mt19937 generator_;
};

}  // namespace core

#endif  // CORE_CLOCK_TEXT_H_
