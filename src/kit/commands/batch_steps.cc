#include "kit/commands/batch_steps.h"

#include <ctime>

#include "core/record_file.h"
#include "core/text.h"
#include "exchange/file_names.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/folder_files.h"
#include "kit/bbs/glyphs.h"
#include "kit/bbs/process.h"
#include "kit/mail/mail_programs.h"
#include "kit/mail/mail_settings.h"
#include "platform/failure.h"
#include "scores/league.h"
#include "scores/render.h"
#include "scores/when.h"

namespace kit {

std::string GameFolder(Bbs& bbs) {
  const std::optional<core::Configuration> config = bbs.Config();
  const std::string named = config ? FieldText(config->game_path) : "";
  if (!named.empty()) {
    const std::string host = bbs.context().files().HostPath(named);
    const auto status = bbs.context().folders.Status(host);
    if (status && status->kind == platform::EntryKind::kDirectory) return host;
  }
  return bbs.Path("game");
}

std::optional<std::string> ExportMissing(Bbs& bbs) {
  const std::string folder = GameFolder(bbs);
  if (bbs.context().files().Exists(
          platform::JoinPath(folder, exchange::kExportFile)))
    return std::nullopt;
  return std::string("the game's export ") + exchange::kExportFile +
         " is missing in " + folder +
         ", so nothing is sent: run the game's maintenance (it writes the "
         "export), or tlm-kit fake-game " +
         bbs.root() + " PLAYER:SCORE to try the league";
}

std::vector<std::string> SettingsAtOdds(Bbs& bbs) {
  std::vector<std::string> lines;
  const std::optional<core::Configuration> config = bbs.Config();
  if (!config) return lines;
  const std::string config_line = ": tlm-kit config " + bbs.root() + " ";
  const bool coordinator = config->coordinator_flag == core::kFlagOn;
  if (coordinator != bbs.IsCoordinator())
    lines.push_back(std::string("TLM-IBBS.CFG says ") +
                    (coordinator ? "co-ordinator" : "member") +
                    ", but this BBS was set up as a " + bbs.Role() +
                    config_line +
                    "coordinator-flag=" + (bbs.IsCoordinator() ? "YES" : "NO") +
                    " (or key K in TLM-IBBS -SETUP, C)");
  const std::string address = FieldText(config->network_address);
  if (address != bbs.Address())
    lines.push_back("TLM-IBBS.CFG has the address " + Shown(address) +
                    ", the mail programs " + bbs.Address() + config_line +
                    "network-address=" + bbs.Address() +
                    " (or key A in TLM-IBBS -SETUP, C)");
  if (!bbs.IsCoordinator()) {
    // init gives a member one node line: its hub's.
    const std::vector<MailPeer> nodes = MailerOf(bbs).Peers(
        ReadIfPresent(bbs.context(), MailerSettings(bbs)).value_or(""));
    const std::string route = FieldText(config->route_to_address);
    if (nodes.size() == 1 && nodes.front().address != route)
      lines.push_back("TLM-IBBS.CFG routes to " + Shown(route) +
                      ", but the hub " +
                      std::string(MailerOf(bbs).SettingsFile()) + " knows is " +
                      nodes.front().address + config_line +
                      "route-to-address=" + nodes.front().address +
                      " (or key B in TLM-IBBS -SETUP, C)");
  }
  return lines;
}

std::string NothingToSend(Bbs& bbs) {
  const std::string flag =
      platform::JoinPath(GameFolder(bbs), exchange::kSendFlagFile);
  if (bbs.context().files().Exists(flag) &&
      LengthOf(bbs.context(), bbs.context().files().HostPath(flag)) >=
          core::kPresentLength)
    return "";
  return " (no new scores: the game writes its send flag TOLM.PLK when it "
         "has some)";
}

void WriteStandings(Bbs& bbs, Report& report, StandingsForm form,
                    const std::string& target) {
  Context& context = bbs.context();
  std::string text;
  try {
    FolderFiles module(context.files(), bbs.Path("module"));
    scores::League league = scores::ReadLeague(module, false);
    league.updated = scores::HostStamp(
        static_cast<std::time_t>(context.folders.Now().seconds));
    text = form == StandingsForm::kHtml ? scores::RenderHtml(league)
                                        : scores::RenderAnsi(league);
  } catch (const scores::NotALeagueFolder&) {
    report.Fail("no TLM-IBBS.CFG in module/: " + target + " not written");
    return;
  } catch (const platform::Failure& failure) {
    report.Fail("the standings could not be read (" + OneLine(failure.what()) +
                "): " + target + " not written");
    return;
  }
  const std::string path = context.folders.Absolute(target);
  try {
    WriteWhole(context, path, text, 0644);
  } catch (const platform::Failure& failure) {
    report.Fail(path + " not written: " + failure.what());
    return;
  }
  bbs.Log(report.command(), "standings written to " + path);
}

void NeedRole(Bbs& bbs, const std::string& role, const std::string& command) {
  bbs.Require();
  if (bbs.Role() != role)
    throw KitError(command + " is run by a " + role + "; " + bbs.root() +
                   " is a " + bbs.Role());
}

}  // namespace kit
