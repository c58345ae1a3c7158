/*
 * Lists the records of the status table on the console, one fixed-width line for each, pausing
 * after twenty. ShowConnectedGames turns back with a message when the table has no bytes;
 * otherwise it reads the records in order from 1 and hands each to ConnectedGameLine, which lays
 * the fields over a line of blanks. MoreWanted decides at each pause whether the list goes on to a
 * fresh heading or ends.
 */
#include "setup/connected_games.h"

#include <array>
#include <cstdint>

#include "core/keyboard.h"
#include "core/record_file.h"
#include "core/text.h"
#include "exchange/file_names.h"

namespace setup {

namespace {

constexpr char kHeading[] =
    "NodeID    BBS Name                   Door Ver Ibbs Ver  Last Date    Last "
    "Time";
constexpr int kLinesPerPage = 20;
constexpr size_t kLineLength = 78;

// Columns count from 1. The text replaces as many characters as it has, so the line keeps its
// length as long as the text ends inside it: 8 characters at column 70 fill columns 70 to 77 and
// leave column 78 blank.
void Put(std::string& line, int column, std::string_view text) {
  line.replace(column - 1, text.size(), text);
}

void ShowHeading(platform::Console& console) {
  console.Clear();
  console.SetColour(15);
  console.PrintLine(kHeading);
}

// Waits for the answer to "More Y/n": true to go on, false to stop.
bool MoreWanted(core::Run& run) {
  for (;;) {
    const std::string key = core::WaitKey(run.platform);
    if (key == "\r" || key == "y" || key == "Y") return true;
    if (key == "n" || key == "N") return false;
  }
}

}  // namespace

std::string ConnectedGameLine(const exchange::StatusRecord& status) {
  std::string line(kLineLength, ' ');
  Put(line, 1, core::Fixed(status.node_id, 6));
  Put(line, 9, core::Fixed(status.bbs_name, 35));
  // The versions go over the end of the name on purpose: the list has
  // room for 30 characters of it.
  Put(line, 39, core::Fixed(core::VersionText(status.door_version), 8));
  Put(line, 48, core::Fixed(core::VersionText(status.ibbs_version), 8));
  Put(line, 57, core::Fixed(status.last_date, 10));
  Put(line, 70, core::Fixed(status.last_time, 8));
  return line;
}

void ShowConnectedGames(core::Run& run) {
  platform::Console& console = run.console();
  console.Clear();
  console.SetColour(10);
  core::RecordFile table(run.files(), exchange::kStatusTable,
                         exchange::kStatusRecordLength);
  // This tests bytes, not records: a table holding only part of a record gets past it and shows a
  // heading with no lines.
  if (table.Length() < 1) {
    table.Close();
    console.PrintLine();
    console.SetColour(15);
    console.PrintLine(" No Game Status Packets Received");
    console.PrintLine();
    console.Print("Press Any Key to Continue");
    core::WaitKey(run.platform);
    return;
  }

  ShowHeading(console);
  int lines = 0;
  const uint64_t records = table.WholeRecords();
  for (uint64_t n = 1; n <= records; ++n) {
    const exchange::StatusRecord status =
        exchange::StatusRecord::FromBytes(table.Read(n));
    console.SetColour(10);
    console.PrintLine(ConnectedGameLine(status));
    // The pause depends on the count alone, so a table of exactly 20 records still asks, and going
    // on shows an empty page.
    if (++lines == kLinesPerPage) {
      console.SetColour(15);
      console.Print("More Y/n");
      // Stopping here goes straight back, without the closing prompt or a further key.
      if (!MoreWanted(run)) return;
      ShowHeading(console);
      lines = 0;
    }
  }
  table.Close();
  console.SetColour(15);
  console.PrintLine();
  console.Print("Press Any Key to Continue");
  core::WaitKey(run.platform);
}

}  // namespace setup
