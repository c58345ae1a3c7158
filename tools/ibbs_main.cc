#include <cstdlib>
#include <string>
#include <vector>

#include "ibbs.h"
#include "platform/host.h"
#include "platform/run_lock.h"
#include "program_info.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (std::optional<int> code =
          AnswerInfoRequest(args, "TLM-IBBS", IbbsUsageText()))
    return *code;
  platform::Host host;
  // Run by tlm-kit (perhaps as root) in a BBS folder: nothing below that
  // folder is reached through a symlink.
  if (const char* root = std::getenv("TLM_IBBS_CONFINE");
      root != nullptr && root[0] == '/')
    host.platform().files.Confine(root);
  // Taken on the module directory, the current one, before any file is
  // touched; held until the process ends.
  platform::RunLock lock(".");
  return IbbsMainExclusive(host.platform(), lock, kRunLockWait, args,
                           host.notes());
}
