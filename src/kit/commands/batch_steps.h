#ifndef KIT_COMMANDS_BATCH_STEPS_H_
#define KIT_COMMANDS_BATCH_STEPS_H_

// Steps the batch commands (send, receive, cycle) and check share.

#include <optional>
#include <string>
#include <vector>

#include "kit/bbs/bbs.h"
#include "kit/bbs/report.h"

namespace kit {

// The game's folder as the configuration names it, found whatever its
// letter case; the BBS's game/ when there is no configuration or it names
// no folder.
std::string GameFolder(Bbs& bbs);

// The problem when the game has not written its score export: without it
// TLM-IBBS -IBBSOUT sends nothing, and says nothing. nullopt when it is
// there.
std::optional<std::string> ExportMissing(Bbs& bbs);

// Why -IBBSOUT had nothing to send, for a run that sent no packet: the
// send flag TOLM.PLK is absent (the module takes a file of under two
// bytes for none); "" when the flag was there.
std::string NothingToSend(Bbs& bbs);

// The league's standings as TLM-SCORES shows them (a web page or a
// bulletin), made from the module's files and written whole into `target`
// (under a name aside, then renamed); a problem when that fails.
enum class StandingsForm { kAnsi, kHtml };
void WriteStandings(Bbs& bbs, Report& report, StandingsForm form,
                    const std::string& target);

// The module's settings that disagree with what this BBS was set up as
// (its role, its address, on a member the hub binkd.cfg names), each a
// line with the tlm-kit config that mends it. A run on them would send
// the scores to no one or to a BBS the mail programs do not know.
std::vector<std::string> SettingsAtOdds(Bbs& bbs);

// Throws KitError unless the BBS was set up with `role` for `command`.
void NeedRole(Bbs& bbs, const std::string& role, const std::string& command);

}  // namespace kit

#endif  // KIT_COMMANDS_BATCH_STEPS_H_
