#ifndef SETUP_CONFIG_EDITOR_H_
#define SETUP_CONFIG_EDITOR_H_

#include <string>
#include <string_view>
#include <vector>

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

// The editor's settings by name, for scripts that set them without keys:
// every text and flag row of its table, in menu order.
struct NamedSetting {
  std::string name;   // "network-address"
  char key;           // its key in the editor
  std::string label;  // "Your Network Address"
  bool flag;
  std::string on_word;  // a flag's words ("CRASH", "HOLD")
  std::string off_word;
};
std::vector<NamedSetting> NamedSettings();
// A setting's value as the editor shows it: the text trimmed right, or
// the flag's word.
std::string SettingValue(const core::Configuration& config,
                         std::string_view name);
// Sets a setting as the editor does when the value is typed at its key's
// prompt, or a flag to its word ("YES", "no"): the value the editor takes,
// upper-cased where it upper-cases; a flag that goes off with another goes
// off too. Gives "" when set, else why the value was refused (not as
// typed, blank, not an address, longer than its field, a flag that needs
// the co-ordinator flag); the record is then unchanged.
std::string ApplySetting(core::Configuration& config, std::string_view name,
                         std::string_view value);
// Whether the save can derive its fields from the network address, and
// the derivation itself (own_zone, own_net, own_node, node_id), as Q does
// before it writes; DeriveSavedFields fails where Saveable is false.
bool SaveableConfiguration(const core::Configuration& config);
void DeriveSavedFields(core::Configuration& config);

}  // namespace setup

#endif  // SETUP_CONFIG_EDITOR_H_
