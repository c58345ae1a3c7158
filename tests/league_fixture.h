#ifndef TESTS_LEAGUE_FIXTURE_H_
#define TESTS_LEAGUE_FIXTURE_H_

// A league on the fakes: the co-ordinator "Hub Board" (1:234/5) and two
// members, "Alpha BBS" (1:234/6) and "Beta Board" (2:300/5), each a
// TestPlatform of its own, with the test as the games and as the mail
// program between them.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/address.h"
#include "core/configuration.h"
#include "core/fields.h"
#include "core/node_record.h"
#include "ibbs.h"
#include "test_support/dirlist_program.h"
#include "test_support/installation.h"
#include "test_support/test_platform.h"
#include "test_support/test_records.h"

namespace league {

// A score record of a game export, with the export version text.
inline std::string Score(const std::string& player, int32_t points,
                         const std::string& game_data) {
  return test_support::Score(player, points, "TOLM v1.5.0", game_data);
}

struct Bbs {
  std::string address;
  std::string name;
  bool coordinator = false;
  test_support::Installation installation;
  test_support::TestPlatform host;

  Bbs(std::string address_text, std::string bbs_name, bool is_coordinator,
      const std::string& route_to)
      : address(std::move(address_text)),
        name(std::move(bbs_name)),
        coordinator(is_coordinator) {
    installation.address = address;
    installation.name = name;
    installation.coordinator = coordinator;
    installation.route_to = route_to;
    installation.SetUp(host.files);
    host.runner.SetProgram(
        [this](const std::string&, const std::vector<std::string>& args) {
          return test_support::RunDirlist(host.files, args);
        });
  }

  // The game's part: new local scores and the send flag.
  void Play(const std::vector<int32_t>& scores) {
    std::string export_bytes;
    for (size_t i = 0; i < scores.size(); ++i) {
      export_bytes += Score(name.substr(0, 1) + std::to_string(i), scores[i],
                            "GD-" + name.substr(0, 1) + std::to_string(i));
    }
    test_support::PlayGame(host.files, installation, export_bytes);
  }

  // A run that must finish: exit code 0 and no note of a failure.
  void Command(const std::string& word) {
    SCOPED_TRACE(name + " " + word);
    std::ostringstream diagnostics;
    EXPECT_EQ(IbbsMain(host.platform, {word}, diagnostics), 0)
        << diagnostics.str();
    EXPECT_EQ(diagnostics.str(), "");
  }

  // The names (normalised keys) of the files directly in a directory.
  std::vector<std::string> Names(const std::string& directory) const {
    std::vector<std::string> names;
    for (const auto& [key, bytes] : host.files.all()) {
      if (key.rfind(directory + "\\", 0) == 0 &&
          key.find('\\', directory.size() + 1) == std::string::npos) {
        names.push_back(key.substr(directory.size() + 1));
      }
    }
    return names;
  }
};

// One run of a league cycle: a BBS and its command word.
struct CycleRun {
  Bbs* bbs;
  std::string command;
};

class League {
 public:
  League() {
    const std::string hub_address = "1:234/5";
    hub = Add(hub_address, "Hub Board", true, hub_address);
    members.push_back(Add("1:234/6", "Alpha BBS", false, hub_address));
    members.push_back(Add("2:300/5", "Beta Board", false, hub_address));
    // The co-ordinator is in its own node list, as the nodelist compiler
    // leaves it; it sends itself nothing.
    std::vector<test_support::Installation> boards;
    for (const auto& bbs : all) boards.push_back(bbs->installation);
    hub->host.files.Put(core::kNodeFile, test_support::NodeList(boards));
  }

  // Distinct scores on every BBS, so the ranking is plain sorting.
  void PlayAll() {
    members[0]->Play({510, 20, 330, 40, 50, 960, 70, 80, 90, 100});
    members[1]->Play({11, 720, 31, 41, 880, 61, 71, 81, 91, 101});
    hub->Play({12, 22, 640, 42, 52, 62, 72, 82, 92, 102});
  }

  // The runs of one cycle in the order the BBSes' events run them: the
  // members send, the co-ordinator files and then publishes, the members
  // take the result. The mail is carried after every -IBBSOUT.
  std::vector<CycleRun> Cycle() {
    return {{members[0], "-IBBSOUT"}, {members[1], "-IBBSOUT"},
            {hub, "-IBBSIN"},         {hub, "-IBBSOUT"},
            {members[0], "-IBBSIN"},  {members[1], "-IBBSIN"}};
  }

  // What follows a run in the cycle: the mail program after -IBBSOUT.
  void AfterRun(const CycleRun& run) {
    if (run.command == "-IBBSOUT") CarryMail(*run.bbs);
  }

  Bbs* At(int16_t zone, int16_t net, int16_t node) {
    for (const auto& bbs : all) {
      core::Address a = core::ParseAddress(bbs->address);
      if (a.zone == zone && a.net == net && a.node == node) return bbs.get();
    }
    return nullptr;
  }

  // The mail program's part: every message of the BBS is read, its
  // attached packet moved into the destination's inbound, the message
  // deleted. Gives how many were carried.
  int CarryMail(Bbs& from) {
    int carried = 0;
    for (const std::string& name : from.Names("MAIL")) {
      SCOPED_TRACE(from.name + " MAIL\\" + name);
      // The writer's scratch names are not for the mail program.
      if (name.size() > 4 && name.substr(name.size() - 4) == ".TMP") continue;
      EXPECT_EQ(name.size() > 4 ? name.substr(name.size() - 4) : "", ".MSG");
      const std::string message = from.host.files.Get("MAIL\\" + name);
      EXPECT_GE(message.size(), 190u);
      if (message.size() < 190) continue;
      EXPECT_EQ(message.substr(0, 9), std::string("TLM-IBBS") + '\0');
      EXPECT_EQ(message.substr(36, 11), std::string("Tolm Slots") + '\0');
      const std::string subject =
          message.substr(72, message.find('\0', 72) - 72);
      Bbs* to = At(core::GetInt16(message, 176), core::GetInt16(message, 174),
                   core::GetInt16(message, 166));
      EXPECT_NE(to, nullptr);
      EXPECT_TRUE(from.host.files.Has(subject)) << subject;
      if (to == nullptr || !from.host.files.Has(subject)) continue;
      const std::string base = subject.substr(subject.find_last_of("\\/") + 1);
      // Like binkd, a second file of a name still waiting arrives as NAME.1.
      std::string arrived = "IN\\" + base;
      for (int n = 1; to->host.files.Has(arrived); ++n) {
        arrived = "IN\\" + base + "." + std::to_string(n);
      }
      to->host.files.Put(arrived, from.host.files.Get(subject));
      from.host.files.Remove(subject);
      from.host.files.Remove("MAIL\\" + name);
      ++carried;
    }
    return carried;
  }

  std::vector<std::unique_ptr<Bbs>> all;
  Bbs* hub = nullptr;
  std::vector<Bbs*> members;

 private:
  Bbs* Add(const std::string& address, const std::string& name,
           bool coordinator, const std::string& route_to) {
    all.push_back(std::make_unique<Bbs>(address, name, coordinator, route_to));
    return all.back().get();
  }
};

}  // namespace league

#endif  // TESTS_LEAGUE_FIXTURE_H_
