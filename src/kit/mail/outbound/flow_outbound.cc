#include "kit/mail/outbound/flow_outbound.h"

#include "core/text.h"
#include "kit/bbs/file_ops.h"
#include "kit/mail/mail_programs.h"
#include "kit/mail/mail_settings.h"
#include "kit/mail/outbound/outbound_state.h"

namespace kit {

Queue FlowOutbound::Read(Bbs& bbs) const { return ReadOutbound(bbs); }

void FlowOutbound::RemoveDeadBusyFlags(Bbs& bbs, const std::string& command,
                                       Queue& queue) const {
  ::kit::RemoveDeadBusyFlags(bbs, command, queue);
}

bool FlowOutbound::HeldByItsProcess(Bbs& bbs, const BusyFlag& flag) const {
  return ::kit::HeldByItsProcess(bbs, flag);
}

// Removes the flow files that name nothing left to send (every file they
// list sent already or gone: a binkd stopped after sending left them) for
// a node no session works on; binkd would only drop them at its next call.
void FlowOutbound::TidySpent(Bbs& bbs, const std::string& command) const {
  Context& context = bbs.context();
  const Queue queue = Read(bbs);
  for (const std::string& folder : OutboundFolderNames(bbs)) {
    for (const platform::Entry& entry :
         context.folders.ListAll(bbs.Path(folder))) {
      if (entry.status.kind != platform::EntryKind::kRegular ||
          ParseOutboundName(entry.name).kind != OutboundKind::kFlow)
        continue;
      const std::string stem = entry.name.substr(0, 8);
      // A flag whose process has ended holds no session: a session process
      // stopped after sending leaves both its flag and its flow file.
      bool busy = false;
      for (const BusyFlag& flag : queue.busy)
        busy = busy || (flag.file.find(stem) != std::string::npos &&
                        (flag.pid <= 0 || HeldByItsProcess(bbs, flag)));
      if (busy) continue;
      const std::string path = bbs.Path(folder + "/" + entry.name);
      const std::optional<std::string> bytes = ReadIfPresent(context, path);
      if (!bytes) continue;
      bool spent = true;
      for (const std::string& target : FlowTargets(*bytes))
        spent = spent && !context.folders.Status(target);
      if (!spent) continue;
      if (RemoveIfThere(context, path))
        bbs.Log(command, folder + "/" + entry.name +
                             " removed: it names nothing left to send");
    }
  }
}

// Removes the netmail packets of the outbound that a stopped crashmail
// left half written (the receiving crashmail would refuse them); they
// carry only the empty file-attach messages, the league's packets travel
// by the flow files. Not while a crashmail of this BBS runs.
void FlowOutbound::DropTorn(Bbs& bbs, const std::string& command) const {
  Context& context = bbs.context();
  if (!TosserOf(bbs).Running(bbs).empty()) return;
  for (const std::string& folder : OutboundFolderNames(bbs)) {
    for (const platform::Entry& entry :
         context.folders.ListAll(bbs.Path(folder))) {
      if (entry.status.kind != platform::EntryKind::kRegular ||
          !IsNetmailPacket(entry.name) || entry.status.size > (1u << 22))
        continue;
      const std::string path = bbs.Path(folder + "/" + entry.name);
      const std::optional<std::string> bytes = ReadIfPresent(context, path);
      if (!bytes || WholeNetmailPacket(*bytes)) continue;
      if (!RemoveIfThere(context, path)) continue;
      Note(bbs, command,
           "removed " + folder + "/" + entry.name +
               ", a netmail packet a stopped " +
               std::string(TosserOf(bbs).Name()) +
               " left half written (the league's packets travel by the flow "
               "files)");
    }
  }
}

// Each flow file for the address is followed by the copies in fido/attach
// that it names.
std::vector<std::string> FlowOutbound::WaitingFor(
    Bbs& bbs, const std::string& text) const {
  const std::optional<Fido> address = ParseFido(core::Trim(text));
  if (!address) return {};
  Context& context = bbs.context();
  const auto own = ParseFido(bbs.Address());
  const std::string folder = bbs.Path(
      OutboundFolderName(address->zone, own ? own->zone : address->zone));
  const std::string attach = bbs.Path("fido/attach");
  std::vector<std::string> found;
  if (!context.folders.Status(folder)) return found;
  for (const platform::Entry& entry : context.folders.ListAll(folder)) {
    const OutboundName name = ParseOutboundName(entry.name);
    const bool flow = name.kind == OutboundKind::kFlow;
    if ((!flow && name.kind != OutboundKind::kPacket) ||
        name.net != address->net || name.node != address->node)
      continue;
    const std::string path = platform::JoinPath(folder, entry.name);
    found.push_back(path);
    if (flow) {
      for (const std::string& target : FlowTargets(ReadWhole(context, path))) {
        if (target.rfind(attach + "/", 0) == 0 &&
            context.folders.Status(target))
          found.push_back(target);
      }
    }
  }
  return found;
}

}  // namespace kit
