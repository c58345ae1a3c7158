#ifndef SETUP_CONFIG_EDITOR_H_
#define SETUP_CONFIG_EDITOR_H_

#include "core/configuration.h"
#include "core/run.h"

namespace setup {

// The settings a new installation starts from when TLM-IBBS.CFG is missing
// or shorter than 2 bytes; reserved and the derived fields are 0 or empty.
core::Configuration DefaultConfiguration();

// The full-screen configuration editor. Works on a copy of TLM-IBBS.CFG
// (or the defaults) and returns when the sysop leaves it: Q writes the
// record with own_zone, own_net, own_node and node_id derived from the
// network address, X writes nothing. A typed address that is not
// zone:net/node (point optional) is refused with a hint and the old value
// kept; Q with a network address that cannot be parsed (one read from the
// file) shows the same hint and stays in the editor.
void EditConfiguration(core::Run& run);

}  // namespace setup

#endif  // SETUP_CONFIG_EDITOR_H_
