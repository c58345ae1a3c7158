#include "setup/reset.h"

namespace setup {
void Reset(core::Run&) {}
}  // namespace setup
