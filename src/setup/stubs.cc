/*
 * Both commands as no-ops; linking these beside working definitions would define each twice.
 */
#include "setup/reset.h"
#include "setup/setup_menu.h"

namespace setup {

void SetupMenu(core::Run& run) { (void)run; }
void Reset(core::Run& run) { (void)run; }

}  // namespace setup
