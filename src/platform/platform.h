#ifndef PLATFORM_PLATFORM_H_
#define PLATFORM_PLATFORM_H_

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/runner.h"
#include "platform/seam.h"

namespace platform {

// What a program needs of its host, handed down by reference. The programs'
// entry functions take it, so tests run them on fakes.
struct Platform {
  Seam& seam;
  Files& files;
  Console& console;
  Keys& keys;
  Runner& runner;
  Clock& clock;
};

}  // namespace platform

#endif  // PLATFORM_PLATFORM_H_
