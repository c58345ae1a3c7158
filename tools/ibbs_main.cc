#include <iostream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "ibbs.h"

int main(int argc, char** argv) {
  platform::Host host;
  std::vector<std::string> args(argv + 1, argv + argc);
  return IbbsMain(host.platform(), args, std::cerr);
}
