/*
 * Command line of the upgrade: information requests are answered and other arguments refused
 * before the host is built, and a bare call goes on to GameUpgradeMain.
 */
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "gameupg.h"
#include "platform/host.h"
#include "program_info.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (std::optional<int> code =
          AnswerInfoRequest(args, "GAMEUPG", kGameUpgradeUsage))
    return *code;
  // A mistyped option must not start a conversion, so it ends here with code 2.
  if (!args.empty()) {
    WriteAll(STDERR_FILENO, kGameUpgradeUsage);
    return 2;
  }
  platform::Host host;
  // On the screen's own terminal the report shows once, on the screen.
  std::ostringstream shown_already;
  return GameUpgradeMain(host.platform(),
                         host.notes_on_screen() ? shown_already : std::cerr);
}
