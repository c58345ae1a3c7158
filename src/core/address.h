#ifndef CORE_ADDRESS_H_
#define CORE_ADDRESS_H_

#include <optional>
#include <string>
#include <string_view>

namespace core {

// A network address zone:net/node as the parser reads it: each part is a
// text number, so a point address such as 2:250/1.5 has node 1.5.
struct Address {
  double zone = 0;
  double net = 0;
  double node = 0;
};

// Splits an address text at its last ":" and last "/". A text without a
// "/", or without a ":" before its "/", is malformed: a failure.
Address ParseAddress(std::string_view text);
// The same split; nullopt where ParseAddress fails.
std::optional<Address> TryParseAddress(std::string_view text);

// Whether the parts of a parsed address fit the signed 16-bit fields that
// own_zone, own_net, own_node and the node records store them in.
bool FitsAddressFields(const Address& address);

// Whether a typed address has the form zone:net/node with an optional
// .point, in digits, blanks around it allowed (1:234/56, 1:234/56.7), and
// parts that fit their fields. Every such text parses.
bool WellFormedAddress(std::string_view text);

// The Node ID of an address text, up to the 6 characters a node_id field
// keeps (or more: callers store it into a 6-byte field, which cuts it).
// The text is trimmed right and upper-cased; leading blanks count.
std::string DeriveNodeId(std::string_view address);

}  // namespace core

#endif  // CORE_ADDRESS_H_
