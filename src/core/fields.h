#ifndef CORE_FIELDS_H_
#define CORE_FIELDS_H_

// Binary fields inside record buffers: little-endian integers, fixed text
// fields, and the records of a run of records read at once.

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The first `length` bytes, NUL bytes past their end: a record cut short
// by the end of its file reads as the file would, NULs where it stops.
std::string Padded(std::string_view bytes, size_t length);

// Record n (from 1) of consecutive records of `length` bytes; shorter, or
// empty, where the bytes end.
inline std::string_view RecordIn(std::string_view bytes, uint64_t n,
                                 size_t length) {
  const uint64_t at = (n - 1) * length;
  return at < bytes.size() ? bytes.substr(at, length) : std::string_view();
}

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

#endif  // CORE_FIELDS_H_
