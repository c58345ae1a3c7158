#include "core/clock_text.h"

#include <cstdio>

namespace core {

namespace {

// Writes `value` as `width` digits, zero-filled, at `out`; false when it
// does not fit them (left to the general formatting).
bool PutDigits(char* out, int value, int width) {
  if (value < 0) return false;
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return value == 0;
}

}  // namespace

// Both texts are made for every log line, packet and message: built digit
// by digit, without the formatting machinery.
std::string DateText(platform::Clock& clock) {
  platform::DateTime now = clock.Now();
  std::string text = "00-00-0000";
  if (PutDigits(&text[0], now.month % 100, 2) &&
      PutDigits(&text[3], now.day % 100, 2) &&
      PutDigits(&text[6], now.year % 10000, 4)) {
    return text;
  }
  char formatted[16];
  std::snprintf(formatted, sizeof formatted, "%02d-%02d-%04d", now.month % 100,
                now.day % 100, now.year % 10000);
  return formatted;
}

std::string TimeText(platform::Clock& clock) {
  platform::DateTime now = clock.Now();
  std::string text = "00:00:00";
  if (PutDigits(&text[0], now.hour % 100, 2) &&
      PutDigits(&text[3], now.minute % 100, 2) &&
      PutDigits(&text[6], now.second % 100, 2)) {
    return text;
  }
  char formatted[16];
  std::snprintf(formatted, sizeof formatted, "%02d:%02d:%02d", now.hour % 100,
                now.minute % 100, now.second % 100);
  return formatted;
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
