// SCANIN.DAT of any bytes: the names ReadInboundListing hands on, and the
// whole -IBBSIN run of a node and of the co-ordinator with the stand-in
// leaving the input as the listing of the inbound directory.

#include <cstdint>
#include <string>

#include "core/failure.h"
#include "core/run.h"
#include "core/text.h"
#include "exchange/dir_scan.h"
#include "exchange/file_names.h"
#include "fuzz_site.h"

namespace {

void CheckListedName(const std::string& name) {
  fuzz::Expect(core::Upper(name.substr(0, 2)) == exchange::kPacketPrefix,
               "listed name without TM");
  fuzz::Expect(name.empty() || name.back() != ' ',
               "listed name with a trailing blank");
  fuzz::Expect(name.find_first_of("\\/:") == std::string::npos,
               "listed name with a path");
  for (unsigned char c : name)
    fuzz::Expect(c >= 32 && c != 127, "listed name with a control byte");
}

void ReadListing(const std::string& listing) {
  fuzz::Site site(false);
  site.host.files.Put(core::kConfigurationFile, site.config.ToBytes());
  site.host.files.Put(exchange::kScanInFile, listing);
  core::Run run(site.host.platform);
  try {
    core::LoadConfiguration(run);
    exchange::ReadInboundListing(run, CheckListedName);
  } catch (const core::Failure&) {
    return;
  }
  fuzz::Expect(!site.host.files.Has(exchange::kScanInFile),
               "SCANIN.DAT left behind");
  site.CheckLog();
}

void RunInbound(bool coordinator, const std::string& listing) {
  fuzz::Site site(coordinator);
  site.Furnish();
  site.scan_in = listing;
  site.Run("-IBBSIN");
  site.CheckPaths();
  site.CheckLog();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string listing = fuzz::Input(data, size);
  ReadListing(listing);
  RunInbound(false, listing);
  RunInbound(true, listing);
  return 0;
}
