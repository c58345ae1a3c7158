// Text numbers of any bytes: TextNumber, its 16-bit rounding, and the
// number text of the value read back.

#include <cmath>
#include <cstdint>
#include <string>

#include "core/failure.h"
#include "core/text.h"
#include "fuzz_site.h"

namespace {

// The blanks, tabs, CR and LF that TextNumber skips wherever they stand.
std::string WithoutSkipped(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') kept += c;
  }
  return kept;
}

bool Same(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Input(data, size);
  const double value = core::TextNumber(text);
  fuzz::Expect(Same(value, core::TextNumber(WithoutSkipped(text))),
               "skipped bytes change the value");

  try {
    const int16_t stored = core::ToInt16(value);
    fuzz::Expect(stored == core::RoundHalfEven(value),
                 "16-bit value is not the rounded one");
    fuzz::Expect(std::fabs(value - stored) <= 0.5,
                 "16-bit value is not the nearest");
    fuzz::Expect(core::TextNumber(core::NumberText(int64_t{stored})) == stored,
                 "16-bit number text does not read back");
  } catch (const core::Failure&) {
    // Outside 16 bits (or not a number): the overflow that ends a run.
    const double rounded = core::RoundHalfEven(value);
    fuzz::Expect(!(rounded >= -32768 && rounded <= 32767),
                 "in-range value refused");
  }

  if (std::isfinite(value)) {
    const double back = core::TextNumber(core::NumberText(value));
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
      fuzz::Expect(back == value, "whole number text does not read back");
    } else {
      // Fifteen significant digits are kept.
      fuzz::Expect(std::fabs(back - value) <= std::fabs(value) * 1e-14,
                   "number text reads back too far off");
    }
  }
  return 0;
}
