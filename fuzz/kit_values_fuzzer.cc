// The values a sysop hands the kit, of any bytes: three lines, taken as an
// address, a HOST:PORT and a session password. What the kit accepts reads
// back as it was given: an address printed and checked again is the same
// and the module's parser reads the same parts; a node line written of the
// three reads back as those three, with no word binkd takes for an option;
// and a line that holds the password, redacted, holds it no more.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/failure.h"
#include "fuzz_site.h"
#include "kit/bbs/bbs.h"
#include "kit/bbs/context.h"
#include "kit/bbs/values.h"
#include "kit/mail/binkd/binkd_settings.h"
#include "kit/mail/mail_settings.h"

namespace {

template <typename Check>
auto Accepted(Check check) -> std::optional<decltype(check())> {
  try {
    return check();
  } catch (const kit::KitError&) {
    return std::nullopt;
  }
}

void AddressReadsBack(const std::string& given) {
  const auto address =
      Accepted([&] { return kit::CheckAddress(given, "--address"); });
  if (!address) return;
  fuzz::Expect(kit::CheckAddress(*address, "--address") == *address,
               "an address printed does not check as itself");
  const std::optional<kit::Fido> fido = kit::ParseFido(*address);
  fuzz::Expect(fido && fido->Text() == *address,
               "an address printed reads back otherwise");
  try {
    const core::Address parsed = core::ParseAddress(*address);
    fuzz::Expect(parsed.zone == fido->zone && parsed.net == fido->net &&
                     parsed.node == fido->node,
                 "the module reads " + *address + " otherwise than the kit");
  } catch (const core::Failure&) {
    fuzz::Broken("the module refuses the address " + *address);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Input(data, size);
  std::vector<std::string> lines(3);
  size_t at = 0;
  for (std::string& line : lines) {
    const size_t end = std::min(text.find('\n', at), text.size());
    if (at < text.size()) line = text.substr(at, end - at);
    at = end + 1;
  }
  AddressReadsBack(lines[0]);

  const auto host =
      Accepted([&] { return kit::CheckHostPort(lines[1], "--host"); });
  const auto password = Accepted([&] { return kit::CheckPassword(lines[2]); });
  if (!host || !password) return 0;
  fuzz::Expect(host->host.front() != '-', "a host binkd reads as an option");

  const std::string line = kit::NodeLineFor("1:234/6", host->Text(), *password);
  const std::vector<kit::NodeLine> nodes =
      kit::ReadNodes("# settings\n" + line + "\n");
  fuzz::Expect(nodes.size() == 1, "a node line written is not one node line");
  fuzz::Expect(nodes[0].address == "1:234/6" && nodes[0].host == host->Text() &&
                   nodes[0].password == *password && nodes[0].options.empty(),
               "a node line written reads back otherwise: " + line);

  // The password wherever it stands in a line the kit shows.
  for (const std::string& shown :
       {line, *password + *password, "x" + *password + "y",
        lines[0] + *password + lines[1]}) {
    const std::string redacted = kit::RedactSecrets(shown, {*password});
    fuzz::Expect(redacted.find(*password) == std::string::npos,
                 "a redacted line still holds the password");
  }
  return 0;
}
