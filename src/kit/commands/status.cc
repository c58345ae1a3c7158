// tlm-kit status: the league as this BBS sees it. On the co-ordinator every
// member of the node list with its Node ID, its host, and when its last
// packet was filed (the status table, through the standings reader),
// marked when it is late or was never heard from; on a member the last
// send and receive as the kit's own log has them.
#include <chrono>
#include <ostream>
#include <utility>

#include "core/text.h"
#include "kit/bbs/bbs.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/folder_files.h"
#include "kit/bbs/glyphs.h"
#include "kit/commands/commands.h"
#include "kit/league/league.h"
#include "kit/mail/mail_programs.h"
#include "kit/mail/mail_settings.h"
#include "platform/failure.h"
#include "scores/league.h"
#include "scores/when.h"
#include "setup/nodelist_compiler.h"

namespace kit {

namespace {

// A member whose last packet is older than this is late: members send at
// least daily.
constexpr int64_t kLateDays = 2;

// Whole days from the day of `stamp` to the day of `now`.
int64_t DaysSince(const scores::Stamp& stamp, const platform::DateTime& now) {
  using std::chrono::day;
  using std::chrono::month;
  using std::chrono::sys_days;
  using std::chrono::year;
  const sys_days then{year{stamp.year} /
                      month{static_cast<unsigned>(stamp.month)} /
                      day{static_cast<unsigned>(stamp.day)}};
  const sys_days today{year{now.year} /
                       month{static_cast<unsigned>(now.month)} /
                       day{static_cast<unsigned>(now.day)}};
  return (today - then).count();
}

// The last line of a kit's log for a command's end: "STAMP (exit N)", ""
// when it has none.
std::string LastRunIn(const std::string& log, const std::string& command) {
  const std::string mark = " " + command + ": exit ";
  std::string found;
  for (const std::string& line : SplitLines(log)) {
    const size_t at = line.find(mark);
    if (at == 19 && line.size() > at + mark.size())
      found =
          line.substr(0, 19) + " (exit " + line.substr(at + mark.size()) + ")";
  }
  return found;
}

// The same in the kit's log, else in the copy logrotate made of it the
// week before (the kit's logrotate file keeps that one uncompressed, under
// that name), else "never".
std::string LastRun(Bbs& bbs, const std::string& command) {
  for (const std::string& log :
       {bbs.Path(kKitLog), bbs.Path(std::string(kKitLog) + ".1")}) {
    const std::string found =
        LastRunIn(ReadIfPresent(bbs.context(), log).value_or(""), command);
    if (!found.empty()) return found;
  }
  return "never";
}

// When the member of `node_id` was last heard from, and its mark: "  LATE
// (N days)", "  NEVER" or "".
std::pair<std::string, std::string> LastPacket(
    const std::vector<scores::ConnectedGame>& connected,
    const std::string& node_id, const platform::DateTime& now) {
  std::string last = "never heard from";
  std::string mark = "  NEVER";
  for (const scores::ConnectedGame& game : connected) {
    if (scores::Shown(game.node_id) != node_id) continue;
    if (!game.last_contact) {
      last =
          "last packet at a moment the status table does not hold as a "
          "date (\"" +
          game.last_date + " " + game.last_time + "\")";
      mark = "";
      continue;
    }
    last = "last packet " + scores::ShownStamp(*game.last_contact);
    const int64_t days = DaysSince(*game.last_contact, now);
    mark = days > kLateDays ? "  LATE (" + std::to_string(days) + " days)" : "";
  }
  return {last, mark};
}

}  // namespace

int RunStatus(Context& context, const Arguments& arguments) {
  Bbs bbs(context, arguments.bbs);
  bbs.Require();
  std::ostream& out = context.out;
  if (!bbs.IsCoordinator()) {
    out << "Member " << bbs.Address() << " of " << bbs.root() << "\n";
    out << "  last send:    " << LastRun(bbs, "send") << "\n";
    out << "  last receive: " << LastRun(bbs, "receive") << "\n";
    return kExitOk;
  }
  const NodeList list = ReadNodeList(bbs);
  if (!list.unreadable.empty())
    throw KitError("the node list cannot be read: " + list.unreadable);
  const std::vector<setup::NodeListEntry>& entries = list.entries;
  const std::string mailer_settings =
      ReadIfPresent(context, MailerSettings(bbs)).value_or("");
  std::vector<scores::ConnectedGame> connected;
  FolderFiles module(context.files(), bbs.Path("module"));
  try {
    connected = scores::ReadLeague(module, false).connected;
  } catch (const scores::NotALeagueFolder&) {
    // No league files yet: every member is shown as never heard from.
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
      // An address the compiler cannot read has no Node ID: shown as "?".
    }
    const auto node = MailerOf(bbs).FindPeer(mailer_settings, address);
    const auto [last, mark] = LastPacket(connected, node_id, now);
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
