#ifndef TOOLS_KIT_H_
#define TOOLS_KIT_H_

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/platform.h"
#include "platform/programs.h"

// The sysop's kit tlm-kit: sets up one BBS of the league with crashmail and
// binkd and runs its batch work. `args` without the program name;
// `kit_directory` is the folder the kit runs from (its templates and the
// programs it installs are found from there), `kit_program` the path it
// runs as. Returns the exit code.
int KitMain(const std::vector<std::string>& args, platform::Platform& platform,
            platform::Folders& folders, platform::Programs& programs,
            std::istream& in, std::ostream& out, std::ostream& err,
            const std::string& kit_directory, const std::string& kit_program,
            bool terminal);

#endif  // TOOLS_KIT_H_
