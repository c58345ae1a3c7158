#ifndef EXCHANGE_FILE_NAMES_H_
#define EXCHANGE_FILE_NAMES_H_

// The names of the exchange's files, each with the directory it lies in and
// what it holds. Every file is a record file; its layout is in the header
// named beside it.

#include <cstdint>
#include <string>
#include <string_view>

namespace exchange {

// The game directory (working.game_directory):
// The game's export: the version text and the ten local scores.
inline constexpr char kExportFile[] = "TOLM.IBT";
// The send flag: set while a received top-ten is waiting for the game.
inline constexpr char kSendFlagFile[] = "TOLM.PLK";
// The league's top-ten, as the game shows it (top_ten.h).
inline constexpr char kTopTenFile[] = "TOP-IBBS.DAT";
// A new top-ten written whole before it is renamed into place.
inline constexpr char kTopTenScratch[] = "TOP-IBBS.TMP";

// The module's directory (the current directory of every run):
// The scratch packet the co-ordinator's sending copies to every member.
inline constexpr char kScratchFile[] = "TLM-IBBS.TMP";
// The co-ordinator's score database: ten score records per slot.
inline constexpr char kScoreDatabase[] = "TLM-IBBS.DAT";
// The BBS index: a name per slot (bbs_index.h).
inline constexpr char kBbsIndexFile[] = "TLM-IBBS.IDX";
// The status table: one status record per member (status_table.h).
inline constexpr char kStatusTable[] = "TLM-IBBS.PKS";
// The all-time high (top_ten.h).
inline constexpr char kAllTimeHighFile[] = "TLM-IBBS.GHS";
// The packet sequence counter (sequence_counter.h).
inline constexpr char kSequenceFile[] = "PACKET.CTL";
// The co-ordinator's history, written by tlm-kit (history_file.h): the
// nights of the season, and the champions of the seasons before.
inline constexpr char kHistoryFile[] = "TLM-HIST.DAT";
inline constexpr char kChampionsFile[] = "TLM-CHMP.DAT";
// DIRLIST's answers: the listed packet names, and the first free message
// number (dir_scan.h).
inline constexpr char kScanInFile[] = "SCANIN.DAT";
inline constexpr char kScanOutFile[] = "SCANOUT.DAT";

// The send flag's one record: "TOLM.PLK" and two blanks.
inline constexpr size_t kSendFlagRecordLength = 10;
inline constexpr char kSendFlagRecord[] = "TOLM.PLK  ";

// The most BBSes a league holds: records of the node list, the BBS index
// and the status table, and slots of the score database. Far above any
// league that ever ran, and small enough to read at once; a longer file is
// damaged (or was never one of ours) and ends the run instead of being
// read into memory.
inline constexpr uint64_t kMostBbses = 100000;

// A directory and a file name joined with a backslash.
inline std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  path += '\\';
  path += name;
  return path;
}

}  // namespace exchange

#endif  // EXCHANGE_FILE_NAMES_H_
