#include "core/address.h"

#include <cstdint>

#include "core/text.h"

namespace core {

Address ParseAddress(std::string_view text) {
  Address address;
  long colon = 0;  // position just past the last ":" so far; 0 while unknown
  long slash = 0;
  for (long i = 1; i <= static_cast<long>(text.size()); ++i) {
    char c = text[i - 1];
    if (c == ':') {
      colon = i + 1;
      address.zone = TextNumber(Substring(text, 1, i - 1));
    } else if (c == '/') {
      slash = i + 1;
      // With no ":" seen yet the start is 0, and the substring fails.
      address.net = TextNumber(Substring(text, colon, i - colon));
    }
  }
  address.node = TextNumber(Substring(text, slash));
  return address;
}

std::string DeriveNodeId(std::string_view address) {
  std::string s = Upper(TrimRight(address));
  // 32-bit two's complement arithmetic that wraps, done unsigned.
  uint32_t length = static_cast<uint32_t>(s.size());
  uint32_t total = 0;
  uint32_t product = 0;
  for (unsigned char c : s) {
    total += c;
    product = length * c * total;
  }
  int32_t id = static_cast<int32_t>(999999u - product);
  return TrimLeft(NumberText(static_cast<int64_t>(id)));
}

}  // namespace core
