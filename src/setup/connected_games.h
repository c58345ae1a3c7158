#ifndef SETUP_CONNECTED_GAMES_H_
#define SETUP_CONNECTED_GAMES_H_

#include <string>

#include "core/run.h"
#include "exchange/status_table.h"

namespace setup {

// The 78-character line of the connected games list for one status record:
// Node ID, BBS name (its first 30 characters stay visible), door and IBBS
// versions, date and time of the last packet. The record's bytes are kept
// as they came; the console shows every byte as a glyph.
std::string ConnectedGameLine(const exchange::StatusRecord& status);

// The connected games list: one line per record of the status table
// TLM-IBBS.PKS (created empty if missing), 20 lines to a page with
// "More Y/n" between pages. Returns to the setup menu.
void ShowConnectedGames(core::Run& run);

}  // namespace setup

#endif  // SETUP_CONNECTED_GAMES_H_
