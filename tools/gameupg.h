#ifndef TOOLS_GAMEUPG_H_
#define TOOLS_GAMEUPG_H_

#include <ostream>

#include "platform/platform.h"

// The GAMEUPG program: converts the game's data files in the current
// directory to the 1.5.0 layouts. Returns 0 when the conversion completed;
// otherwise 1, after the failure report (on the screen, cut at blanks
// within 80 columns on a terminal, and to `err`).
int GameUpgradeMain(platform::Platform& host, std::ostream& err);

// The usage text of --help, and of a wrong command line on standard error.
extern const char kGameUpgradeUsage[];

#endif  // TOOLS_GAMEUPG_H_
