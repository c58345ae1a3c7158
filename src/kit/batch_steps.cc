#include "kit/batch_steps.h"

#include "core/record_file.h"
#include "core/text.h"
#include "kit/file_ops.h"
#include "kit/process.h"
#include "platform/failure.h"

namespace kit {

namespace {

constexpr std::chrono::seconds kScoresLimit{120};

}  // namespace

// The configured path counts only when Status finds something there. A blank field or a stale path
// falls back to game/ below the BBS, just as a missing configuration does.
std::string GameFolder(Bbs& bbs) {
  const std::optional<core::Configuration> config = bbs.Config();
  const std::string named = config ? FieldText(config->game_path) : "";
  if (!named.empty()) {
    const std::string host = bbs.context().files().HostPath(named);
    if (bbs.context().folders.Status(host)) return host;
  }
  return bbs.Path("game");
}

std::optional<std::string> ExportMissing(Bbs& bbs) {
  const std::string folder = GameFolder(bbs);
  if (bbs.context().files().Exists(platform::JoinPath(folder, "TOLM.IBT")))
    return std::nullopt;
  return "the game's export TOLM.IBT is missing in " + folder +
         ", so nothing is sent: run the game's maintenance (it writes the "
         "export), or tlm-kit fake-game " +
         bbs.root() + " PLAYER:SCORE to try the league";
}

std::string NothingToSend(Bbs& bbs) {
  const std::string flag = platform::JoinPath(GameFolder(bbs), "TOLM.PLK");
  if (bbs.context().files().Exists(flag) &&
      LengthOf(bbs.context(), bbs.context().files().HostPath(flag)) >=
          core::kPresentLength)
    return "";
  return " (no new scores: the game writes its send flag TOLM.PLK when it "
         "has some)";
}

void WriteStandings(Bbs& bbs, Report& report, const std::string& option,
                    const std::string& target) {
  Context& context = bbs.context();
  // The BBS's own module/ wins over the kit's directory, and the bare name is tried last.
  std::string program = context.programs.Find(bbs.Path("module/TLM-SCORES"));
  if (program.empty())
    program = context.programs.Find(
        platform::JoinPath(context.kit_directory, "TLM-SCORES"));
  if (program.empty()) program = context.programs.Find("TLM-SCORES");
  if (program.empty()) {
    report.Fail("no TLM-SCORES in module/, beside tlm-kit or on PATH: " +
                target + " not written");
    return;
  }
  const Invocation invocation("TLM-SCORES " + option, program,
                              {option, bbs.Path("module")}, "", kScoresLimit);
  const Ran ran = RunProgram(bbs, invocation);
  // A failed run returns before WriteWhole, so standings already in the target stay as they were.
  if (!ran.ok()) {
    report.Fail((ran.exited() ? "TLM-SCORES " + option + ": " + ran.LastWords()
                              : ran.problem) +
                "; " + target + " not written");
    return;
  }
  const std::string path = context.folders.Absolute(target);
  try {
    WriteWhole(context, path, ran.out, 0644);
  } catch (const platform::Failure& failure) {
    report.Fail(path + " not written: " + failure.what());
    return;
  }
  bbs.Log(report.command(), "standings written to " + path);
}

void NeedRole(Bbs& bbs, const std::string& role, const std::string& command) {
  // Require comes first, so a folder without the state file is reported as such and not as a BBS
  // with an empty role.
  bbs.Require();
  if (bbs.Role() != role)
    throw KitError(command + " is run by a " + role + "; " + bbs.root() +
                   " is a " + bbs.Role());
}

}  // namespace kit
