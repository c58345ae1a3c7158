#include "kit/mail/outbound/outbound_state.h"

#include <ostream>

#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/mail/mail_programs.h"
#include "kit/mail/mail_settings.h"
#include "platform/failure.h"

namespace kit {

namespace {

constexpr uint64_t kEmptyFlagAge = 2;

// Flow files and busy flags are a few lines; a bigger one is read in part.
constexpr size_t kFlowFileLimit = 1 << 20;

uint64_t AgeOf(Context& context, const platform::FileTime& modified) {
  const int64_t now = context.folders.Now().seconds;
  return now > modified.seconds ? static_cast<uint64_t>(now - modified.seconds)
                                : 0;
}

}  // namespace

std::vector<std::string> OutboundFolderNames(Bbs& bbs) {
  const std::optional<Fido> own = ParseFido(bbs.Address());
  std::vector<std::string> names;
  for (const platform::Entry& entry :
       bbs.context().folders.ListAll(bbs.root())) {
    if (entry.status.kind == platform::EntryKind::kDirectory &&
        OutboundZone(entry.name, own ? own->zone : 0) >= 0)
      names.push_back(entry.name);
  }
  return names;
}

Queue ReadOutbound(Bbs& bbs) {
  Context& context = bbs.context();
  const std::optional<Fido> own = ParseFido(bbs.Address());
  const int own_zone = own ? own->zone : 0;
  std::vector<QueueFolder> folders;
  for (const std::string& name : OutboundFolderNames(bbs)) {
    QueueFolder folder{name, {}};
    const std::string path = bbs.Path(name);
    for (const platform::Entry& file : context.folders.ListAll(path)) {
      if (file.status.kind != platform::EntryKind::kRegular) continue;
      QueueFile queued{file.name, AgeOf(context, file.status.modified), {}};
      const std::string file_path = platform::JoinPath(path, file.name);
      if (NeedsContents(file.name)) {
        // A flow file binkd removed meanwhile names nothing any more.
        if (!context.folders.Status(file_path)) continue;
        queued.contents = ReadStart(context, file_path, kFlowFileLimit);
      }
      folder.files.push_back(std::move(queued));
    }
    folders.push_back(std::move(folder));
  }
  return ReadQueue(folders, own_zone);
}

bool HeldByItsProcess(Bbs& bbs, const BusyFlag& flag) {
  Context& context = bbs.context();
  if (flag.pid <= 0 || !context.folders.ProcessAlive(flag.pid)) return false;
  const std::optional<uint64_t> running = context.folders.ProcessAge(flag.pid);
  const auto status = context.folders.Status(bbs.Path(flag.file));
  if (!running || !status) return true;
  // The flag's own change time (its mtime may be set back by anyone); a
  // few seconds' slack for the two clocks' steps.
  const int64_t made = context.folders.Now().seconds - status->changed.seconds;
  return static_cast<int64_t>(*running) + kStartSlack >= made;
}

void RemoveDeadBusyFlags(Bbs& bbs, const std::string& command, Queue& queue) {
  Context& context = bbs.context();
  std::vector<BusyFlag> live;
  std::optional<bool> tosser_runs;
  for (const BusyFlag& flag : queue.busy) {
    if (flag.pid > 0 && !HeldByItsProcess(bbs, flag)) {
      const bool ended = !context.folders.ProcessAlive(flag.pid);
      if (!RemoveIfThere(context, bbs.Path(flag.file))) continue;
      Note(bbs, command,
           "removed " + flag.file + ", the busy flag of " + flag.address +
               " that process " + std::to_string(flag.pid) + " left " +
               AgeText(flag.age) + " ago: " +
               (ended ? std::string("it has ended")
                      : "that pid now belongs to a process started after "
                        "the flag was made"));
      continue;
    }
    // crashmail's own flags name no process: it holds one only while it
    // writes the outbound, so with no crashmail on these settings running
    // the flag was left by one that was killed. (A flag binkd has just
    // made is empty for a moment too, before its pid is in it.)
    if (flag.pid == 0) {
      if (!tosser_runs) tosser_runs = !TosserOf(bbs).Running(bbs).empty();
      if (!*tosser_runs && flag.age < kEmptyFlagAge) {
        // Young: look again once binkd would have written its pid.
        context.folders.Pause(std::chrono::seconds(kEmptyFlagAge));
        const std::string path = bbs.Path(flag.file);
        if (!context.folders.Status(path)) continue;
        const long pid = BusyFlagPid(ReadStart(context, path, 64));
        if (pid > 0) {
          BusyFlag named = flag;
          named.pid = pid;
          if (HeldByItsProcess(bbs, named)) live.push_back(named);
          continue;
        }
      }
      if (!*tosser_runs) {
        if (!RemoveIfThere(context, bbs.Path(flag.file))) continue;
        Note(bbs, command,
             "removed " + flag.file + ", the busy flag of " + flag.address +
                 " that a " + std::string(TosserOf(bbs).Name()) + " left " +
                 AgeText(flag.age) + " ago: no " +
                 std::string(TosserOf(bbs).Name()) + " runs on these settings");
        continue;
      }
    }
    live.push_back(flag);
  }
  queue.busy = std::move(live);
}

}  // namespace kit
