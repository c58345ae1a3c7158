#include "setup/config_editor.h"

#include <optional>
#include <string>

#include "core/address.h"
#include "core/keyboard.h"
#include "core/record_file.h"
#include "core/text.h"
#include "setup/menu_line.h"

namespace setup {

namespace {

using core::Configuration;

constexpr int kPromptRow = 22;

// What a setting's key does.
enum class Action { kEditText, kToggle, kSave, kLeave };

// One line of the editor, in menu order (rows 3 to 18): its key and label,
// what its key does, and for a new installation its default. Adding a
// setting is one row here (and its field in the configuration record).
struct Setting {
  // Its name for scripts (tlm-kit config); none for Q and X.
  const char* name;
  char key;
  int key_colour;
  const char* label;
  Action action;
  // A text setting: its field, its prompt and the column of the prompted
  // input's "? ", whether the answer is upper-cased, whether it is a
  // network address (checked as typed), and its default.
  std::string Configuration::*text = nullptr;
  const char* prompt = nullptr;
  int answer_column = 0;
  bool upper_case = false;
  bool address = false;
  const char* default_text = nullptr;
  // A flag setting: its field (default 0, off) and the words shown for 5
  // and for any other byte.
  uint8_t Configuration::*flag = nullptr;
  const char* on_word = nullptr;
  const char* off_word = nullptr;
  // Shown in colour 13 instead of the value while the co-ordinator flag
  // is on (the key still edits the value).
  const char* coordinator_shows = nullptr;
  // A flag that goes off when this one is switched off.
  uint8_t Configuration::*off_with = nullptr;
  // The key acts only while the co-ordinator flag is not 0.
  bool needs_coordinator = false;
};

constexpr Setting kSettings[] = {
    {.name = "network-address",
     .key = 'A',
     .key_colour = 14,
     .label = " Your Network Address: ",
     .action = Action::kEditText,
     .text = &Configuration::network_address,
     .prompt = "Your Network Address (zone:net/node[.point]) : ",
     .answer_column = 49,
     .address = true,
     .default_text = "0:0/0"},
    {.name = "route-to-address",
     .key = 'B',
     .key_colour = 14,
     .label = " Route To Address: ",
     .action = Action::kEditText,
     .text = &Configuration::route_to_address,
     .prompt = "Route to Address (zone:net/node[.point]) : ",
     .answer_column = 44,
     .address = true,
     .default_text = "0:0/0",
     .coordinator_shows = "USING NODELIST"},
    {.name = "game-path",
     .key = 'C',
     .key_colour = 14,
     .label = " TOLM Path: ",
     .action = Action::kEditText,
     .text = &Configuration::game_path,
     .prompt = "Full Path to TOLM SLOTS [NO \\]:",
     .answer_column = 33,
     .upper_case = true,
     .default_text = "C:\\TOLM"},
    {.name = "ibbs-path",
     .key = 'D',
     .key_colour = 14,
     .label = " IBBS Path: ",
     .action = Action::kEditText,
     .text = &Configuration::ibbs_path,
     .prompt = "Full Path to TLM-IBBS [NO \\]:",
     .answer_column = 31,
     .upper_case = true,
     .default_text = "C:\\TOLM\\IBBS"},
    {.name = "data-path",
     .key = 'E',
     .key_colour = 14,
     .label = " Data Path: ",
     .action = Action::kEditText,
     .text = &Configuration::data_path,
     .prompt = "Full Path to IBBS Data Dir [NO \\]:",
     .answer_column = 36,
     .upper_case = true,
     .default_text = "C:\\TOLM\\IBBS\\DATA"},
    {.name = "msg-path",
     .key = 'F',
     .key_colour = 14,
     .label = " *.MSG Path: ",
     .action = Action::kEditText,
     .text = &Configuration::msg_path,
     .prompt = "Full Path to *.MSG Dir [NO \\]:",
     .answer_column = 32,
     .upper_case = true,
     .default_text = "C:\\FD\\NETMAIL"},
    {.name = "inbound-path",
     .key = 'G',
     .key_colour = 14,
     .label = " File Path: ",
     .action = Action::kEditText,
     .text = &Configuration::inbound_path,
     .prompt = "Path to Inbound Files Dir [NO \\]:",
     .answer_column = 35,
     .upper_case = true,
     .default_text = "C:\\FD\\FILE"},
    {.name = "logs-path",
     .key = 'H',
     .key_colour = 14,
     .label = " Logs Path: ",
     .action = Action::kEditText,
     .text = &Configuration::logs_path,
     .prompt = "Path to TLM-IBBS Log Files Dir [NO \\]:",
     .answer_column = 40,
     .upper_case = true,
     .default_text = "C:\\TOLM\\IBBS\\LOG"},
    {.name = "attach-flag",
     .key = 'I',
     .key_colour = 14,
     .label = " Attach Flag [Toggle]: ",
     .action = Action::kToggle,
     .flag = &Configuration::attach_flag,
     .on_word = "CRASH",
     .off_word = "HOLD"},
    {.name = "direct-flag",
     .key = 'J',
     .key_colour = 14,
     .label = " Direct Flag [Toggle]: ",
     .action = Action::kToggle,
     .flag = &Configuration::direct_flag,
     .on_word = "YES",
     .off_word = "NO"},
    {.name = "coordinator-flag",
     .key = 'K',
     .key_colour = 14,
     .label = " Co Ordinator [Toggle]: ",
     .action = Action::kToggle,
     .flag = &Configuration::coordinator_flag,
     .on_word = "YES",
     .off_word = "NO",
     // A BBS that stops being the co-ordinator cannot stay a multi one.
     .off_with = &Configuration::multi_coord_flag},
    {.name = "sysop-name",
     .key = 'L',
     .key_colour = 14,
     .label = " Sysop Name: ",
     .action = Action::kEditText,
     .text = &Configuration::sysop_name,
     .prompt = "Full Sysop Name : ",
     .answer_column = 19,
     .default_text = "Full SysOp Name"},
    {.name = "bbs-name",
     .key = 'M',
     .key_colour = 14,
     .label = " BBS Name: ",
     .action = Action::kEditText,
     .text = &Configuration::bbs_name,
     .prompt = "Full BBS Name : ",
     .answer_column = 17,
     .default_text = "BBS Name"},
    {.name = "multi-coord-flag",
     .key = 'N',
     .key_colour = 14,
     .label = " Multi Co-ord [Toggle]: ",
     .action = Action::kToggle,
     .flag = &Configuration::multi_coord_flag,
     .on_word = "YES",
     .off_word = "NO",
     .needs_coordinator = true},
    {.name = nullptr,
     .key = 'Q',
     .key_colour = 11,
     .label = " Exit & Save",
     .action = Action::kSave},
    {.name = nullptr,
     .key = 'X',
     .key_colour = 15,
     .label = " Exit NO Save",
     .action = Action::kLeave},
};

const Setting* FindSetting(char key) {
  for (const Setting& setting : kSettings) {
    if (setting.key == key) return &setting;
  }
  return nullptr;
}

// Shown under the menu when an address is refused, as typed or at a save.
constexpr int kHintRow = 20;
constexpr char kAddressHint[] =
    "Address refused: type zone:net/node, point optional (1:234/56 or "
    "1:234/56.7)";

// The value on a setting's menu line and its colour. A flag byte other
// than 5 reads as off, so a stray value from an old file shows plainly and
// its key cannot change it.
void PrintValue(platform::Console& console, const Setting& setting,
                const Configuration& c) {
  if (setting.coordinator_shows != nullptr &&
      c.coordinator_flag == core::kFlagOn) {
    console.SetColour(13);
    console.PrintLine(setting.coordinator_shows);
    return;
  }
  console.SetColour(15);
  if (setting.text != nullptr) {
    console.PrintLine(c.*setting.text);
  } else if (setting.flag != nullptr) {
    console.PrintLine(c.*setting.flag == core::kFlagOn ? setting.on_word
                                                       : setting.off_word);
  } else {
    console.PrintLine();
  }
}

void DrawMenu(platform::Console& console, const Configuration& c) {
  console.SetColour(7);
  console.Clear();
  console.PrintLine("TLM-IBBS Configuration Menu.");
  console.PrintLine();
  for (const Setting& setting : kSettings) {
    PrintMenuLine(console, 2, setting.key, setting.key_colour, setting.label);
    PrintValue(console, setting, c);
  }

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

// A flag setting's key; whether a value changed.
bool ToggleSetting(Configuration& config, const Setting& setting) {
  if (setting.needs_coordinator && config.coordinator_flag == 0) return false;
  const bool changed = Toggle(config.*setting.flag);
  if (changed && setting.off_with != nullptr && config.*setting.flag == 0)
    config.*setting.off_with = 0;
  return changed;
}

// False when the answer was an address that is not well formed: the old
// value stays.
bool EditText(core::Run& run, Configuration& config, const Setting& setting) {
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
  config.*setting.text = setting.upper_case ? core::Upper(answer) : answer;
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

// The hint's row blanked again, as the menu's drawing leaves it.
void ClearHint(platform::Console& console) {
  console.SetColour(7);
  console.Locate(kHintRow, 1);
  console.Print(std::string(sizeof kAddressHint - 1, ' '));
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
  DeriveSavedFields(config);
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

const Setting* FindNamed(std::string_view name) {
  for (const Setting& setting : kSettings) {
    if (setting.name != nullptr && name == setting.name) return &setting;
  }
  return nullptr;
}

}  // namespace

void DeriveSavedFields(Configuration& config) {
  const core::Address address = core::ParseAddress(config.network_address);
  config.own_zone = core::ToInt16(address.zone);
  config.own_net = core::ToInt16(address.net);
  config.own_node = core::ToInt16(address.node);
  config.node_id = core::DeriveNodeId(config.network_address);
}

bool SaveableConfiguration(const Configuration& config) {
  return Saveable(config);
}

std::vector<NamedSetting> NamedSettings() {
  std::vector<NamedSetting> named;
  for (const Setting& setting : kSettings) {
    if (setting.name == nullptr) continue;
    std::string label = core::Trim(setting.label);
    if (!label.empty() && label.back() == ':') label.pop_back();
    named.push_back({setting.name, setting.key, label, setting.flag != nullptr,
                     setting.flag != nullptr ? setting.on_word : "",
                     setting.flag != nullptr ? setting.off_word : ""});
  }
  return named;
}

std::string SettingValue(const Configuration& config, std::string_view name) {
  const Setting* setting = FindNamed(name);
  if (setting == nullptr) return "";
  if (setting->flag != nullptr)
    return config.*setting->flag == core::kFlagOn ? setting->on_word
                                                  : setting->off_word;
  return core::TrimRight(config.*setting->text);
}

std::string ApplySetting(Configuration& config, std::string_view name,
                         std::string_view value) {
  const Setting* setting = FindNamed(name);
  if (setting == nullptr) return "no setting of that name";
  if (setting->flag != nullptr) {
    const std::string upper = core::Upper(value);
    const bool on = upper == setting->on_word;
    if (!on && upper != setting->off_word)
      return std::string("is ") + setting->on_word + " or " + setting->off_word;
    if (setting->needs_coordinator && config.coordinator_flag == 0)
      return "can only be set on a co-ordinator (coordinator-flag YES)";
    if ((config.*setting->flag == core::kFlagOn) != on)
      ToggleSetting(config, *setting);
    return "";
  }
  // What the editor takes when the value is typed at its prompt.
  for (char c : value) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return "holds a control byte";
  }
  const std::optional<std::string> reply = core::ParseReply(value);
  if (!reply || *reply != value)
    return "is not taken as typed (a comma, a double quote or blanks around "
           "it)";
  if (core::Trim(value).empty()) return "is empty";
  if (setting->address && !core::WellFormedAddress(value))
    return "is not zone:net/node, point optional (1:234/56 or 1:234/56.7)";
  const size_t width = Configuration::TextField(setting->text).width;
  if (value.size() > width)
    return "is longer than the " + std::to_string(width) +
           " characters its field holds";
  config.*setting->text =
      setting->upper_case ? core::Upper(value) : std::string(value);
  return "";
}

Configuration DefaultConfiguration() {
  Configuration c;
  for (const Setting& setting : kSettings) {
    if (setting.default_text != nullptr) c.*setting.text = setting.default_text;
  }
  return c;
}

void EditConfiguration(core::Run& run) {
  Configuration config = Load(run.files());
  DrawMenu(run.console(), config);
  // The hint of a refused address stays until the next prompt or menu.
  bool hint_shown = false;
  for (;;) {
    const std::string key = core::WaitKey(run.platform);
    if (key.size() != 1) continue;  // extended keys
    const Setting* setting = FindSetting(core::Upper(key)[0]);
    if (setting == nullptr) continue;
    bool changed = false;
    switch (setting->action) {
      case Action::kEditText:
        if (hint_shown) ClearHint(run.console());
        hint_shown = false;
        if (!EditText(run, config, *setting)) {
          RefuseAddress(run.console(), config);
          hint_shown = true;
          continue;
        }
        changed = true;
        break;
      case Action::kToggle:
        changed = ToggleSetting(config, *setting);
        break;
      case Action::kSave:
        if (!Saveable(config)) {
          RefuseAddress(run.console(), config);
          hint_shown = true;
          continue;
        }
        Save(run, config);
        return;
      case Action::kLeave:
        return;
    }
    if (changed) {
      DrawMenu(run.console(), config);
      hint_shown = false;
    }
  }
}

}  // namespace setup
