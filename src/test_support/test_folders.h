#ifndef TEST_SUPPORT_TEST_FOLDERS_H_
#define TEST_SUPPORT_TEST_FOLDERS_H_

// The folders of a BBS on the in-memory files, as the exchange tests lay
// them out: game, data, netmail, inbound and logs beside the module.

#include "core/configuration.h"
#include "test_support/memory_files.h"

namespace exchange {

inline constexpr const char* kTestFolders[] = {"GAME", "DATA", "MAIL", "IN",
                                               "LOGS"};

inline void UseTestFolders(core::Configuration& config,
                           platform::MemoryFiles& files) {
  config.game_path = "GAME";
  config.data_path = "DATA";
  config.msg_path = "MAIL";
  config.inbound_path = "IN";
  config.logs_path = "LOGS";
  for (const char* directory : kTestFolders) files.AddDirectory(directory);
}

}  // namespace exchange

#endif  // TEST_SUPPORT_TEST_FOLDERS_H_
