// Every file and process operation of the four packet flows, in turn, made
// to fail, and the run stopped dead right after it, in a whole league
// cycle. A failed run must end through the error exit with the marker of
// its step and do nothing after the failed operation; after a failure or a
// stop, clean runs must bring the league to the state an undisturbed cycle
// gives: every member's scores filed once in its own slot, every
// TOP-IBBS.DAT and the all-time high right, no packet left unfiled, no
// message left to send, no send flag or scratch file left behind.
//
// The clean runs, two ways:
// - at once: the disturbed command runs again straight away (a sysop
//   re-running the event), then the cycle goes on as scheduled; a member
//   whose -IBBSOUT broke sends at that second run, so one cycle does;
// - by the schedule: nothing is re-run, the cycle goes on as scheduled and
//   one more whole cycle follows with no new scores; whatever the broken run
//   left undone (a send flag, a packet still in an inbound) is done then.
// Between the broken run and the clean ones the game may read its top-ten:
// it must find the old one or the new one whole, never an empty or partial
// file; at most, for the one step between deleting the old file and renaming
// the new one into place, it finds none while the new one waits complete
// under its scratch name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/packet_name.h"
#include "ibbs.h"
#include "league_fixture.h"
#include "test_support/sweep.h"

namespace {

using league::Bbs;
using league::CycleRun;
using league::League;

// The second cycle's scores: a new number one that stays below the
// all-time high of the first cycle, so the all-time high keeps its names.
void PlaySecondCycle(League& league) {
  league.members[0]->Play({15, 25, 35, 45, 55, 65, 75, 85, 95, 905});
  league.members[1]->Play({14, 24, 34, 44, 54, 64, 74, 84, 94, 870});
  league.hub->Play({13, 23, 33, 43, 53, 63, 73, 83, 93, 890});
}

// What Alpha's packet would be if Alpha wrote Beta's name into it: it
// waits in the hub's inbound before the second cycle, and every -IBBSIN
// refuses it and leaves it there.
void PutForgedPacket(League& league) {
  const std::string id = core::DeriveNodeId(league.members[0]->address);
  std::string packet;
  for (int i = 0; i < 10; ++i)
    packet += test_support::Score("Forger", 9000 + i, "Beta Board");
  packet += std::string(74, ' ') +
            test_support::Status(core::Fixed(id, 6), "Beta Board");
  league.hub->host.files.Put("IN\\" + exchange::PacketName(id, "777"), packet);
}

// A league ready for its cycle number `cycle` (1 or 2): the earlier cycle
// ran undisturbed, the games have played; before the second cycle a forged
// packet has come in.
std::unique_ptr<League> LeagueAt(int cycle) {
  auto league = std::make_unique<League>();
  league->PlayAll();
  if (cycle == 2) {
    for (const CycleRun& run : league->Cycle()) {
      run.bbs->Command(run.command);
      league->AfterRun(run);
    }
    PlaySecondCycle(*league);
    PutForgedPacket(*league);
  }
  for (const auto& bbs : league->all) bbs->host.seam.KeepTrace();
  return league;
}

using test_support::Disturbance;
enum class Recovery { kAtOnce, kBySchedule };

// A file as the game would find it: absent, or its bytes.
using Found = std::optional<std::string>;
Found Find(const Bbs& bbs, const std::string& path) {
  if (!bbs.host.files.Has(path)) return std::nullopt;
  return bbs.host.files.Get(path);
}

struct CycleOutcome {
  std::vector<std::vector<std::string>> traces;  // of each undisturbed run
  std::vector<Found> top_ten_after;              // the BBS's, after each run
  // The disturbed run:
  std::vector<std::string> trace;
  int code = 0;
  bool crashed = false;
  std::string first_row;
  Found top_ten_before, top_ten_left, scratch_left;
};

// Runs the cycle; run `target` is disturbed at its operation k and, with
// Recovery::kAtOnce, runs again at once.
CycleOutcome RunCycle(League& league, Disturbance disturbance,
                      size_t target = 0, long k = 0,
                      Recovery recovery = Recovery::kAtOnce) {
  CycleOutcome outcome;
  const std::vector<CycleRun> cycle = league.Cycle();
  for (size_t i = 0; i < cycle.size(); ++i) {
    const CycleRun& run = cycle[i];
    platform::Seam& seam = run.bbs->host.seam;
    if (i == target && disturbance != Disturbance::kNone) {
      outcome.top_ten_before = Find(*run.bbs, "GAME\\TOP-IBBS.DAT");
      std::ostringstream diagnostics;
      test_support::Disturbed disturbed =
          test_support::RunDisturbed(seam, disturbance, k, [&] {
            return IbbsMain(run.bbs->host.platform, {run.command}, diagnostics);
          });
      outcome.code = disturbed.code;
      outcome.crashed = disturbed.crashed;
      outcome.trace = std::move(disturbed.trace);
      outcome.first_row = core::TrimRight(run.bbs->host.Row(1));
      outcome.top_ten_left = Find(*run.bbs, "GAME\\TOP-IBBS.DAT");
      outcome.scratch_left = Find(*run.bbs, "GAME\\TOP-IBBS.TMP");
      if (recovery == Recovery::kBySchedule) {
        outcome.traces.emplace_back();
        outcome.top_ten_after.emplace_back();
        league.AfterRun(run);
        continue;
      }
    }
    const size_t traced = seam.trace().size();
    run.bbs->Command(run.command);
    outcome.traces.emplace_back(
        seam.trace().begin() + static_cast<long>(traced), seam.trace().end());
    outcome.top_ten_after.push_back(Find(*run.bbs, "GAME\\TOP-IBBS.DAT"));
    league.AfterRun(run);
  }
  if (recovery == Recovery::kBySchedule && disturbance != Disturbance::kNone) {
    RunCycle(league, Disturbance::kNone);
  }
  return outcome;
}

// What the league keeps after a cycle, by "BBS file": every top-ten file,
// the co-ordinator's database, and every file that should be gone (held
// with an empty value). Packets in a data folder that no message names are
// counted in `unsent` instead: the writer renamed them into place and the
// run broke before their message was written, so the mail program never
// sends them; the run that sent again made a packet of its own.
std::map<std::string, std::string> LeagueState(const League& league,
                                               int* unsent = nullptr) {
  std::map<std::string, std::string> state;
  for (const auto& bbs : league.all) {
    const test_support::MemoryFiles& files = bbs->host.files;
    const std::string& name = bbs->name;
    state[name + " GAME\\TOP-IBBS.DAT"] = files.Get("GAME\\TOP-IBBS.DAT");
    for (const char* directory : {"IN", "MAIL"}) {
      for (const std::string& left : bbs->Names(directory)) {
        state[name + " " + directory + "\\" + left] = "";
      }
    }
    for (const std::string& left : bbs->Names("DATA")) {
      if (left.rfind("TM", 0) == 0 && bbs->Names("MAIL").empty() &&
          unsent != nullptr) {
        ++*unsent;
      } else {
        state[name + " DATA\\" + left] = "";
      }
    }
    for (const char* gone : {"GAME\\TOLM.PLK", "GAME\\TOP-IBBS.TMP",
                             "TLM-IBBS.TMP", "SCANIN.DAT", "SCANOUT.DAT"}) {
      if (files.Has(gone)) state[name + " " + gone] = "";
    }
  }
  // The database by BBS: the ten records of each name's slot and the status
  // record of each Node ID, each exactly once. Which slot number a BBS got
  // depends on the order its first packet arrived in, which a broken run
  // may change.
  const test_support::MemoryFiles& hub = league.hub->host.files;
  const std::string index = hub.Get("TLM-IBBS.IDX");
  const std::string scores = hub.Get("TLM-IBBS.DAT");
  EXPECT_EQ(index.size() % 25, 0u);
  for (size_t slot = 0; slot < index.size() / 25; ++slot) {
    const std::string key =
        "Hub Board slot of " + core::TrimRight(index.substr(slot * 25, 25));
    EXPECT_EQ(state.count(key), 0u) << key << " twice";
    state[key] = scores.substr(std::min(scores.size(), slot * 740), 740);
  }
  const std::string statuses = hub.Get("TLM-IBBS.PKS");
  EXPECT_EQ(statuses.size() % 74, 0u);
  for (size_t record = 0; record < statuses.size() / 74; ++record) {
    const std::string key =
        "Hub Board status of " + statuses.substr(record * 74, 6);
    EXPECT_EQ(state.count(key), 0u) << key << " twice";
    state[key] = statuses.substr(record * 74, 74);
  }
  state["Hub Board TLM-IBBS.GHS"] = hub.Get("TLM-IBBS.GHS");
  return state;
}

// The files whose contents differ, or that only one state has.
std::string Differences(const std::map<std::string, std::string>& expected,
                        const std::map<std::string, std::string>& actual) {
  std::string differences;
  for (const auto& [file, bytes] : expected) {
    auto found = actual.find(file);
    if (found == actual.end())
      differences += " missing: " + file + ";";
    else if (found->second != bytes)
      differences += " differs: " + file + ";";
  }
  for (const auto& [file, bytes] : actual) {
    if (expected.count(file) == 0) differences += " left: " + file + ";";
  }
  return differences;
}

// The marker table: each row is an operation of the run (verb and a file
// name pattern) and the stage marker of the step it belongs to, in the
// order of the flow. The marker in force before a step is the one a
// failure shows: an operation not in the table (a log line, the listing
// read, the final deletes) belongs to the step before it. Rows that keep
// the marker in force pin the place of the row after them. A pattern may
// name alternatives, split by "|". A row that may be absent names a step
// whose operation the run may have done already for an earlier packet.
using Row = test_support::StepRow<int>;
using Rows = std::vector<Row>;

Rows operator+(Rows rows, const Rows& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

// Load configuration: the configuration file, then the activity log; the
// log's marker stays for the banner and for the listing of -IBBSIN.
const Rows kLoad = {{"open TLM-IBBS.CFG", 1}, {"open LOGS\\TLM-IBBS.LOG", 2}};
// Message number query: 031 only forms the command line.
const Rows kMessageNumberQuery = {{"run DIRLIST", 32},
                                  {"open SCANOUT.DAT", 33}};
// The netmail writer: scratch packet, packet file, the message (header and
// text in one write), then its rename into place; the status line is
// written under the message's marker.
const Rows kNetmail = {{"open TLM-IBBS.TMP", 27},
                       {"open DATA\\*", 28},
                       {"open MAIL\\*", 29},
                       {"write MAIL\\*", 29},
                       {"publish MAIL\\*", 30}};
// The writer's later packets of one run: the scratch packet read for the
// first may be kept.
Rows LaterNetmail() {
  Rows rows = kNetmail;
  rows.front().may_be_absent = true;
  return rows;
}

Rows NodeOutboundRows() {
  return kLoad + Rows{{"open GAME\\TOLM.PLK", 13}} + kMessageNumberQuery +
         Rows{{"open TLM-IBBS.TMP", 3}, {"open GAME\\TOLM.IBT", 4}} + kNetmail;
}

// Two packets in the listing, in the second cycle behind the forged one,
// which is read and refused with a line of the log. The node list, the BBS
// index and the score database are opened for the first packet only; in
// the first cycle each packet's sender is new to the index.
Rows CoordinatorInboundRows(int cycle) {
  Rows rows = kLoad;
  rows.push_back({"open TLM-NODE.DAT", 7});
  if (cycle == 2) {
    rows = rows + Rows{{"write LOGS\\TLM-IBBS.LOG", 7},
                       {"open IN\\TM*", 8},
                       {"read IN\\TM*", 10},
                       {"write LOGS\\TLM-IBBS.LOG", 10}};
  }
  for (int packet = 1; packet <= 2; ++packet) {
    // "Scanning File:" follows the node list search's marker.
    rows.push_back({"write LOGS\\TLM-IBBS.LOG", 7});
    rows.push_back({"open IN\\TM*", 8});
    rows.push_back({"read IN\\TM*", 10});  // then the send flag
    if (packet == 1) rows.push_back({"open TLM-IBBS.IDX", 9});
    if (packet == 2 && cycle == 1) rows.push_back({"write TLM-IBBS.IDX", 9});
    rows.push_back(
        {packet == 1 ? "open TLM-IBBS.DAT" : "write TLM-IBBS.DAT", 12});
  }
  return rows;
}

Rows CoordinatorOutboundRows() {
  Rows rows = kLoad + Rows{{"open GAME\\TOLM.PLK", 15}} + kMessageNumberQuery +
              Rows{{"open TLM-IBBS.TMP", 16},
                   {"open GAME\\TOLM.IBT", 17},
                   {"open TLM-IBBS.IDX", 18},
                   {"open TLM-IBBS.TMP", 19},
                   {"open TLM-IBBS.DAT", 20}} +
              kMessageNumberQuery +
              Rows{{"open TLM-IBBS.DAT", 21},
                   {"open TLM-IBBS.TMP", 26},  // then TLM-IBBS.GHS
                   {"open TLM-NODE.DAT", 22}};
  for (int node = 1; node <= 2; ++node) {
    // The sequence counter, opened for the first node, stays open.
    rows = rows +
           Rows{{node == 1 ? "open PACKET.CTL" : "write PACKET.CTL", 22}} +
           (node == 1 ? kNetmail : LaterNetmail());
  }
  // The copy into the game's top-ten file starts by reading the scratch.
  return rows + Rows{{"open TLM-IBBS.TMP", 24},
                     {"length TLM-IBBS.TMP|read TLM-IBBS.TMP", 25},
                     {"open GAME\\TOP-IBBS.*", 25}};
}

Rows NodeInboundRows() {
  return kLoad + Rows{{"open IN\\TM*", 5}, {"read IN\\TM*", 6}};
}

Rows RowsFor(const CycleRun& run, int cycle) {
  if (run.bbs->coordinator) {
    return run.command == "-IBBSIN" ? CoordinatorInboundRows(cycle)
                                    : CoordinatorOutboundRows();
  }
  return run.command == "-IBBSIN" ? NodeInboundRows() : NodeOutboundRows();
}

std::string ErrorLine(int marker) {
  char line[80];
  std::snprintf(line, sizeof line,
                "ERROR:%03d - Invalid Configuration Data, Run TLM-IBBS -SETUP",
                marker);
  return line;
}

std::vector<std::string> Prefix(const std::vector<std::string>& trace, long k) {
  return {trace.begin(), trace.begin() + k};
}

struct Sweep {
  long operations = 0;     // swept, over both cycles
  int unsent_packets = 0;  // of them, those that left a packet without message
};

// Sweeps every operation of every run of the cycle, for cycle 1 (a new
// league) and cycle 2 (old top-tens, known names, an all-time high), with
// both ways of clean runs.
void SweepCycles(Disturbance disturbance,
                 std::map<std::string, Sweep>* report) {
  for (int cycle = 1; cycle <= 2; ++cycle) {
    auto reference = LeagueAt(cycle);
    const CycleOutcome undisturbed = RunCycle(*reference, Disturbance::kNone);
    const auto expected = LeagueState(*reference);
    // A cycle with nothing new to send changes nothing.
    RunCycle(*reference, Disturbance::kNone);
    EXPECT_EQ(Differences(expected, LeagueState(*reference)), "");
    const std::vector<CycleRun> runs = reference->Cycle();
    for (size_t target = 0; target < runs.size(); ++target) {
      const std::string flow =
          runs[target].bbs->name + " " + runs[target].command;
      SCOPED_TRACE("cycle " + std::to_string(cycle) + ", " + flow);
      const std::vector<std::string>& trace = undisturbed.traces[target];
      const std::vector<int> markers = test_support::ExpectedFailures(
          trace, RowsFor(runs[target], cycle), 0);
      const long sweep_end = test_support::LastToSweep(
          disturbance, static_cast<long>(trace.size()));
      Sweep& swept = (*report)[flow];
      const Found& new_top_ten = undisturbed.top_ten_after[target];
      for (long k = 1; k <= sweep_end; ++k) {
        ++swept.operations;
        bool left_unsent = false;
        for (Recovery recovery : {Recovery::kAtOnce, Recovery::kBySchedule}) {
          SCOPED_TRACE("operation " + std::to_string(k) + ": " + trace[k - 1] +
                       (recovery == Recovery::kAtOnce ? ", re-run at once"
                                                      : ", by the schedule"));
          auto league = LeagueAt(cycle);
          const CycleOutcome outcome =
              RunCycle(*league, disturbance, target, k, recovery);
          if (disturbance == Disturbance::kFail) {
            EXPECT_FALSE(outcome.crashed);
            EXPECT_EQ(outcome.code, 1);
            EXPECT_EQ(outcome.first_row, ErrorLine(markers[k - 1]));
          } else {
            EXPECT_TRUE(outcome.crashed);
          }
          EXPECT_EQ(outcome.trace, Prefix(trace, k));
          const bool whole =
              outcome.top_ten_left == outcome.top_ten_before ||
              outcome.top_ten_left == new_top_ten ||
              (!outcome.top_ten_left && outcome.scratch_left == new_top_ten);
          EXPECT_TRUE(whole)
              << "the game finds a top-ten of "
              << (outcome.top_ten_left ? outcome.top_ten_left->size() : 0)
              << " bytes";
          int unsent = 0;
          EXPECT_EQ(Differences(expected, LeagueState(*league, &unsent)), "");
          left_unsent = left_unsent || unsent > 0;
        }
        if (left_unsent) ++swept.unsent_packets;
      }
    }
  }
}

void Print(const char* title, const std::map<std::string, Sweep>& report) {
  std::printf("%s\n", title);
  for (const auto& [flow, swept] : report) {
    std::printf("  %-20s %4ld operations, %2d left a packet without message\n",
                flow.c_str(), swept.operations, swept.unsent_packets);
  }
}

TEST(LeagueSweepTest, EveryFailingOperationShowsItsStepAndTheLeagueRecovers) {
  std::map<std::string, Sweep> report;
  SweepCycles(Disturbance::kFail, &report);
  Print("failure at every operation:", report);
}

TEST(LeagueSweepTest, ARunStoppedAfterAnyOperationLosesAndDuplicatesNothing) {
  std::map<std::string, Sweep> report;
  SweepCycles(Disturbance::kCrash, &report);
  Print("stop after every operation:", report);
}

// The second undisturbed cycle, which the sweeps take as their reference:
// a new top-ten everywhere, while the all-time high keeps the first cycle's
// score and names under the new number one's game_data.
TEST(LeagueSweepTest, TheSecondCycleKeepsTheAllTimeHighOfTheFirst) {
  auto league = LeagueAt(2);
  RunCycle(*league, Disturbance::kNone);
  int unsent = 0;
  const auto state = LeagueState(*league, &unsent);
  EXPECT_EQ(unsent, 0);
  const std::string top = state.at("Hub Board GAME\\TOP-IBBS.DAT");
  ASSERT_EQ(top.size(), 11u * 74);
  EXPECT_EQ(test_support::ScoreAt(top, 1), 905);
  const exchange::ScoreRecord eleventh = test_support::ScoreRecordAt(top, 11);
  EXPECT_EQ(eleventh.game_data, "GD-A9     ");  // the number one's game_data
  EXPECT_EQ(core::TrimRight(eleventh.player_name), "A5");
  EXPECT_EQ(eleventh.score, 960);
  for (Bbs* member : league->members) {
    EXPECT_EQ(state.at(member->name + " GAME\\TOP-IBBS.DAT"), top)
        << member->name;
  }
}

}  // namespace
