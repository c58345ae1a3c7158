#include "core/configuration.h"

#include "core/record_file.h"
#include "core/text.h"

namespace core {

namespace {

struct TextField {
  std::string Configuration::*field;
  size_t offset;
  size_t width;
};

constexpr TextField kTextFields[] = {
    {&Configuration::network_address, 0, 35},
    {&Configuration::route_to_address, 35, 35},
    {&Configuration::game_path, 70, 60},
    {&Configuration::ibbs_path, 130, 60},
    {&Configuration::data_path, 190, 60},
    {&Configuration::msg_path, 250, 60},
    {&Configuration::inbound_path, 310, 60},
    {&Configuration::logs_path, 370, 60},
    {&Configuration::sysop_name, 440, 35},
    {&Configuration::bbs_name, 475, 34},
    {&Configuration::node_id, 510, 6},
};

}  // namespace

Configuration Configuration::FromBytes(std::string_view bytes) {
  std::string record(bytes.substr(0, kConfigurationLength));
  record.resize(kConfigurationLength, '\0');
  Configuration config;
  for (const TextField& f : kTextFields) {
    config.*f.field = GetField(record, f.offset, f.width);
  }
  config.attach_flag = static_cast<uint8_t>(record[430]);
  config.reserved = static_cast<uint8_t>(record[431]);
  config.direct_flag = static_cast<uint8_t>(record[432]);
  config.coordinator_flag = static_cast<uint8_t>(record[433]);
  config.own_zone = GetInt16(record, 434);
  config.own_net = GetInt16(record, 436);
  config.own_node = GetInt16(record, 438);
  config.multi_coord_flag = static_cast<uint8_t>(record[509]);
  return config;
}

std::string Configuration::ToBytes() const {
  std::string record(kConfigurationLength, '\0');
  for (const TextField& f : kTextFields) {
    SetField(record, f.offset, f.width, this->*f.field);
  }
  record[430] = static_cast<char>(attach_flag);
  record[431] = static_cast<char>(reserved);
  record[432] = static_cast<char>(direct_flag);
  record[433] = static_cast<char>(coordinator_flag);
  PutInt16(record, 434, own_zone);
  PutInt16(record, 436, own_net);
  PutInt16(record, 438, own_node);
  record[509] = static_cast<char>(multi_coord_flag);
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

WorkingValues DeriveWorkingValues(const Configuration& config) {
  WorkingValues values;
  values.coordinator_mode = config.coordinator_flag == kFlagOn;
  values.route_to_address = TrimRight(config.route_to_address);
  values.own_address = TrimRight(config.network_address);
  values.logs_directory = TrimRight(config.logs_path);
  values.game_directory = TrimRight(config.game_path);
  return values;
}

}  // namespace core
