// tlm-kit status: the league as this BBS sees it. On the co-ordinator every
// member of the node list with its Node ID, its host, and when its last
// packet was filed (the status table, through the standings reader),
// marked when it is late or was never heard from; on a member the last
// send and receive as the kit's own log has them.
#include <cstdio>
#include <ostream>

#include "core/text.h"
#include "kit/bbs.h"
#include "kit/commands.h"
#include "kit/file_ops.h"
#include "kit/folder_files.h"
#include "kit/glyphs.h"
#include "kit/mail_settings.h"
#include "platform/failure.h"
#include "scores/league.h"
#include "setup/nodelist_compiler.h"

namespace kit {

namespace {

// A member whose last packet is older than this is late: members send at
// least daily.
constexpr int64_t kLateDays = 2;

int64_t DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Days since a status record's "mm-dd-yyyy", or -1 when it is no date.
int64_t DaysSince(const std::string& date, const platform::DateTime& now) {
  int month = 0, day = 0, year = 0;
  if (std::sscanf(date.c_str(), "%d-%d-%d", &month, &day, &year) != 3 ||
      month < 1 || month > 12 || day < 1 || day > 31)
    return -1;
  return DaysFromCivil(now.year, now.month, now.day) -
         DaysFromCivil(year, month, day);
}

// The last line of the kit's log for a command's end: "STAMP (exit N)".
std::string LastRun(const std::string& log, const std::string& command) {
  const std::string mark = " " + command + ": exit ";
  std::string found;
  for (const std::string& line : SplitLines(log)) {
    const size_t at = line.find(mark);
    if (at == 19 && line.size() > at + mark.size())
      found =
          line.substr(0, 19) + " (exit " + line.substr(at + mark.size()) + ")";
  }
  return found.empty() ? "never" : found;
}

}  // namespace

int RunStatus(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  bbs.Require();
  std::ostream& out = context.out;
  if (!bbs.IsCoordinator()) {
    const std::string log =
        ReadIfPresent(context, bbs.Path(kKitLog)).value_or("");
    out << "Member " << bbs.Address() << " of " << bbs.root() << "\n";
    out << "  last send:    " << LastRun(log, "send") << "\n";
    out << "  last receive: " << LastRun(log, "receive") << "\n";
    return kExitOk;
  }
  std::vector<setup::NodeListEntry> entries;
  try {
    if (context.folders.Status(bbs.Path(kNodeListFile)))
      entries = setup::ReadNodeList(context.files(), bbs.Path(kNodeListFile));
  } catch (const platform::Failure& failure) {
    throw KitError("the node list cannot be read: " + OneLine(failure.what()));
  }
  const std::string binkd =
      ReadIfPresent(context, bbs.Path(kBinkdFile)).value_or("");
  std::vector<scores::ConnectedGame> connected;
  FolderFiles module(context.files(), bbs.Path("module"));
  try {
    connected = scores::ReadLeague(module, false).connected;
  } catch (const scores::NotALeagueFolder&) {
  }
  const platform::DateTime now = context.platform.clock.Now();
  out << "Co-ordinator " << bbs.Address() << " of " << bbs.root() << ": "
      << entries.size() << " member(s)\n";
  int late = 0, never = 0;
  for (const setup::NodeListEntry& entry : entries) {
    const std::string address = core::TrimRight(entry.address);
    std::string node_id = "?";
    try {
      node_id = core::TrimRight(setup::CompileEntry(entry).node_id);
    } catch (const platform::Failure&) {
    }
    const auto node = FindNode(binkd, address);
    std::string last = "never heard from";
    std::string mark = "  NEVER";
    for (const scores::ConnectedGame& game : connected) {
      if (scores::Shown(game.node_id) != node_id) continue;
      last = "last packet " + game.last_date + " " + game.last_time;
      const int64_t days = DaysSince(game.last_date, now);
      mark =
          days > kLateDays ? "  LATE (" + std::to_string(days) + " days)" : "";
    }
    late += mark.rfind("  LATE", 0) == 0;
    never += mark == "  NEVER";
    out << "  " << Shown(address) << "  Node ID " << Shown(node_id) << "  "
        << Shown(core::TrimRight(entry.bbs_name)) << "  host "
        << (node ? Shown(node->host) : std::string("(no node line)")) << "  "
        << Shown(last) << mark << "\n";
  }
  if (late + never > 0)
    out << late << " late, " << never << " never heard from\n";
  return kExitOk;
}

}  // namespace kit
