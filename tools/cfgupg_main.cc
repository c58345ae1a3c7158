#include <iostream>

#include "platform/host.h"
#include "cfgupg.h"

int main() {
  platform::Host host;
  return ConfigUpgradeMain(host.platform(), std::cerr);
}
