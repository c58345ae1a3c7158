#ifndef SCORES_HISTORY_H_
#define SCORES_HISTORY_H_

#include "platform/files.h"
#include "scores/league.h"

namespace scores {

// On the co-ordinator, the season's nights (TLM-HIST.DAT) and the past
// champions (TLM-CHMP.DAT) of the current folder into league.history,
// measured against the standings already read; nothing when neither file
// is there. Only the last night's BBSes are held, and only the top three's
// scores of the other nights. A file that cannot be read is a note.
void ReadHistory(platform::Files& files, League& league);

}  // namespace scores

#endif  // SCORES_HISTORY_H_
