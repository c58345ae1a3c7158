#ifndef KIT_BBS_INSTALLATION_H_
#define KIT_BBS_INSTALLATION_H_

// Where the kit finds what it puts into a BBS: the settings templates
// (beside the kit in the source tree, or ../share/tlm-ibbs relative to it
// when installed) and the programs TLM-IBBS and DIRLIST (beside the kit,
// or the folder --programs names); and whether a BBS's copies of those
// programs are the installed ones.

#include <optional>
#include <string>
#include <vector>

#include "kit/bbs/bbs.h"

namespace kit {

// The programs a BBS's module folder holds copies of.
extern const char* const kModulePrograms[2];
inline constexpr char kPrefsTemplate[] = "crashmail.prefs.in";
inline constexpr char kBinkdTemplate[] = "binkd.cfg.in";

// The folder holding both templates; KitError naming where it looked.
std::string FindTemplates(Context& context);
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

// The lines of the binkd template that limit what binkd takes from a peer
// (skip, minfree) and the settings `cfg` lack, as the template has them;
// none when the templates cannot be found.
std::vector<std::string> MissingReceiveLimits(Context& context,
                                              const std::string& cfg);
// `cfg` with `lines` put in before its first node line (binkd takes the
// first skip rule that matches, and these go behind any of the sysop's).
std::string WithReceiveLimits(const std::string& cfg,
                              const std::vector<std::string>& lines);

}  // namespace kit

#endif  // KIT_BBS_INSTALLATION_H_
