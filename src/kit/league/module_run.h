#ifndef KIT_LEAGUE_MODULE_RUN_H_
#define KIT_LEAGUE_MODULE_RUN_H_

// TLM-IBBS of the BBS's module folder, run in that folder as a batch step
// (-IBBSOUT, -IBBSIN). Its screen goes to log/screens.log; a failure is
// one problem line with the module's own reason.

#include <string>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"

namespace kit {

inline constexpr char kScreensLog[] = "log/screens.log";

// Gives whether the module ran and ended 0.
bool ModuleStep(Bbs& bbs, Report& report, const std::string& command);

}  // namespace kit

#endif  // KIT_LEAGUE_MODULE_RUN_H_
