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

// Three zero-filled numbers of the given widths with `separator` between
// them (the middle one two digits wide), as printf would give them; built
// digit by digit unless a number is negative.
std::string ThreeNumbers(int a, int a_width, int b, int c, int c_width,
                         char separator) {
  std::string text(a_width + 1 + 2 + 1 + c_width, separator);
  if (PutDigits(&text[0], a, a_width) && PutDigits(&text[a_width + 1], b, 2) &&
      PutDigits(&text[a_width + 4], c, c_width)) {
    return text;
  }
  char formatted[40];
  std::snprintf(formatted, sizeof formatted, "%0*d%c%02d%c%0*d", a_width, a,
                separator, b, separator, c_width, c);
  return formatted;
}

}  // namespace

// Both texts are made for every log line, packet and message: built digit
// by digit, without the formatting machinery.
std::string DateText(platform::Clock& clock) {
  platform::DateTime now = clock.Now();
  return ThreeNumbers(now.month % 100, 2, now.day % 100, now.year % 10000, 4,
                      '-');
}

std::string TimeText(platform::Clock& clock) {
  platform::DateTime now = clock.Now();
  return ThreeNumbers(now.hour % 100, 2, now.minute % 100, now.second % 100, 2,
                      ':');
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
