/*
 * Runs the demonstration with the running executable's own path and turns a standard exception
 * into exit code 1.
 */
#include <exception>
#include <iostream>

#include "league_demo.h"

int main(int, char** argv) {
  try {
    return LeagueDemoMain("/proc/self/exe");
  } catch (const std::exception& failure) {
    std::cerr << argv[0] << ": " << failure.what() << "\n";
    return 1;
  }
}
