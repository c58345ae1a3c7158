#ifndef PLATFORM_FAILURE_H_
#define PLATFORM_FAILURE_H_

#include <stdexcept>
#include <string>

namespace platform {

// The one failure type of the system. Thrown by every operation that the
// host reports as failed (open, read, write, delete, rename, run) and by the
// few checks that also end a run. It carries only a short note for
// developers; what the user sees is decided by the program's single catch.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& note) : std::runtime_error(note) {}
};

// Standard input has ended while the program waited for a key or a line
// that can no longer come. Not a failure of any step: the program ends.
class InputEnded : public std::runtime_error {
 public:
  InputEnded() : std::runtime_error("input ended") {}
};

}  // namespace platform

#endif  // PLATFORM_FAILURE_H_
