#ifndef TOOLS_CFGUPG_H_
#define TOOLS_CFGUPG_H_

#include <ostream>
#include <string>

#include "platform/platform.h"

// The CFGUPG program: converts TLM-IBBS.CFG in the current directory from
// the 510-byte layout. Returns 0 when the conversion completed; otherwise 1,
// after the failure report (on the screen, cut at blanks within 80 columns
// on a terminal, and to `err`).
int ConfigUpgradeMain(platform::Platform& host, std::ostream& err);

// The usage text of --help, and of a wrong command line on standard error.
std::string ConfigUpgradeUsage();

#endif  // TOOLS_CFGUPG_H_
