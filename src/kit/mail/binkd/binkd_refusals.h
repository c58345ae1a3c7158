#ifndef KIT_MAIL_BINKD_BINKD_REFUSALS_H_
#define KIT_MAIL_BINKD_BINKD_REFUSALS_H_

// The files binkd refused to receive (its settings take only the league's
// files, none larger than 64 KiB, and none while the disk would keep less
// than 4 MiB free): each named once, by the first run of the kit that
// finds it in binkd's log, with its sender and what the sysop can do. A
// refusal is no problem of this BBS's (a member sending what the league
// has no use for must not fail its runs), so it is a note, and the runs'
// exits stay what the league's own mail earns.
//
// How far the log has been read for them is kept in
// fido/binkd-refusals.read (the byte offset of the end of the last whole
// line read); a log shorter than that was rotated, and is read from its
// start.

#include <string>

#include "kit/bbs/bbs.h"

namespace kit {

inline constexpr char kRefusalsReadFile[] = "fido/binkd-refusals.read";

// Names the refusals binkd logged since the last run that named them.
// Gives how many it named. A log or offset that cannot be read or written
// names nothing now and is tried again by the next run.
int NameBinkdRefusals(Bbs& bbs, const std::string& command);

}  // namespace kit

#endif  // KIT_MAIL_BINKD_BINKD_REFUSALS_H_
