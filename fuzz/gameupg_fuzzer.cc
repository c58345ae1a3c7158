// GAMEUPG over game data files of any bytes. The first input byte is the
// length of TOLM.GBL, the second says which leftovers of an earlier run
// lie beside it (bit 0 TOLM.NEW, bit 1 TOLMGBL.OLD, bit 2 TOLMDAT.OLD),
// and the rest is TOLM.DAT.

#include <cstdint>
#include <sstream>
#include <string>

#include "core/text.h"
#include "fuzz_site.h"
#include "gameupg.h"
#include "platform/test_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string rest = fuzz::Input(data + 2, size - 2, 8192);
  const std::string global = rest.substr(0, data[0]);
  const std::string user = rest.substr(global.size());
  const int leftovers = data[1];

  platform::TestPlatform host;
  host.files.Put("TOLM.GBL", global);
  host.files.Put("TOLM.DAT", user);
  if (leftovers & 1) host.files.Put("TOLM.NEW", std::string(200, 'n'));
  if (leftovers & 2) host.files.Put("TOLMGBL.OLD", "old");
  if (leftovers & 4) host.files.Put("TOLMDAT.OLD", "old");
  std::ostringstream err;
  const int code = GameUpgradeMain(host.platform, err);
  fuzz::Expect(code == 0 || code == 1, "exit code");
  if (code != 0) return 0;

  // Converted: the old files kept as backups, the new ones in place.
  fuzz::Expect(host.files.Get("TOLMGBL.OLD") == global, "global backup");
  fuzz::Expect(host.files.Get("TOLMDAT.OLD") == user, "user backup");
  const std::string converted = host.files.Get("TOLM.GBL");
  fuzz::Expect(converted.size() >= 92, "short global record");
  std::string old_global = global.substr(0, 88);
  old_global.resize(88, '\0');
  fuzz::Expect(converted.substr(0, 88) == old_global, "global fields changed");
  const int32_t random = core::GetInt32(converted, 88);
  fuzz::Expect(random >= 1 && random <= 50000, "random number out of range");
  const std::string users = host.files.Get("TOLM.DAT");
  fuzz::Expect(users.size() >= user.size() / 59 * 88, "user records lost");
  for (size_t n = 0; n < user.size() / 59; ++n) {
    const std::string record = users.substr(n * 88, 88);
    fuzz::Expect(record.substr(0, 29) == user.substr(n * 59, 29) &&
                     record.substr(35, 24) == user.substr(n * 59 + 35, 24),
                 "user fields changed");
    fuzz::Expect(record.substr(29, 2) == "YN" && record[85] == 'N', "new user flags");
  }
  return 0;
}
