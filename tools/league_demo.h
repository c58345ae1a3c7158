#ifndef TOOLS_LEAGUE_DEMO_H_
#define TOOLS_LEAGUE_DEMO_H_

#include <string>

// Sets up a co-ordinator and two members in a fresh folder under /tmp, runs
// one league cycle with the TLM-IBBS built beside this program, and prints
// the league's top-ten, the all-time high and where the files are. Gives
// the exit code: 0 when every step finished.
int LeagueDemoMain(const std::string& program_path);

#endif  // TOOLS_LEAGUE_DEMO_H_
