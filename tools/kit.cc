#include "kit.h"

#include "kit/bbs/context.h"
#include "kit/commands/commands.h"

int KitMain(const std::vector<std::string>& args, platform::Platform& platform,
            platform::Folders& folders, platform::Programs& programs,
            std::istream& in, std::ostream& out, std::ostream& err,
            const std::string& kit_directory, const std::string& kit_program,
            bool terminal) {
  // The values go in by position, and the two strings could be swapped without a compile error.
  kit::Context context{platform, folders,       programs,    in,      out,
                       err,      kit_directory, kit_program, terminal};
  return kit::RunKit(context, args);
}
