#ifndef CORE_CONFIGURATION_H_
#define CORE_CONFIGURATION_H_

// The configuration record, the only record of TLM-IBBS.CFG (516 bytes):
//
//   offset width field              encoding
//        0    35 network_address    fixed field (blank-padded text)
//       35    35 route_to_address   fixed field
//       70    60 game_path          fixed field, no trailing backslash
//      130    60 ibbs_path          fixed field
//      190    60 data_path          fixed field
//      250    60 msg_path           fixed field
//      310    60 inbound_path       fixed field
//      370    60 logs_path          fixed field
//      430     1 attach_flag        flag byte (5 on, 0 off)
//      431     1 reserved           kept as read
//      432     1 direct_flag        flag byte
//      433     1 coordinator_flag   flag byte
//      434     2 own_zone           signed 16-bit little-endian
//      436     2 own_net            signed 16-bit little-endian
//      438     2 own_node           signed 16-bit little-endian
//      440    35 sysop_name         fixed field
//      475    34 bbs_name           fixed field
//      509     1 multi_coord_flag   flag byte (any value but 0 is on)
//      510     6 node_id            fixed field

#include <cstdint>
#include <string>
#include <string_view>

#include "core/fields.h"
#include "platform/files.h"

namespace core {

inline constexpr size_t kConfigurationLength = 516;
inline constexpr uint8_t kFlagOn = 5;
inline constexpr char kConfigurationFile[] = "TLM-IBBS.CFG";

// Text fields hold all their bytes, padding included, exactly as stored.
struct Configuration {
  // The layout above.
  static constexpr Field kNetworkAddress{0, 35};
  static constexpr Field kRouteToAddress{35, 35};
  static constexpr Field kGamePath{70, 60};
  static constexpr Field kIbbsPath{130, 60};
  static constexpr Field kDataPath{190, 60};
  static constexpr Field kMsgPath{250, 60};
  static constexpr Field kInboundPath{310, 60};
  static constexpr Field kLogsPath{370, 60};
  static constexpr Field kAttachFlag{430, 1};
  static constexpr Field kReserved{431, 1};
  static constexpr Field kDirectFlag{432, 1};
  static constexpr Field kCoordinatorFlag{433, 1};
  static constexpr Field kOwnZone{434, 2};
  static constexpr Field kOwnNet{436, 2};
  static constexpr Field kOwnNode{438, 2};
  static constexpr Field kSysopName{440, 35};
  static constexpr Field kBbsName{475, 34};
  static constexpr Field kMultiCoordFlag{509, 1};
  static constexpr Field kNodeId{510, 6};

  std::string network_address;
  std::string route_to_address;
  std::string game_path;
  std::string ibbs_path;
  std::string data_path;
  std::string msg_path;
  std::string inbound_path;
  std::string logs_path;
  uint8_t attach_flag = 0;
  uint8_t reserved = 0;
  uint8_t direct_flag = 0;
  uint8_t coordinator_flag = 0;
  int16_t own_zone = 0;
  int16_t own_net = 0;
  int16_t own_node = 0;
  std::string sysop_name;
  std::string bbs_name;
  uint8_t multi_coord_flag = 0;
  std::string node_id;

  // Reads a record; missing bytes of a short buffer count as NUL.
  static Configuration FromBytes(std::string_view bytes);
  // The 516 bytes; text fields padded with blanks or cut to their width.
  std::string ToBytes() const;
  // Where a text member lies in the record.
  static Field TextField(std::string Configuration::*text);
};

// Record 1 of TLM-IBBS.CFG in the current directory as it is on disk, with
// no test (a missing file is created empty and reads as NUL bytes).
Configuration ReadConfiguration(platform::Files& files);
// Writes the record as record 1; a longer file keeps its bytes beyond it.
void WriteConfiguration(platform::Files& files, const Configuration& config);
// The same rule for a file written whole: the bytes of TLM-IBBS.CFG with
// `config` as its record, given the bytes it held (`stored`).
std::string ConfigurationFileBytes(const Configuration& config,
                                   std::string_view stored);

// What the load step derives from the record for the rest of the run.
struct WorkingValues {
  bool coordinator_mode = false;
  std::string route_to_address;  // trimmed right
  std::string own_address;       // trimmed right
  std::string logs_directory;    // trimmed right
  std::string game_directory;    // trimmed right
};
WorkingValues DeriveWorkingValues(const Configuration& config);

}  // namespace core

#endif  // CORE_CONFIGURATION_H_
