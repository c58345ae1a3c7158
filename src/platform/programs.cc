/*
 * Run reports to the seam before DoRun, so a step that throws leaves the program unstarted.
 */
#include "platform/programs.h"

namespace platform {

const char* const kSystemProgramFolders[6] = {
    "/usr/local/sbin", "/usr/local/bin", "/usr/sbin",
    "/usr/bin",        "/sbin",          "/bin"};

ProgramResult Programs::Run(const ProgramRun& run) {
  seam_.Step("run", run.program);
  return DoRun(run);
}

}  // namespace platform
