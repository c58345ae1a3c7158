// TLM-NODE.LST of any bytes, compiled from the setup menu: key N, the key
// that closes the compiler's report, then Q.

#include <cstdint>
#include <string>

#include "core/configuration.h"
#include "core/node_record.h"
#include "core/text.h"
#include "fuzz_site.h"
#include "setup/config_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string list = fuzz::Input(data, size);
  fuzz::Site site(true);
  core::Configuration config = setup::DefaultConfiguration();
  const std::string directory = core::TrimRight(config.ibbs_path);
  site.host.files.AddDirectory(directory);
  site.host.files.Put(directory + "\\TLM-NODE.LST", list);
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
