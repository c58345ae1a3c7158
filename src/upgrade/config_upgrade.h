#ifndef UPGRADE_CONFIG_UPGRADE_H_
#define UPGRADE_CONFIG_UPGRADE_H_

// The configuration record of earlier versions (510 bytes), which differs
// from the current one (core/configuration.h) only at its end:
//
//   offset width field              becomes
//        0   475 network_address .. sysop_name, as in the current record
//                                   copied byte for byte (the three 16-bit
//                                   address numbers are not derived again)
//      475    35 bbs_name           its first 34 bytes at 475
//        -     -                    multi_coord_flag at 509: 0 (off)
//        -     -                    node_id at 510: derived from
//                                   network_address

#include <string>
#include <string_view>

#include "core/configuration.h"
#include "platform/console.h"
#include "platform/files.h"
#include "upgrade/progress.h"

namespace upgrade {

inline constexpr size_t kOldConfigurationLength = 510;

// The configuration record made from an old one (NUL-padded if short).
core::Configuration ConvertConfiguration(std::string_view old_record);

// Rewrites TLM-IBBS.CFG of the current directory in place in the current
// layout, showing its progress on the console; bytes beyond the record stay.
// A missing or empty file, or one of exactly 516 bytes (already converted),
// is refused before anything is written. Throws Failure at the first step
// that fails; `progress` then names that step.
void UpgradeConfiguration(platform::Files& files, platform::Console& console,
                          Progress& progress);

}  // namespace upgrade

#endif  // UPGRADE_CONFIG_UPGRADE_H_
