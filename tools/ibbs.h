#ifndef TOOLS_IBBS_H_
#define TOOLS_IBBS_H_

#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

// The TLM-IBBS program: takes the command word from the arguments, runs the
// command and ends it. Returns the exit code: 0 for the usage screen and
// every finished command, 1 after the error exit or when input ended in the
// middle of a dialogue. A developer's note on what failed goes to
// `diagnostics`.
int IbbsMain(platform::Platform& host, const std::vector<std::string>& args,
             std::ostream& diagnostics);

// The command text: the arguments joined by single blanks, as the command
// tail, with leading blanks removed and a to z upper-cased.
std::string CommandText(const std::vector<std::string>& args);

#endif  // TOOLS_IBBS_H_
