#include "core/configuration.h"

#include <cassert>

#include "core/fields.h"
#include "core/record_file.h"
#include "core/text.h"

namespace core {

namespace {

struct TextMember {
  std::string Configuration::*field;
  Field at;
};

// A text member left out here would be neither loaded nor saved: its bytes would be written as
// NULs, and TextField would not find it.
constexpr TextMember kTextFields[] = {
    {&Configuration::network_address, Configuration::kNetworkAddress},
    {&Configuration::route_to_address, Configuration::kRouteToAddress},
    {&Configuration::game_path, Configuration::kGamePath},
    {&Configuration::ibbs_path, Configuration::kIbbsPath},
    {&Configuration::data_path, Configuration::kDataPath},
    {&Configuration::msg_path, Configuration::kMsgPath},
    {&Configuration::inbound_path, Configuration::kInboundPath},
    {&Configuration::logs_path, Configuration::kLogsPath},
    {&Configuration::sysop_name, Configuration::kSysopName},
    {&Configuration::bbs_name, Configuration::kBbsName},
    {&Configuration::node_id, Configuration::kNodeId},
};

struct FlagField {
  uint8_t Configuration::*field;
  Field at;
};

constexpr FlagField kFlagFields[] = {
    {&Configuration::attach_flag, Configuration::kAttachFlag},
    {&Configuration::reserved, Configuration::kReserved},
    {&Configuration::direct_flag, Configuration::kDirectFlag},
    {&Configuration::coordinator_flag, Configuration::kCoordinatorFlag},
    {&Configuration::multi_coord_flag, Configuration::kMultiCoordFlag},
};

}  // namespace

// Compares member pointers, not contents, so the answer does not depend on any particular
// configuration's values.
Field Configuration::TextField(std::string Configuration::*text) {
  for (const auto& known : kTextFields) {
    if (known.field == text) return known.at;
  }
  // With NDEBUG defined the assertion vanishes and the caller gets a zero-width field at offset 0.
  assert(false && "not a text member of the configuration");
  return {0, 0};
}

Configuration Configuration::FromBytes(std::string_view bytes) {
  // Filling up to 516 bytes first keeps the fixed offsets below inside the buffer, even for an
  // empty input.
  const std::string record = Padded(bytes, kConfigurationLength);
  Configuration config;
  for (const TextMember& f : kTextFields) {
    config.*f.field = GetField(record, f.at);
  }
  for (const FlagField& f : kFlagFields) {
    config.*f.field = static_cast<uint8_t>(record[f.at.offset]);
  }
  config.own_zone = GetInt16(record, kOwnZone);
  config.own_net = GetInt16(record, kOwnNet);
  config.own_node = GetInt16(record, kOwnNode);
  return config;
}

std::string Configuration::ToBytes() const {
  std::string record(kConfigurationLength, '\0');
  for (const TextMember& f : kTextFields) {
    // SetField pads or cuts the text to its width, so the record stays 516 bytes long and the
    // later offsets hold.
    SetField(record, f.at, this->*f.field);
  }
  for (const FlagField& f : kFlagFields) {
    record[f.at.offset] = static_cast<char>(this->*f.field);
  }
  PutInt16(record, kOwnZone, own_zone);
  PutInt16(record, kOwnNet, own_net);
  PutInt16(record, kOwnNode, own_node);
  return record;
}

Configuration ReadConfiguration(platform::Files& files) {
  RecordFile file(files, kConfigurationFile, kConfigurationLength);
  return Configuration::FromBytes(file.Read(1));
}

void WriteConfiguration(platform::Files& files, const Configuration& config) {
  RecordFile file(files, kConfigurationFile, kConfigurationLength);
  file.Write(1, config.ToBytes());
}

std::string ConfigurationFileBytes(const Configuration& config,
                                   std::string_view stored) {
  std::string bytes = config.ToBytes();
  if (stored.size() > kConfigurationLength)
    bytes += stored.substr(kConfigurationLength);
  return bytes;
}

WorkingValues DeriveWorkingValues(const Configuration& config) {
  WorkingValues values;
  // Only the exact value 5 switches the mode on; a flag byte of 1 leaves it off.
  values.coordinator_mode = config.coordinator_flag == kFlagOn;
  // Only these copies are trimmed; the configuration keeps its padding.
  values.route_to_address = TrimRight(config.route_to_address);
  values.own_address = TrimRight(config.network_address);
  values.logs_directory = TrimRight(config.logs_path);
  values.game_directory = TrimRight(config.game_path);
  return values;
}

}  // namespace core
