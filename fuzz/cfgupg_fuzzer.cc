// CFGUPG over a TLM-IBBS.CFG of any bytes.

#include <cstdint>
#include <sstream>
#include <string>

#include "cfgupg.h"
#include "core/address.h"
#include "core/text.h"
#include "fuzz_site.h"
#include "test_support/test_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string old_file = fuzz::Input(data, size);
  test_support::TestPlatform host;
  host.files.Put("TLM-IBBS.CFG", old_file);
  std::ostringstream err;
  const int code = ConfigUpgradeMain(host.platform, err);
  fuzz::Expect(code == 0 || code == 1, "exit code");
  const std::string converted = host.files.Get("TLM-IBBS.CFG");
  if (code != 0) {
    fuzz::Expect(converted == old_file, "refused file changed");
    return 0;
  }

  // Converted in place: the fields up to the BBS name byte for byte, the
  // name cut to 34 bytes, the flag off, the Node ID derived, the tail kept.
  std::string old_record = old_file.substr(0, 510);
  old_record.resize(510, '\0');
  fuzz::Expect(
      converted.size() == (old_file.size() > 516 ? old_file.size() : 516),
      "length");
  fuzz::Expect(converted.substr(0, 509) == old_record.substr(0, 509),
               "fields changed");
  fuzz::Expect(converted[509] == '\0', "multi co-ordinator flag left on");
  fuzz::Expect(converted.substr(510, 6) ==
                   core::Fixed(core::DeriveNodeId(old_record.substr(0, 35)), 6),
               "Node ID");
  if (old_file.size() > 516) {
    fuzz::Expect(converted.substr(516) == old_file.substr(516), "tail changed");
  }
  return 0;
}
