/*
 * Moves integers and texts in and out of record buffers byte by byte, so the stored form does not
 * depend on the machine's byte order. The integer functions do not check offsets: the caller must
 * pass a record that holds the whole field, which Padded can ensure for a short one.
 */
#include "core/fields.h"

namespace core {

std::string Padded(std::string_view bytes, size_t length) {
  std::string padded(bytes.substr(0, length));
  padded.resize(length, '\0');
  return padded;
}

int16_t GetInt16(std::string_view record, size_t offset) {
  // Going through unsigned char keeps a byte of 0x80 or more from sign-extending over its
  // neighbour: FE FF gives 0xFFFE, which is -2.
  auto byte = [&](size_t k) {
    return static_cast<uint16_t>(
        static_cast<unsigned char>(record[offset + k]));
  };
  return static_cast<int16_t>(byte(0) | (byte(1) << 8));
}

int32_t GetInt32(std::string_view record, size_t offset) {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) {
    value |=
        static_cast<uint32_t>(static_cast<unsigned char>(record[offset + k]))
        << (8 * k);
  }
  return static_cast<int32_t>(value);
}

void PutInt16(std::string& record, size_t offset, int16_t value) {
  uint16_t bits = static_cast<uint16_t>(value);
  record[offset] = static_cast<char>(bits & 0xFF);
  record[offset + 1] = static_cast<char>(bits >> 8);
}

void PutInt32(std::string& record, size_t offset, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  for (size_t k = 0; k < 4; ++k) {
    record[offset + k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
  }
}

void SetField(std::string& record, size_t offset, size_t width,
              std::string_view text) {
  size_t n = text.size() < width ? text.size() : width;
  // Both replacements put in as many bytes as they take out, so the record keeps its length: abc
  // in a 6-byte field is 3 bytes of text and 3 blanks.
  record.replace(offset, n, text.substr(0, n));
  record.replace(offset + n, width - n, width - n, ' ');
}

std::string GetField(std::string_view record, size_t offset, size_t width) {
  return std::string(record.substr(offset, width));
}

}  // namespace core
