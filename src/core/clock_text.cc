#include "core/clock_text.h"

#include <cstdio>

namespace core {

std::string DateText(platform::Clock& clock) {
  platform::DateTime now = clock.Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.month % 100,
                now.day % 100, now.year % 10000);
  return text;
}

std::string TimeText(platform::Clock& clock) {
  platform::DateTime now = clock.Now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour % 100,
                now.minute % 100, now.second % 100);
  return text;
}

double ClockSeconds(platform::Clock& clock) {
  platform::DateTime now = clock.Now();
  return now.hour * 3600.0 + now.minute * 60.0 + now.second + now.fraction;
}

double Random::Next() {
  if (!seeded_) {
    // Hundredths of a second since midnight make the seed, so two runs a
    // moment apart still draw different numbers.
    generator_.seed(static_cast<uint32_t>(ClockSeconds(clock_) * 100));
    seeded_ = true;
  }
  return std::generate_canonical<double, 53>(generator_);
}

}  // namespace core
