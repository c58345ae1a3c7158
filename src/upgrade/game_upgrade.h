#ifndef UPGRADE_GAME_UPGRADE_H_
#define UPGRADE_GAME_UPGRADE_H_

// The game's data files before and from version 1.5.0. Integers are signed
// little-endian, texts blank-padded; the fields mean what the game says.
//
// Global record, TOLM.GBL (88 bytes old, 92 bytes new):
//   offset width encoding
//        0    10 text            copied
//       10     4 32-bit integer  copied
//       14    35 text            copied
//       49    35 text            copied
//       84     4 32-bit integer  copied
//       88     4 32-bit integer  new: a random number from 1 to 50000
//
// User record, TOLM.DAT (59 bytes old -> 88 bytes new):
//   old offset width   new offset width  value
//            0    35            0    29  the old text's first 29 bytes
//            -     -           29     1  "Y"
//            -     -           30     1  "N"
//            -     -           31     4  zero
//           35    10           35    10  copied (text)
//           45     4           45     4  copied (32-bit integer)
//           49     4           49     4  copied (32-bit integer)
//           53     4           53     4  copied (32-bit integer)
//           57     2           57     2  copied (16-bit integer)
//            -     -           59    26  zero
//            -     -           85     1  "N"
//            -     -           86     2  zero

#include <cstdint>
#include <string>
#include <string_view>

#include "core/clock_text.h"
#include "platform/console.h"
#include "platform/files.h"
#include "upgrade/progress.h"

namespace upgrade {

// The files, in the current directory: the two data files, the scratch
// name a converted file is written under, and the old files' backups.
inline constexpr char kGlobalFile[] = "TOLM.GBL";
inline constexpr char kUserFile[] = "TOLM.DAT";
inline constexpr char kScratchFile[] = "TOLM.NEW";
inline constexpr char kGlobalBackup[] = "TOLMGBL.OLD";
inline constexpr char kUserBackup[] = "TOLMDAT.OLD";

inline constexpr size_t kOldGlobalLength = 88;
inline constexpr size_t kGlobalLength = 92;
inline constexpr size_t kOldUserLength = 59;
inline constexpr size_t kUserLength = 88;

// The number for offset 88 of the new global record from a draw r, 0 <= r < 1:
// floor(r x 50000) + 1, so 1 to 50000.
int32_t GlobalNumber(double r);

// The 92-byte global record made from an old one (NUL-padded if short).
std::string ConvertGlobalRecord(std::string_view old_record, int32_t number);

// The 88-byte user record made from an old 59-byte one.
std::string ConvertUserRecord(std::string_view old_record);

// Converts TOLM.GBL and TOLM.DAT of the current directory to the 1.5.0
// layouts, keeping the old files as TOLMGBL.OLD and TOLMDAT.OLD, and shows
// its progress on the console. Before anything changes it refuses a missing
// TOLM.GBL and a file whose length shows it is already converted. A run
// that stopped part way is finished: a converted TOLM.GBL beside its backup
// goes on with TOLM.DAT, and a file found only under its backup name with
// the converted one in TOLM.NEW gets its last rename. Throws Failure at the
// first step that fails; `progress` then names that step.
void UpgradeGameData(platform::Files& files, platform::Console& console,
                     core::Random& random, Progress& progress);

}  // namespace upgrade

#endif  // UPGRADE_GAME_UPGRADE_H_
