#include <string>
#include <vector>

#include "ibbs.h"
#include "platform/host.h"
#include "platform/run_lock.h"

int main(int argc, char** argv) {
  platform::Host host;
  std::vector<std::string> args(argv + 1, argv + argc);
  // Taken on the module directory, the current one, before any file is
  // touched; held until the process ends.
  platform::RunLock lock(".");
  return IbbsMainExclusive(host.platform(), lock, kRunLockWait, args,
                           host.notes());
}
