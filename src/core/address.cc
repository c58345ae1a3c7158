/*
 * Turns zone:net/node text into numbers or into a Node ID. TryParseAddress is lenient and checks
 * no ranges; ParseAddress turns its empty result into a Failure, and WellFormedAddress also
 * demands plain digits and numbers that fit. DeriveNodeId works on the characters alone, without
 * parsing them.
 */
#include "core/address.h"

#include <cstdint>

#include "core/failure.h"
#include "core/text.h"

namespace core {

std::optional<Address> TryParseAddress(std::string_view text) {
  Address address;
  long colon = 0;  // position just past the last ":" so far; 0 while unknown
  long slash = 0;
  for (long i = 1; i <= static_cast<long>(text.size()); ++i) {
    char c = text[i - 1];
    if (c == ':') {
      colon = i + 1;
      // In "1:2/3" the ":" sets colon to 3 and zone to 1, then the "/" sets slash to 5 and net to
      // 2. A repeated separator overwrites the earlier result.
      address.zone = TextNumber(Substring(text, 1, i - 1));
    } else if (c == '/') {
      // A "/" with no ":" before it leaves the net without a start.
      if (colon == 0) return std::nullopt;
      slash = i + 1;
      address.net = TextNumber(Substring(text, colon, i - colon));
    }
  }
  if (slash == 0) return std::nullopt;
  address.node = TextNumber(Substring(text, slash));
  return address;
}

Address ParseAddress(std::string_view text) {
  std::optional<Address> address = TryParseAddress(text);
  if (!address) {
    throw Failure("address \"" + std::string(text) +
                  "\" is not of the form zone:net/node");
  }
  return *address;
}

bool FitsAddressFields(const Address& address) {
  return FitsInt16(address.zone) && FitsInt16(address.net) &&
         FitsInt16(address.node);
}

bool WellFormedAddress(std::string_view text) {
  const std::string s = Trim(text);
  size_t i = 0;
  // Digits up to the separator `end` ('\0': the end of the text).
  auto part = [&](char end) {
    const size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start) return false;
    if (end == '\0') return i == s.size();
    if (i == s.size() || s[i] != end) return false;
    ++i;
    return true;
  };
  if (!part(':') || !part('/')) return false;
  // The point is optional, but with one, as in "1:2/3.4", digits must stand on both sides of it.
  const size_t point = s.find('.', i);
  if (point == std::string::npos) {
    if (!part('\0')) return false;
  } else if (!part('.') || !part('\0')) {
    return false;
  }
  // Digits alone set no upper bound, so the values are still checked against the 16-bit fields.
  std::optional<Address> address = TryParseAddress(s);
  return address && FitsAddressFields(*address);
}

std::string DeriveNodeId(std::string_view address) {
  std::string s = Upper(TrimRight(address));
  // 32-bit two's complement arithmetic that wraps, done unsigned.
  uint32_t length = static_cast<uint32_t>(s.size());
  uint32_t total = 0;
  uint32_t product = 0;
  for (unsigned char c : s) {
    total += c;
    // Overwritten on each pass, so what remains is the length times the last character times the
    // sum of all characters. "12" gives 2 * 50 * 99 = 9900 and the ID 990099; an empty address
    // gives 999999.
    product = length * c * total;
  }
  int32_t id = static_cast<int32_t>(999999u - product);
  return TrimLeft(NumberText(static_cast<int64_t>(id)));
}

}  // namespace core
