#ifndef KIT_COMMANDS_SEASONS_H_
#define KIT_COMMANDS_SEASONS_H_

// The co-ordinator's seasons and their history.
//
// Each cycle keeps that night's standings in module/TLM-HIST.DAT
// (exchange/history_file.h): the top-ten, the all-time high and each
// BBS's best score and last contact. A cycle that changed the standings
// adds a night; one that changed nothing replaces the last night. The file
// is written whole under a name aside and renamed over the old one. A
// season TLM-IBBS -RESET ended by hand (the all-time high went down) has
// its history archived by the next cycle.
//
// new-season ends the season in two halves around one commit point:
//
//   1. seasons/N-DATE/ gets the final standings in every form
//      (standings.txt, .ans, .html, .json), copies of the module's
//      database files, the game's top-ten, the season's history and its
//      champion (champion.dat), each written whole. A stop here leaves
//      the season as it was; the next new-season writes into the same
//      folder again.
//   2. season.txt is written whole with state=resetting: from now on the
//      season is ending. TLM-IBBS -RESET clears the database and the
//      packet numbers, the season's history goes, its champion is added
//      to module/TLM-CHMP.DAT, and season.txt says state=finished. Each of
//      these can be done again without harm, so a stop anywhere in this
//      half is finished by the next new-season or cycle, before either
//      does anything else.

#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"

namespace kit {

inline constexpr char kSeasonsFolder[] = "seasons";
inline constexpr char kSeasonFile[] = "season.txt";

// Adds tonight's night to the season's history; a problem
// when it cannot be written (the standings themselves stand).
void RecordNight(Bbs& bbs, Report& report);

// Finishes a new season a stopped run committed to. Gives false when it
// could not (a problem is reported): nothing else may then run.
bool FinishPendingSeason(Bbs& bbs, Report& report);

// What check says of seasons/: a season a stopped new-season committed
// to ending and did not finish, or an archive it began and did not commit
// to (one line each).
std::vector<std::string> SeasonProblems(Bbs& bbs);

}  // namespace kit

#endif  // KIT_COMMANDS_SEASONS_H_
