#ifndef CORE_FAILURE_H_
#define CORE_FAILURE_H_

#include "platform/failure.h"

namespace core {

// A failed step: thrown by the platform for every failed operation and by
// core for the checks that also end a run. Caught once, in each program's
// entry function.
using Failure = platform::Failure;

}  // namespace core

#endif  // CORE_FAILURE_H_
