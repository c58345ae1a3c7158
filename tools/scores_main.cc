/*
 * Passes ScoresMain the arguments without the program name, and whether standard output is a
 * terminal.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "scores.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return ScoresMain(args, isatty(STDOUT_FILENO) == 1, std::cout, std::cerr);
}
