// Network addresses of any bytes: ParseAddress with the 16-bit parts a
// node record stores, and the Node ID that DeriveNodeId gives.

#include <cstdint>
#include <optional>
#include <string>

#include "core/address.h"
#include "core/failure.h"
#include "core/text.h"
#include "fuzz_site.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Input(data, size);

  // Malformed exactly when there is no "/", or a "/" comes before any ":".
  const size_t colon = text.find(':');
  const size_t slash = text.find('/');
  const bool malformed =
      slash == std::string::npos || colon == std::string::npos || slash < colon;
  // What the editor takes as typed always parses and fits its fields.
  if (core::WellFormedAddress(text)) {
    const std::optional<core::Address> typed = core::TryParseAddress(text);
    fuzz::Expect(typed && core::FitsAddressFields(*typed),
                 "typed address that the save cannot store");
  }
  try {
    const core::Address address = core::ParseAddress(text);
    fuzz::Expect(!malformed, "malformed address accepted");
    for (double part : {address.zone, address.net, address.node}) {
      try {
        core::ToInt16(part);
      } catch (const core::Failure&) {
        // A part outside 16 bits: the overflow that ends a run.
      }
    }
  } catch (const core::Failure&) {
    fuzz::Expect(malformed, "well-formed address refused");
  }

  const std::string id = core::DeriveNodeId(text);
  fuzz::Expect(!id.empty() && id.size() <= 11,
               "Node ID of " + std::to_string(id.size()) + " characters");
  for (size_t i = 0; i < id.size(); ++i) {
    const bool digit = id[i] >= '0' && id[i] <= '9';
    fuzz::Expect(digit || (i == 0 && id[i] == '-' && id.size() > 1),
                 "Node ID character");
  }
  fuzz::Expect(id == core::DeriveNodeId(core::Upper(core::TrimRight(text))),
               "Node ID depends on letter case or trailing blanks");
  return 0;
}
