#include <iostream>
#include <sstream>

#include "cfgupg.h"
#include "platform/host.h"

int main() {
  platform::Host host;
  // On the screen's own terminal the report shows once, on the screen.
  std::ostringstream shown_already;
  return ConfigUpgradeMain(host.platform(),
                           host.notes_on_screen() ? shown_already : std::cerr);
}
