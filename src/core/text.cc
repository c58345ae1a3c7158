/*
 * Works on byte strings and numbers with no state shared between calls: each call gives a new
 * string or number made from its arguments alone. Trimming, cutting and padding work on single
 * bytes, so NUL and bytes above 127 pass through unchanged. The 16-bit conversion rounds and
 * checks through the same two helpers, so the test and the stored value cannot disagree. Substring
 * and ToInt16 throw Failure on what they cannot take, while TextNumber gives 0 for a text without
 * digits.
 */
#include "core/text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/failure.h"

namespace core {

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string TrimLeft(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && text[begin] == ' ') ++begin;
  return std::string(text.substr(begin));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    // A plain range test, not toupper, so the locale cannot change a byte such as 0xE4.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string Substring(std::string_view text, long start, long count) {
  if (start < 1) throw Failure("substring: start below 1");
  if (count < 0) throw Failure("substring: negative count");
  size_t from = static_cast<size_t>(start - 1);
  // Needed before substr, which throws when the start lies beyond the end; a count that is too
  // long it cuts by itself.
  if (from >= text.size()) return "";
  return std::string(text.substr(from, static_cast<size_t>(count)));
}

std::string Substring(std::string_view text, long start) {
  if (start < 1) throw Failure("substring: start below 1");
  size_t from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return "";
  return std::string(text.substr(from));
}

std::string VersionText(std::span<const int16_t, 3> version) {
  return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
         std::to_string(version[2]);
}

std::string NumberText(int64_t value) {
  std::string digits = std::to_string(value);
  return value >= 0 ? " " + digits : digits;
}

std::string NumberText(double value) {
  // Below 1e15 a whole double converts to int64_t exactly, so 3.0 gives " 3"; 1e15 itself prints
  // as " 1e+15".
  if (std::isfinite(value) && value == std::trunc(value) &&
      std::fabs(value) < 1e15) {
    return NumberText(static_cast<int64_t>(value));
  }
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string text(buffer);
  return value >= 0 ? " " + text : text;
}

double TextNumber(std::string_view text) {
  // Gather the number's bytes with the skipped white space left out, in a
  // form strtod reads; the scan rules decide what belongs to it.
  std::string number;
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' ||
                               text[i] == '\n' || text[i] == '\r')) {
      ++i;
    }
  };
  auto digits = [&] {
    int count = 0;
    // White space is skipped before each digit test, so "1 2" gathers "12".
    for (skip(); i < text.size() && text[i] >= '0' && text[i] <= '9'; skip()) {
      number += text[i++];
      ++count;
    }
    return count;
  };
  skip();
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    number += text[i++];
  int mantissa = digits();
  skip();
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    mantissa += digits();
  }
  if (mantissa == 0) return 0;
  skip();
  if (i < text.size() &&
      (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    // strtod does not know the "D" exponent, so either letter is written as "e".
    std::string mark = "e";
    ++i;
    skip();
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
      mark += text[i++];
    size_t before = number.size();
    number += mark;
    // An exponent without digits is dropped again: "3E" is read as "3".
    if (digits() == 0) number.resize(before);
  }
  return std::strtod(number.c_str(), nullptr);
}

double RoundHalfEven(double value) { return std::nearbyint(value); }

bool FitsInt16(double value) {
  const double rounded = RoundHalfEven(value);
  // Tested after rounding: 32767.4 fits, 32767.5 becomes 32768 and does not. NaN fails both
  // comparisons.
  return rounded >= -32768 && rounded <= 32767;
}

int16_t ToInt16(double value) {
  if (!FitsInt16(value)) {
    throw Failure("overflow: " + NumberText(value) + " does not fit 16 bits");
  }
  return static_cast<int16_t>(RoundHalfEven(value));
}

std::string Fixed(std::string_view text, size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

}  // namespace core
