// TLM-NODE.LST of any bytes, compiled from the setup menu: key N, the key
// that closes the compiler's report, then Q. Every entry the kit takes for
// a member's address compiles to that very address and its Node ID, so the
// kit and the compiler never read one list two ways.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/configuration.h"
#include "core/failure.h"
#include "core/node_record.h"
#include "core/text.h"
#include "fuzz_site.h"
#include "kit/league/league.h"
#include "setup/config_editor.h"
#include "setup/nodelist_compiler.h"

namespace {

void KitReadsAsTheCompiler(platform::Files& files, const std::string& path) {
  std::vector<setup::NodeListEntry> entries;
  try {
    entries = setup::ReadNodeList(files, path);
  } catch (const core::Failure&) {
    return;  // the compiler refuses the list, and the kit with it
  }
  for (const setup::NodeListEntry& entry : entries) {
    const std::optional<std::string> address = kit::EntryAddress(entry);
    if (!address) continue;
    core::NodeRecord record;
    try {
      record = setup::CompileEntry(entry);
    } catch (const core::Failure&) {
      fuzz::Broken("the kit takes " + *address +
                   " as a member, the compiler refuses it");
    }
    const std::string compiled = std::to_string(record.zone) + ":" +
                                 std::to_string(record.net) + "/" +
                                 std::to_string(record.node);
    fuzz::Expect(compiled == *address,
                 "the kit reads " + *address + ", the compiler " + compiled);
    fuzz::Expect(core::TrimRight(record.node_id) ==
                     core::TrimRight(core::DeriveNodeId(*address).substr(0, 6)),
                 "the compiled Node ID of " + *address + " is not its own");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string list = fuzz::Input(data, size);
  fuzz::Site site(true);
  core::Configuration config = setup::DefaultConfiguration();
  const std::string directory = core::TrimRight(config.ibbs_path);
  site.host.files.AddDirectory(directory);
  site.host.files.Put(directory + "\\TLM-NODE.LST", list);
  KitReadsAsTheCompiler(site.host.files, directory + "\\TLM-NODE.LST");
  site.host.keys.Type("N Q");
  const int code = site.Run("-SETUP", config.ToBytes());

  const std::string nodes = directory + "\\TLM-NODE.DAT";
  if (code == 0 && site.host.files.Has(nodes)) {
    // Every record written holds a Node ID of digits and at most a "-".
    const std::string bytes = site.host.files.Get(nodes);
    fuzz::Expect(
        bytes.size() % core::kNodeRecordLength == 0 || bytes.size() <= 2,
        "partial node record");
    for (size_t at = 0; at + core::kNodeRecordLength <= bytes.size();
         at += core::kNodeRecordLength) {
      const std::string id = core::TrimRight(
          core::NodeRecord::FromBytes(bytes.substr(at)).node_id);
      fuzz::Expect(!id.empty() &&
                       id.find_first_not_of("-0123456789") == std::string::npos,
                   "node record with Node ID " + id);
    }
  }
  return 0;
}
