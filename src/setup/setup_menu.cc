#include "setup/setup_menu.h"

namespace setup {
void SetupMenu(core::Run&) {}
}  // namespace setup
