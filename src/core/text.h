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

// Little-endian integers inside record buffers.
int16_t GetInt16(std::string_view record, size_t offset);
int32_t GetInt32(std::string_view record, size_t offset);
void PutInt16(std::string& record, size_t offset, int16_t value);
void PutInt32(std::string& record, size_t offset, int32_t value);

// A fixed field of `width` bytes at `offset`: the text's first bytes, then
// blanks to the width. A longer text is cut without notice.
void SetField(std::string& record, size_t offset, size_t width,
              std::string_view text);
// All `width` bytes of the field, padding included.
std::string GetField(std::string_view record, size_t offset, size_t width);
// A text of its first `width` bytes padded with blanks.
std::string Fixed(std::string_view text, size_t width);

// Where a field lies in a record: its byte offset and its width. Each
// record layout names its fields once with these; readers, writers, tests
// and fuzz targets all go through the names.
struct Field {
  size_t offset;
  size_t width;

  // The offset of the byte just behind the field.
  constexpr size_t end() const { return offset + width; }
  // The field's bytes in a record at least end() bytes long.
  constexpr std::string_view In(std::string_view record) const {
    return record.substr(offset, width);
  }
};

// The same operations with a named field.
inline std::string GetField(std::string_view record, Field field) {
  return GetField(record, field.offset, field.width);
}
inline void SetField(std::string& record, Field field, std::string_view text) {
  SetField(record, field.offset, field.width, text);
}
inline int16_t GetInt16(std::string_view record, Field field) {
  return GetInt16(record, field.offset);
}
inline int32_t GetInt32(std::string_view record, Field field) {
  return GetInt32(record, field.offset);
}
inline void PutInt16(std::string& record, Field field, int16_t value) {
  PutInt16(record, field.offset, value);
}
inline void PutInt32(std::string& record, Field field, int32_t value) {
  PutInt32(record, field.offset, value);
}

}  // namespace core

#endif  // CORE_TEXT_H_
