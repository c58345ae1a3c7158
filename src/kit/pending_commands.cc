// Commands whose C++ form is still being built: each says so, exit 1.
#include "kit/commands.h"

namespace kit {

namespace {

int Pending(const Arguments& arguments) {
  throw KitError(arguments.command + " is not built into this kit yet");
}

}  // namespace

int RunFakeGame(Context&, const Arguments& a) { return Pending(a); }
int RunTop(Context&, const Arguments& a) { return Pending(a); }
int RunUnits(Context&, const Arguments& a) { return Pending(a); }
int RunConfig(Context&, const Arguments& a) { return Pending(a); }
int RunStatus(Context&, const Arguments& a) { return Pending(a); }
int RunUpgrade(Context&, const Arguments& a) { return Pending(a); }

}  // namespace kit
