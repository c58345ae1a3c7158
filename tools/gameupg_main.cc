#include <iostream>

#include "platform/host.h"
#include "gameupg.h"

int main() {
  platform::Host host;
  return GameUpgradeMain(host.platform(), std::cerr);
}
