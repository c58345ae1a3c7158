#include <iostream>

#include "cfgupg.h"
#include "platform/host.h"

int main() {
  platform::Host host;
  return ConfigUpgradeMain(host.platform(), std::cerr);
}
