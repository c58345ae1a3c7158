#include "kit/league/league.h"

#include <algorithm>

#include "core/fields.h"
#include "core/node_record.h"
#include "core/text.h"
#include "kit/bbs/file_ops.h"
#include "kit/bbs/glyphs.h"
#include "kit/mail/mail_settings.h"
#include "platform/failure.h"

namespace kit {

std::string HubOf(Bbs& bbs) {
  const std::optional<core::Configuration> config = bbs.Config();
  return config ? FieldText(config->route_to_address) : "";
}

NodeList ReadNodeList(Bbs& bbs) {
  Context& context = bbs.context();
  const std::string path = bbs.ModulePath(setup::kNodeListFile);
  NodeList list;
  try {
    if (context.folders.Status(path))
      list.entries = setup::ReadNodeList(context.files(), path);
    list.compiled =
        ReadIfPresent(context, bbs.ModulePath(core::kNodeFile)).value_or("");
  } catch (const platform::Failure& failure) {
    list.entries.clear();
    // The compiler reads two lines an entry: an odd count ends in the
    // middle of one.
    const std::string why = OneLine(failure.what());
    list.unreadable = why.find("end of file") != std::string::npos
                          ? "its last entry has an address line but no BBS "
                            "name line"
                          : why;
  }
  return list;
}

std::optional<std::string> EntryAddress(const setup::NodeListEntry& entry) {
  const std::string text = core::TrimRight(entry.address);
  const std::optional<Fido> address = ParseFido(text);
  if (!address || address->Text() != text || address->zone > kHighestZone)
    return std::nullopt;
  return text;
}

namespace {

// Why the rule refuses an address line, for the sysop.
std::string EntryFault(const std::string& text) {
  if (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    return "a blank before the address";
  const std::string plain = core::Trim(text);
  const size_t slash = plain.find('/');
  if (slash != std::string::npos && plain.find('.', slash) != std::string::npos)
    return "a point address: the compiled node list keeps no point, so its "
           "mail would go to the node";
  const std::optional<Fido> address = ParseFido(plain);
  if (address && address->zone > kHighestZone)
    return "zone " + std::to_string(address->zone) + " is past " +
           std::to_string(kHighestZone) +
           ", the highest the mail programs' outbound folders name";
  if (address) return "leading zeros";
  return "not ZONE:NET/NODE in digits";
}

// `text` as one word of a shell command line.
std::string ShellWord(const std::string& text) {
  for (char c : text) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                       (c >= 'A' && c <= 'Z') || c == ':' || c == '/' ||
                       c == '.' || c == '-';
    if (!plain) return "'" + text + "'";
  }
  return text;
}

}  // namespace

std::vector<std::string> NodeListFaults(const NodeList& list,
                                        const std::string& root) {
  std::vector<std::string> faults;
  if (!list.unreadable.empty()) {
    faults.push_back("the node list module/TLM-NODE.LST cannot be read (" +
                     list.unreadable +
                     "): mend it (two lines per member: its address, its BBS "
                     "name), then compile it with key N in TLM-IBBS -SETUP");
    return faults;
  }
  std::vector<std::string> seen;  // the addresses of the entries before
  for (size_t i = 0; i < list.entries.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    const std::optional<std::string> address = EntryAddress(list.entries[i]);
    if (!address) {
      const std::string text = core::TrimRight(list.entries[i].address);
      const std::string plain = core::Trim(text);
      const std::string remedy =
          plain.empty() || plain.find('\'') != std::string::npos
              ? "remove those two lines from module/TLM-NODE.LST and compile "
                "it with key N in TLM-IBBS -SETUP"
              : "tlm-kit remove-member " + root + " --address " +
                    ShellWord(Shown(plain)) + " removes it";
      faults.push_back("entry " + number + " of the node list, \"" +
                       Shown(text) +
                       "\", is not an address the league can use (" +
                       EntryFault(text) + "): " + remedy +
                       "; then add-member with its address as ZONE:NET/NODE "
                       "(for example 1:234/5)");
      seen.emplace_back();
      continue;
    }
    const auto first = std::find(seen.begin(), seen.end(), *address);
    if (first != seen.end()) {
      faults.push_back(
          "entries " + std::to_string(first - seen.begin() + 1) + " and " +
          number + " of the node list are both " + *address +
          ", so each cycle would send it two packets: tlm-kit remove-member " +
          root + " --address " + *address +
          " removes both, then add-member adds it again");
    }
    seen.push_back(*address);
  }
  // The module sends to the compiled list: it must be this one.
  if (faults.empty() && list.compiled) {
    std::string bytes;
    for (const setup::NodeListEntry& entry : list.entries)
      bytes += setup::CompileEntry(entry).ToBytes();
    if (bytes != *list.compiled)
      faults.push_back(
          "module/TLM-NODE.DAT, which the module sends to, is not what "
          "module/TLM-NODE.LST compiles to (the list was changed by hand): "
          "compile it with key N in TLM-IBBS -SETUP, run in " +
          root + "/module");
  }
  return faults;
}

std::vector<Peer> LeaguePeers(Bbs& bbs) {
  if (!bbs.IsCoordinator()) {
    const std::string hub = HubOf(bbs);
    if (hub.empty()) return {};
    return {{hub, "the co-ordinator", ""}};
  }
  Context& context = bbs.context();
  const std::string nodes =
      ReadIfPresent(context, bbs.ModulePath(core::kNodeFile)).value_or("");
  std::vector<Peer> peers;
  for (const setup::NodeListEntry& entry : ReadNodeList(bbs).entries) {
    Peer peer;
    // An entry the rule refuses keeps its text: it is no peer's address.
    peer.address = EntryAddress(entry).value_or(core::TrimRight(entry.address));
    peer.name = core::TrimRight(entry.bbs_name);
    const std::string_view record =
        core::RecordIn(nodes, peers.size() + 1, core::kNodeRecordLength);
    if (record.size() == core::kNodeRecordLength)
      peer.node_id = core::Trim(core::NodeRecord::FromBytes(record).node_id);
    peers.push_back(std::move(peer));
  }
  return peers;
}

bool IsPeer(const std::vector<Peer>& peers, const std::string& address) {
  for (const Peer& peer : peers) {
    if (peer.address == address) return true;
  }
  return false;
}

}  // namespace kit
