#include <iostream>
#include <string>
#include <vector>

#include "dirlist.h"

int main(int argc, char** argv) {
  return DirlistMain(std::vector<std::string>(argv + 1, argv + argc),
                     std::cerr);
}
