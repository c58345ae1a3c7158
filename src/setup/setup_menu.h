#ifndef SETUP_SETUP_MENU_H_
#define SETUP_SETUP_MENU_H_

#include "core/run.h"

namespace setup {

// The -SETUP command: the setup menu and what it starts, until the quit
// key. Returns when the program should end as the quit does.
void SetupMenu(core::Run& run);

}  // namespace setup

#endif  // SETUP_SETUP_MENU_H_
