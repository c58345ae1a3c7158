// TLM-IBBS.CFG of any bytes under a league cycle: -IBBSIN, -IBBSOUT and
// -RESET run one after the other on one installation, each loading the
// configuration the input holds (node or co-ordinator, as its flag says).

#include <cstdint>
#include <string>

#include "fuzz_site.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string configuration = fuzz::Input(data, size);
  fuzz::Site site(false);
  site.Furnish();
  site.Run("-IBBSIN", configuration);
  site.Run("-IBBSOUT", configuration);
  site.host.keys.Type(" ");  // the reset's closing key
  site.Run("-RESET", configuration);
  return 0;
}
