#ifndef CORE_TEXT_H_
#define CORE_TEXT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core {

// Texts are byte strings (any value 0 to 255). Only the blank (0x20) is
// trimmed; NUL, tab and other bytes stay.
std::string TrimRight(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string Trim(std::string_view text);
// a to z become A to Z; every other byte is kept.
std::string Upper(std::string_view text);

// From position `start` (from 1), at most `count` bytes; the empty text when
// `start` lies beyond the end. A start below 1 or a negative count fails.
std::string Substring(std::string_view text, long start, long count);
std::string Substring(std::string_view text, long start);  // to the end

// "1.5.0": major, minor and patch with points between.
std::string VersionText(std::span<const int16_t, 3> version);

// Decimal text: a blank before a value of 0 or more, "-" before a negative.
std::string NumberText(int64_t value);
// Whole values print without a decimal point.
std::string NumberText(double value);

// The numeric value of a text: blanks, tabs, CR and LF are skipped wherever
// they stand; then a sign, digits, a decimal point and digits, an exponent
// ("E" or "D", either case) with sign and digits; the scan stops at the
// first byte that cannot continue the number. No digit gives 0.
double TextNumber(std::string_view text);

// Nearest whole number, halves to the even neighbour (2.5 gives 2).
double RoundHalfEven(double value);
// The value rounded into a signed 16-bit field; outside the field's range
// it is a failure (an overflow).
int16_t ToInt16(double value);
// Whether ToInt16 takes the value without failing.
bool FitsInt16(double value);

// A text of its first `width` bytes padded with blanks.
std::string Fixed(std::string_view text, size_t width);

}  // namespace core

#endif  // CORE_TEXT_H_
