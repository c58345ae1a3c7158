#ifndef SETUP_RESET_H_
#define SETUP_RESET_H_

#include "core/run.h"

namespace setup {

// The -RESET command after the configuration is loaded: in co-ordinator
// mode clears the InterBBS database and the sequence counter. Returns
// after the closing key, when the program should end as the quit does.
void Reset(core::Run& run);

}  // namespace setup

#endif  // SETUP_RESET_H_
