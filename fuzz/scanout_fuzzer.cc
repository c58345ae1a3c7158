// SCANOUT.DAT of any bytes: the free message number MessageNumberQuery
// takes from it, and the whole -IBBSOUT run of a node and of the
// co-ordinator (which asks twice) with the stand-in leaving the input.

#include <cstdint>
#include <string>

#include "core/failure.h"
#include "core/fields.h"
#include "core/run.h"
#include "exchange/dir_scan.h"
#include "exchange/file_names.h"
#include "fuzz_site.h"

namespace {

void Query(const std::string& answer) {
  fuzz::Site site(false);
  site.scan_out = answer;
  site.host.files.Put(core::kConfigurationFile, site.config.ToBytes());
  core::Run run(site.host.platform);
  int32_t next_message_number = 0;
  try {
    core::LoadConfiguration(run);
    next_message_number = exchange::MessageNumberQuery(run);
  } catch (const core::Failure&) {
    return;
  }
  std::string first(4, '\0');
  first.replace(0, answer.size() < 4 ? answer.size() : 4, answer.substr(0, 4));
  fuzz::Expect(static_cast<uint32_t>(next_message_number) + 1u ==
                   static_cast<uint32_t>(core::GetInt32(first, 0)),
               "next message number is not one below N");
  fuzz::Expect(!site.host.files.Has(exchange::kScanOutFile),
               "SCANOUT.DAT left behind");
}

void RunOutbound(bool coordinator, const std::string& answer) {
  fuzz::Site site(coordinator);
  site.Furnish();
  site.scan_out = answer;
  site.Run("-IBBSOUT");
  site.CheckPaths();
  site.CheckLog();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer = fuzz::Input(data, size);
  Query(answer);
  RunOutbound(false, answer);
  RunOutbound(true, answer);
  return 0;
}
