#ifndef EXCHANGE_DIR_SCAN_H_
#define EXCHANGE_DIR_SCAN_H_

#include <cstdint>
#include <functional>
#include <string>

#include "core/record_file.h"
#include "core/run.h"
#include "exchange/packet_name.h"

namespace exchange {

// The directory-listing program, run from beside TLM-IBBS or from PATH.
inline constexpr char kDirlistProgram[] = "DIRLIST";
// The answer files DIRLIST leaves in the current directory, named here
// for both sides: TLM-IBBS reads them, exchange/scan_answers.cc writes them.

// Runs "DIRLIST IN <inbound_path trimmed right> TM", which leaves the
// listing in SCANIN.DAT (current directory). A failing DIRLIST ends the
// run under the marker in force: its listing, if any, is not the inbound
// directory's.
void InboundListing(core::Run& run);

// Reads SCANIN.DAT: each line trimmed right whose first two characters,
// upper-cased, are "TM" goes to the handler as listed (letters as the
// listing has them). SCANIN.DAT is then closed and deleted. A listing that
// fails the empty-file test is deleted and gives no names.
void ReadInboundListing(core::Run& run,
                        const std::function<void(const std::string&)>& handler);

// A received packet younger than this may still be being written: some
// mail programs create a file under its final name and fill it after.
inline constexpr uint64_t kStillArrivingSeconds = 300;

// The open packet at `path` fails the empty-file test. It is closed and
// deleted, unless it was written in the last kStillArrivingSeconds: then
// it stays for a later run, which deletes it once it is older, and the
// log says so.
void RemoveEmptyPacket(core::Run& run, core::RecordFile& packet,
                       const std::string& path);

// Runs "DIRLIST OUT <msg_path trimmed right> TM" (ERROR:031 to ERROR:033),
// reads and deletes SCANOUT.DAT and gives one below the free number N it
// holds: the number the netmail writer counts on from. A failing DIRLIST
// (ERROR:032), an answer shorter than the 4 bytes of N or an N below 1
// (ERROR:033) ends the run.
int32_t MessageNumberQuery(core::Run& run);

}  // namespace exchange

#endif  // EXCHANGE_DIR_SCAN_H_
