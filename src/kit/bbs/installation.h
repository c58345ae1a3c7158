#ifndef KIT_BBS_INSTALLATION_H_
#define KIT_BBS_INSTALLATION_H_

// Where the kit finds what it puts into a BBS: the mail programs' settings
// templates (beside the kit, or ../share/tlm-ibbs relative to it as
// installed and in a build) and the programs TLM-IBBS and DIRLIST (beside the
// kit, or the folder --programs names); and whether a BBS's copies of those
// programs are the installed ones.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbs/bbs.h"

namespace kit {

// The programs a BBS's module folder holds copies of.
extern const char* const kModulePrograms[2];

// The folder holding the templates of these names (each mail program
// names its own); KitError naming where it looked.
std::string FindTemplates(Context& context,
                          const std::vector<std::string_view>& names);
// The folder holding both programs (`given`, else the kit's own); KitError
// naming what is missing where.
std::string FindPrograms(Context& context,
                         const std::optional<std::string>& given);
// Copies a program whole into place, runnable (mode 0755).
void CopyProgram(Context& context, const std::string& from,
                 const std::string& to);
// The programs whose copy in the BBS's module folder differs from the one
// in `programs` (or is missing there); empty when they are the same.
std::vector<std::string> DifferingCopies(Bbs& bbs, const std::string& programs);

}  // namespace kit

#endif  // KIT_BBS_INSTALLATION_H_
