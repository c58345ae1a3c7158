#include "setup/config_editor.h"

#include <optional>
#include <string>

#include "core/address.h"
#include "core/keyboard.h"
#include "core/record_file.h"
#include "core/text.h"

namespace setup {

namespace {

using core::Configuration;

constexpr int kPromptRow = 22;

// A setting edited with a text prompt: the menu key, the field of the
// working copy, and how its prompt reads and where its answer goes. An
// address is checked as it is typed, so a save never meets one it cannot
// parse.
struct TextSetting {
  char key;
  std::string Configuration::*field;
  const char* prompt;
  int answer_column;
  bool upper_case;
  bool address;
};

constexpr TextSetting kTextSettings[] = {
    {'A', &Configuration::network_address,
     "Your Network Address (zone:net/node[.point]) : ", 49, false, true},
    {'B', &Configuration::route_to_address,
     "Route to Address (zone:net/node[.point]) : ", 44, false, true},
    {'C', &Configuration::game_path, "Full Path to TOLM SLOTS [NO \\]:", 33,
     true, false},
    {'D', &Configuration::ibbs_path, "Full Path to TLM-IBBS [NO \\]:", 31, true,
     false},
    {'E', &Configuration::data_path, "Full Path to IBBS Data Dir [NO \\]:", 36,
     true, false},
    {'F', &Configuration::msg_path, "Full Path to *.MSG Dir [NO \\]:", 32, true,
     false},
    {'G', &Configuration::inbound_path,
     "Path to Inbound Files Dir [NO \\]:", 35, true, false},
    {'H', &Configuration::logs_path,
     "Path to TLM-IBBS Log Files Dir [NO \\]:", 40, true, false},
    {'L', &Configuration::sysop_name, "Full Sysop Name : ", 19, false, false},
    {'M', &Configuration::bbs_name, "Full BBS Name : ", 17, false, false},
};

// Shown under the menu when an address is refused, as typed or at a save.
constexpr int kHintRow = 20;
constexpr char kAddressHint[] =
    "Address refused: type zone:net/node, point optional (1:234/56 or "
    "1:234/56.7)";

const TextSetting* FindTextSetting(char key) {
  for (const TextSetting& setting : kTextSettings) {
    if (setting.key == key) return &setting;
  }
  return nullptr;
}

const char* OnOff(uint8_t flag, const char* on, const char* off) {
  // Any byte but 5 reads as off, so a stray value from an old file shows
  // plainly and its key cannot change it.
  return flag == core::kFlagOn ? on : off;
}

// One menu line: "(", the key, ")", the label and the value (if any).
void MenuLine(platform::Console& console, char key, int key_colour,
              const char* label, const std::string& value, int value_colour) {
  console.SetColour(2);
  console.Print("(");
  console.SetColour(key_colour);
  console.Print(std::string(1, key));
  console.SetColour(2);
  console.Print(")");
  console.SetColour(10);
  console.Print(label);
  console.SetColour(value_colour);
  console.PrintLine(value);
}

void DrawMenu(platform::Console& console, const Configuration& c) {
  const bool coordinator_display = c.coordinator_flag == core::kFlagOn;
  console.SetColour(7);
  console.Clear();
  console.PrintLine("TLM-IBBS Configuration Menu.");
  console.PrintLine();
  MenuLine(console, 'A', 14, " Your Network Address: ", c.network_address, 15);
  if (coordinator_display) {
    MenuLine(console, 'B', 14, " Route To Address: ", "USING NODELIST", 13);
  } else {
    MenuLine(console, 'B', 14, " Route To Address: ", c.route_to_address, 15);
  }
  MenuLine(console, 'C', 14, " TOLM Path: ", c.game_path, 15);
  MenuLine(console, 'D', 14, " IBBS Path: ", c.ibbs_path, 15);
  MenuLine(console, 'E', 14, " Data Path: ", c.data_path, 15);
  MenuLine(console, 'F', 14, " *.MSG Path: ", c.msg_path, 15);
  MenuLine(console, 'G', 14, " File Path: ", c.inbound_path, 15);
  MenuLine(console, 'H', 14, " Logs Path: ", c.logs_path, 15);
  MenuLine(console, 'I', 14,
           " Attach Flag [Toggle]: ", OnOff(c.attach_flag, "CRASH", "HOLD"),
           15);
  MenuLine(console, 'J', 14,
           " Direct Flag [Toggle]: ", OnOff(c.direct_flag, "YES", "NO"), 15);
  MenuLine(console, 'K', 14,
           " Co Ordinator [Toggle]: ", OnOff(c.coordinator_flag, "YES", "NO"),
           15);
  MenuLine(console, 'L', 14, " Sysop Name: ", c.sysop_name, 15);
  MenuLine(console, 'M', 14, " BBS Name: ", c.bbs_name, 15);
  MenuLine(console, 'N', 14,
           " Multi Co-ord [Toggle]: ", OnOff(c.multi_coord_flag, "YES", "NO"),
           15);
  MenuLine(console, 'Q', 11, " Exit & Save", "", 10);
  MenuLine(console, 'X', 15, " Exit NO Save", "", 10);

  console.SetColour(14);
  console.Locate(kPromptRow, 1);
  console.Print(std::string(60, ' '));
  console.Locate(kPromptRow, 1);
  console.Print("Option:");
  console.SetColour(15);
  console.Locate(kPromptRow, 8);
}

// 0 and 5 swap; any other byte stays. Whether the value changed.
bool Toggle(uint8_t& flag) {
  if (flag == 0) {
    flag = core::kFlagOn;
    return true;
  }
  if (flag == core::kFlagOn) {
    flag = 0;
    return true;
  }
  return false;
}

// False when the answer was an address that is not well formed: the old
// value stays.
bool EditText(core::Run& run, Configuration& config,
              const TextSetting& setting) {
  platform::Console& console = run.console();
  console.SetColour(10);
  console.Locate(kPromptRow, 1);
  console.Print(std::string(70, ' '));
  console.Locate(kPromptRow, 1);
  console.PrintLine(setting.prompt);
  console.SetColour(11);
  console.Locate(kPromptRow, setting.answer_column);
  const std::string answer = core::PromptedInput(run.platform);
  // A quoted answer of blanks is still nothing typed: keep the old value.
  if (core::Trim(answer).empty()) return true;
  if (setting.address && !core::WellFormedAddress(answer)) return false;
  config.*setting.field = setting.upper_case ? core::Upper(answer) : answer;
  return true;
}

// The menu again, with the hint under it and the cursor back behind
// "Option:".
void RefuseAddress(platform::Console& console, const Configuration& config) {
  DrawMenu(console, config);
  console.SetColour(12);
  console.Locate(kHintRow, 1);
  console.Print(kAddressHint);
  console.SetColour(15);
  console.Locate(kPromptRow, 8);
}

// Whether the save can derive own_zone, own_net and own_node. An address
// read from the file is not checked when typed; one the parser cannot
// split is refused here rather than ending the program with every edit.
bool Saveable(const Configuration& config) {
  const std::optional<core::Address> address =
      core::TryParseAddress(config.network_address);
  return address && core::FitsAddressFields(*address);
}

// Fills the derived fields from the whole network address as typed, so
// the Node ID matches what other BBSes derive from the same text even when
// the field cuts it. Throws before anything is written.
void Save(core::Run& run, Configuration& config) {
  const core::Address address = core::ParseAddress(config.network_address);
  config.own_zone = core::ToInt16(address.zone);
  config.own_net = core::ToInt16(address.net);
  config.own_node = core::ToInt16(address.node);
  config.node_id = core::DeriveNodeId(config.network_address);
  core::WriteConfiguration(run.files(), config);
}

Configuration Load(platform::Files& files) {
  // The open leaves an empty file behind on a new installation, also when
  // the sysop then leaves without saving.
  core::RecordFile file(files, core::kConfigurationFile,
                        core::kConfigurationLength);
  if (!file.Present()) return DefaultConfiguration();
  return Configuration::FromBytes(file.Read(1));
}

}  // namespace

Configuration DefaultConfiguration() {
  Configuration c;
  c.network_address = "0:0/0";
  c.route_to_address = "0:0/0";
  c.game_path = "C:\\TOLM";
  c.ibbs_path = "C:\\TOLM\\IBBS";
  c.data_path = "C:\\TOLM\\IBBS\\DATA";
  c.msg_path = "C:\\FD\\NETMAIL";
  c.inbound_path = "C:\\FD\\FILE";
  c.logs_path = "C:\\TOLM\\IBBS\\LOG";
  c.sysop_name = "Full SysOp Name";
  c.bbs_name = "BBS Name";
  return c;
}

void EditConfiguration(core::Run& run) {
  Configuration config = Load(run.files());
  DrawMenu(run.console(), config);
  for (;;) {
    const std::string key = core::WaitKey(run.platform);
    if (key.size() != 1) continue;  // extended keys
    const char k = core::Upper(key)[0];
    bool changed = false;
    if (const TextSetting* setting = FindTextSetting(k)) {
      if (!EditText(run, config, *setting)) {
        RefuseAddress(run.console(), config);
        continue;
      }
      changed = true;
    } else if (k == 'I') {
      changed = Toggle(config.attach_flag);
    } else if (k == 'J') {
      changed = Toggle(config.direct_flag);
    } else if (k == 'K') {
      changed = Toggle(config.coordinator_flag);
      // A BBS that stops being the co-ordinator cannot stay a multi one.
      if (changed && config.coordinator_flag == 0) config.multi_coord_flag = 0;
    } else if (k == 'N') {
      if (config.coordinator_flag != 0)
        changed = Toggle(config.multi_coord_flag);
    } else if (k == 'Q') {
      if (!Saveable(config)) {
        RefuseAddress(run.console(), config);
        continue;
      }
      Save(run, config);
      return;
    } else if (k == 'X') {
      return;
    }
    if (changed) DrawMenu(run.console(), config);
  }
}

}  // namespace setup
