#include <iostream>

#include "gameupg.h"
#include "platform/host.h"

int main() {
  platform::Host host;
  return GameUpgradeMain(host.platform(), std::cerr);
}
