#include "upgrade/config_upgrade.h"

#include "core/address.h"
#include "core/configuration.h"
#include "core/failure.h"
#include "core/fields.h"
#include "core/record_file.h"
#include "core/version.h"

namespace upgrade {

core::Configuration ConvertConfiguration(std::string_view old_record) {
  const std::string old = core::Padded(old_record, kOldConfigurationLength);
  // Every field up to the BBS name sits where it did; read as a current
  // record, the old name's 35th byte lands in multi_coord_flag.
  core::Configuration config = core::Configuration::FromBytes(old);
  config.multi_coord_flag = 0;
  // NUL bytes are not blanks: an address of NULs still gives a Node ID.
  config.node_id = core::DeriveNodeId(config.network_address);
  return config;
}

void UpgradeConfiguration(platform::Files& files, platform::Console& console,
                          Progress& progress) {
  const std::string name = core::kConfigurationFile;
  console.Clear();
  console.SetColour(15, 0);
  console.PrintLine(std::string("Upgrade Utility for Tolm Slots IBBS ver ") +
                    core::kVersion);
  console.PrintLine();
  console.PrintLine("Reading in Existing IBBS Configuration");

  progress.Begin("check " + name);
  // A configuration of NULs would only end every later run with ERROR:001,
  // and a missing file most likely means CFGUPG runs in the wrong directory.
  if (!files.Exists(name))
    throw core::Failure("no such file in this directory");
  std::string old_record;
  {
    core::RecordFile file(files, name, kOldConfigurationLength);
    const uint64_t length = file.Length();
    if (length < core::kPresentLength) throw core::Failure("the file is empty");
    // Read again as an old record, a converted file would lose its
    // multi co-ordinator setting without a word.
    if (length == core::kConfigurationLength) {
      throw core::Failure("it is 516 bytes long, already in the 3.0.0 layout");
    }
    progress.Begin("read " + name);
    old_record = file.Read(1);
  }

  console.PrintLine("Creating New Configuration Defaults");
  const core::Configuration config = ConvertConfiguration(old_record);

  console.PrintLine("Writing New Configuration Data");
  progress.ChangesFollow();
  progress.Begin("write " + name);
  core::WriteConfiguration(files, config);

  console.PrintLine();
  console.PrintLine(std::string("Completed Upgrading Tolm IBBS to Ver ") +
                    core::kVersion);
}

}  // namespace upgrade
