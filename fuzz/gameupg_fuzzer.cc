// GAMEUPG over game data files of any bytes, also as an earlier run that
// stopped part way may have left them. The first input byte is the length
// of TOLM.GBL, the second says what lies in the directory (bit 0 TOLM.NEW,
// 92 bytes long when bit 5 is set and 200 otherwise; bit 1 TOLMGBL.OLD;
// bit 2 TOLMDAT.OLD; bit 3 no TOLM.GBL; bit 4 no TOLM.DAT), and the rest
// is TOLM.DAT.
//
// Whatever happens, no old data is lost: each file's bytes are still under
// its own name or its backup name. A completed run leaves no TOLM.NEW, and
// each file it converted is kept as its backup beside the new layout.

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "core/fields.h"
#include "fuzz_site.h"
#include "gameupg.h"
#include "test_support/test_platform.h"
#include "upgrade/game_upgrade.h"

namespace {

constexpr char kOldBackup[] = "old";

// The bytes of a file, or nothing when it is not there.
std::optional<std::string> Bytes(const test_support::TestPlatform& host,
                                 const char* name) {
  if (!host.files.Has(name)) return std::nullopt;
  return host.files.Get(name);
}

void CheckKept(const test_support::TestPlatform& host, const std::string& bytes,
               const char* name, const char* backup) {
  fuzz::Expect(Bytes(host, name) == bytes || Bytes(host, backup) == bytes,
               std::string(name) + " lost");
}

void CheckConvertedGlobal(const std::string& converted,
                          const std::string& old) {
  std::string old_record = old.substr(0, 88);
  old_record.resize(88, '\0');
  fuzz::Expect(converted.substr(0, 88) == old_record, "global fields changed");
  const int32_t random = core::GetInt32(converted, 88);
  fuzz::Expect(random >= 1 && random <= 50000, "random number out of range");
}

void CheckConvertedUsers(const std::string& converted, const std::string& old) {
  const size_t records = old.size() / 59;
  fuzz::Expect(converted.size() == records * 88, "user records lost or added");
  for (size_t n = 0; n < records; ++n) {
    const std::string record = converted.substr(n * 88, 88);
    fuzz::Expect(record.substr(0, 29) == old.substr(n * 59, 29) &&
                     record.substr(35, 24) == old.substr(n * 59 + 35, 24),
                 "user fields changed");
    fuzz::Expect(record.substr(29, 2) == "YN" && record[85] == 'N',
                 "new user flags");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string rest = fuzz::Input(data + 2, size - 2, fuzz::kMaxInput - 2);
  const std::string global = rest.substr(0, data[0]);
  const std::string users = rest.substr(global.size());
  const int lying = data[1];
  const bool has_global = (lying & 8) == 0;
  const bool has_users = (lying & 16) == 0;
  const std::string scratch(lying & 32 ? 92 : 200, 'n');

  test_support::TestPlatform host;
  if (has_global) host.files.Put(upgrade::kGlobalFile, global);
  if (has_users) host.files.Put(upgrade::kUserFile, users);
  if (lying & 1) host.files.Put(upgrade::kScratchFile, scratch);
  if (lying & 2) host.files.Put(upgrade::kGlobalBackup, kOldBackup);
  if (lying & 4) host.files.Put(upgrade::kUserBackup, kOldBackup);
  std::ostringstream err;
  const int code = GameUpgradeMain(host.platform, err);
  fuzz::Expect(code == 0 || code == 1, "exit code");

  if (has_global)
    CheckKept(host, global, upgrade::kGlobalFile, upgrade::kGlobalBackup);
  if (has_users)
    CheckKept(host, users, upgrade::kUserFile, upgrade::kUserBackup);
  if (code != 0) return 0;

  fuzz::Expect(!host.files.Has(upgrade::kScratchFile),
               "TOLM.NEW left by a completed run");
  const std::string converted = host.files.Get(upgrade::kGlobalFile);
  fuzz::Expect(
      converted.size() == 92,
      "global record of " + std::to_string(converted.size()) + " bytes");
  if (!has_global) {
    // Finished the rename of a converted record left in TOLM.NEW.
    fuzz::Expect(converted == scratch &&
                     Bytes(host, upgrade::kGlobalBackup) == kOldBackup,
                 "global rename not finished");
  } else if (Bytes(host, upgrade::kGlobalBackup) == global) {
    CheckConvertedGlobal(converted, global);
  } else {
    fuzz::Expect(converted == global, "converted global record changed");
  }

  if (!has_users && Bytes(host, upgrade::kUserBackup) == kOldBackup) {
    fuzz::Expect(host.files.Get(upgrade::kUserFile) == scratch,
                 "user rename not finished");
  } else {
    // No TOLM.DAT converts as an empty one.
    fuzz::Expect(Bytes(host, upgrade::kUserBackup) == (has_users ? users : ""),
                 "user backup");
    CheckConvertedUsers(host.files.Get(upgrade::kUserFile),
                        has_users ? users : "");
  }
  return 0;
}
