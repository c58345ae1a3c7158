/*
 * Builds the configuration, node record and files of a test BBS from one Installation value.
 * Member and Coordinator give ready-made boards that a caller may still alter, since Configuration
 * and Node derive their results from the fields at each call. SetUp and SetUpOnDisk then write the
 * same bytes to memory or to the host, and the PlayGame pair adds the game's files afterwards.
 */
#include "test_support/installation.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/address.h"
#include "core/text.h"
#include "exchange/file_names.h"

namespace test_support {

namespace {

// Shared by both boards, so that the member's route always matches the co-ordinator's own address.
constexpr char kHubAddress[] = "1:234/5";

std::string In(const std::string& folder, const std::string& name) {
  // A folder of "." gives the bare name, while "GAME" and "X" give "GAME/X".
  return folder == "." ? name : folder + "/" + name;
}

}  // namespace

// Only builds the names; SetUp or SetUpOnDisk creates the folders.
Folders Folders::Under(const std::string& root) {
  Folders folders;
  folders.ibbs = root + "/ibbs";
  folders.game = root + "/game";
  folders.data = root + "/data";
  folders.msg = root + "/netmail";
  folders.inbound = root + "/inbound";
  folders.logs = root + "/logs";
  return folders;
}

Installation Installation::Member() {
  Installation board;
  board.address = "1:234/6";
  board.name = "Tolm Board";
  board.route_to = kHubAddress;
  return board;
}

Installation Installation::Coordinator() {
  Installation board;
  board.address = kHubAddress;
  board.name = "Hub Board";
  board.coordinator = true;
  // The co-ordinator routes to itself.
  board.route_to = kHubAddress;
  return board;
}

core::Configuration Installation::Configuration() const {
  core::Configuration config;
  const core::Address own = core::ParseAddress(address);
  config.network_address = address;
  config.route_to_address = route_to;
  config.own_zone = core::ToInt16(own.zone);
  config.own_net = core::ToInt16(own.net);
  config.own_node = core::ToInt16(own.node);
  // Derived from the same address text as in Node, so the configuration and the node list agree on
  // the ID.
  config.node_id = core::DeriveNodeId(address);
  config.coordinator_flag = coordinator ? core::kFlagOn : 0;
  config.attach_flag = core::kFlagOn;
  config.direct_flag = core::kFlagOn;
  config.sysop_name = "Sysop";
  config.bbs_name = name;
  config.game_path = folders.game;
  config.ibbs_path = folders.ibbs;
  config.data_path = folders.data;
  config.msg_path = folders.msg;
  config.inbound_path = folders.inbound;
  config.logs_path = folders.logs;
  return config;
}

core::NodeRecord Installation::Node() const {
  const core::Address parsed = core::ParseAddress(address);
  core::NodeRecord node;
  node.zone = core::ToInt16(parsed.zone);
  node.net = core::ToInt16(parsed.net);
  node.node = core::ToInt16(parsed.node);
  node.bbs_name = name;
  node.node_id = core::DeriveNodeId(address);
  return node;
}

void Installation::SetUp(test_support::MemoryFiles& files) const {
  for (const std::string& folder : folders.All()) files.AddDirectory(folder);
  files.Put(In(folders.ibbs, core::kConfigurationFile),
            Configuration().ToBytes());
}

void Installation::SetUpOnDisk() const {
  // Folders come before the file because opening an output stream does not create missing
  // directories. Existing folders are accepted, and the default relative names land under the
  // process's current directory.
  for (const std::string& folder : folders.All())
    std::filesystem::create_directories(folder);
  WriteHostFile(In(folders.ibbs, core::kConfigurationFile),
                Configuration().ToBytes());
}

std::string NodeList(const std::vector<Installation>& boards) {
  std::string bytes;
  // Records are joined with no separator or header, so no boards give an empty string.
  for (const Installation& board : boards) bytes += board.Node().ToBytes();
  return bytes;
}

void PlayGame(test_support::MemoryFiles& files, const Installation& board,
              const std::string& export_bytes) {
  files.Put(In(board.folders.game, exchange::kExportFile), export_bytes);
  files.Put(In(board.folders.game, exchange::kSendFlagFile),
            exchange::kSendFlagRecord);
}

void PlayGameOnDisk(const Installation& board,
                    const std::string& export_bytes) {
  // The game folder must exist already, normally through SetUpOnDisk; otherwise WriteHostFile
  // throws.
  WriteHostFile(In(board.folders.game, exchange::kExportFile), export_bytes);
  WriteHostFile(In(board.folders.game, exchange::kSendFlagFile),
                exchange::kSendFlagRecord);
}

void WriteHostFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps newline bytes unchanged on every host, and an existing file is replaced
  // rather than extended.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state in which write does nothing, so this one
  // test also catches a missing folder.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace test_support
