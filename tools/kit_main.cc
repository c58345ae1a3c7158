#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "kit.h"
#include "platform/console.h"
#include "platform/posix_files.h"
#include "platform/posix_folders.h"
#include "platform/spawn_programs.h"
#include "platform/spawn_runner.h"
#include "platform/system_clock.h"

namespace {

// The kit reads no keys: a run never waits for one.
class NoKeys : public platform::Keys {
 public:
  // Wait answers with a carriage return and Pause returns at once, so code that asks for a key
  // goes on unattended.
  std::string Poll() override { return ""; }
  std::string Wait() override { return "\r"; }
  void Pause(int) override {}
};

// The real path of the running program, and its folder.
std::string OwnPath() {
  char buffer[4096];
  // readlink adds no terminating zero, so the string is built from the returned length; a failure
  // gives an empty path.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::Seam seam;
  platform::PosixFiles files(seam);
  platform::Console console;
  NoKeys keys;
  platform::SpawnRunner runner(seam);
  platform::SystemClock clock;
  platform::Platform host{seam, files, console, keys, runner, clock};
  platform::PosixFolders folders(seam);
  platform::SpawnPrograms programs(seam);
  const std::string own = OwnPath();
  // For example /opt/kit/tlm-kit gives /opt/kit. An empty path has no slash and gives an empty
  // folder.
  const std::string directory = own.substr(0, own.rfind('/'));
  return KitMain(args, host, folders, programs, std::cin, std::cout, std::cerr,
                 directory, own, isatty(STDOUT_FILENO) == 1);
}
