#include "kit/league/bbs_names.h"

#include "core/text.h"
#include "exchange/bbs_index.h"
#include "kit/bbs/glyphs.h"
#include "kit/league/league.h"
#include "platform/failure.h"
#include "setup/nodelist_compiler.h"

namespace kit {

std::vector<NamePair> NamePairs(
    const std::string& coordinator, const std::string& coordinator_name,
    const std::vector<setup::NodeListEntry>& entries) {
  struct Known {
    std::string address;
    std::string name;
  };
  std::vector<Known> known;
  if (!coordinator_name.empty())
    known.push_back({coordinator, coordinator_name});
  for (const setup::NodeListEntry& entry : entries) {
    const std::string address = core::TrimRight(entry.address);
    if (address != coordinator)
      known.push_back({address, core::TrimRight(entry.bbs_name)});
  }
  std::vector<NamePair> pairs;
  for (size_t i = 0; i < known.size(); ++i) {
    for (size_t j = i + 1; j < known.size(); ++j) {
      if (known[i].address != known[j].address &&
          exchange::SlotKey(known[i].name) == exchange::SlotKey(known[j].name))
        pairs.push_back(
            {known[i].address, known[i].name, known[j].address, known[j].name});
    }
  }
  return pairs;
}

std::string RenamePendingText(Bbs& bbs, const std::string& name,
                              const std::string& registered) {
  return "this BBS is named \"" + Shown(name) +
         "\" in TLM-IBBS.CFG, but the co-ordinator knows it as \"" +
         Shown(registered) +
         "\" and refuses its packets until its sysop runs: tlm-kit "
         "rename-member HUB-DIR --address " +
         bbs.Address() + " --name '" + Shown(name) +
         "'; once it has, run: tlm-kit config " + bbs.root() + " '" +
         kRegisteredNameKey + "=" + Shown(name) + "'";
}

std::string OwnName(Bbs& bbs) {
  const std::optional<core::Configuration> config = bbs.Config();
  return config ? FieldText(config->bbs_name) : "";
}

std::vector<NamePair> SharedNames(Bbs& bbs) {
  // A list that cannot be read has no pairs; NodeListFaults says why.
  return NamePairs(bbs.Address(), OwnName(bbs), ReadNodeList(bbs).entries);
}

std::string NamePairText(const NamePair& pair, const std::string& coordinator) {
  const bool own = pair.first == coordinator;
  return std::string(own ? "the co-ordinator " : "the member ") +
         Shown(pair.first) + " (\"" + Shown(pair.first_name) +
         "\") and the member " + Shown(pair.second) + " (\"" +
         Shown(pair.second_name) + "\") share the name \"" +
         Shown(exchange::SlotKey(pair.first_name)) +
         "\" as the league compares names (upper case, the first 25 "
         "characters): the co-ordinator files both into one slot, each "
         "packet replacing the other's scores";
}

}  // namespace kit
