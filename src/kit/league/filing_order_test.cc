#include "kit/league/filing_order.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kit {
namespace {

TEST(FilingOrderTest, OneSendersPacketsInTheOrderTheyWereNumbered) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> ordered;
  } cases[] = {
      {{"TM767844.003", "TM767844.001", "TM767844.002"},
       {"TM767844.001", "TM767844.002", "TM767844.003"}},
      // Across the wrap from 999 to 001.
      {{"TM767844.001", "TM767844.999", "TM767844.002", "TM767844.998"},
       {"TM767844.998", "TM767844.999", "TM767844.001", "TM767844.002"}},
      {{"TM767844.001", "TM767844.999"}, {"TM767844.999", "TM767844.001"}},
      {{"TM767844.500", "TM767844.010"}, {"TM767844.010", "TM767844.500"}},
      // binkd's name for a file of a name it had already: received later.
      {{"TM767844.001.1", "TM767844.001", "TM767844.999"},
       {"TM767844.999", "TM767844.001", "TM767844.001.1"}},
      // A counter past 999 never wraps.
      {{"TM767844.1001", "TM767844.999"}, {"TM767844.999", "TM767844.1001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names.front());
    EXPECT_EQ(NumberedOrder(c.names), c.ordered);
  }
}

TEST(FilingOrderTest, ResultsInTheOrderBinkdReceivedThem) {
  std::vector<std::string> old_season;
  for (int n = 20; n <= 76; n += 4)
    old_season.push_back("TM845247.0" + std::to_string(n));
  std::vector<std::string> waiting = old_season;
  waiting.insert(waiting.begin(), "TM845247.002");
  std::vector<std::string> arrived = old_season;
  arrived.push_back("TM845247.002");
  const struct {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> received;
    std::vector<std::string> ordered;
  } cases[] = {
      // The co-ordinator began a new season: its numbers start again.
      {"reset", waiting, arrived, arrived},
      {"wrap",
       {"TM845247.001", "TM845247.999"},
       {"TM845247.999", "TM845247.001"},
       {"TM845247.999", "TM845247.001"}},
      // A name of an earlier season came again: binkd named the second
      // file .1; the log's earlier rcvd of the name is the filed one's.
      {"repeat",
       {"TM845247.020.1", "TM845247.020", "TM845247.002"},
       {"TM845247.020", "TM845247.002", "TM845247.020", "TM845247.020"},
       {"TM845247.002", "TM845247.020", "TM845247.020.1"}},
      // What the log no longer names came first, in numbered order.
      {"not logged",
       {"TM845247.003", "TM845247.002", "TM845247.001"},
       {"TM845247.001"},
       {"TM845247.002", "TM845247.003", "TM845247.001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ArrivalOrder(c.names, c.received), c.ordered);
  }
}

// Lists as DIRLIST does: oldest first, ties by name.
std::vector<std::string> Listed(std::vector<platform::ListedFile> files,
                                const std::vector<Restamp>& restamps) {
  for (const Restamp& r : restamps) {
    for (platform::ListedFile& f : files) {
      if (f.name == r.name) f.modified = r.modified;
    }
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    if (a.modified != b.modified) return a.modified < b.modified;
    return a.name < b.name;
  });
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.name);
  return names;
}

TEST(FilingOrderTest, TimesFollowTheNumbersWhenTheSendersClockSteppedBack) {
  // Alpha's clock stepped back between 999 and 001; both came in the same
  // second after the wrap too. Beta's one packet and a netmail packet keep
  // their times.
  const std::vector<platform::ListedFile> files = {
      {"TM111111.999", {2000, 0}}, {"TM111111.001", {1000, 0}},
      {"tm111111.002", {1000, 0}}, {"TM222222.005", {1500, 0}},
      {"e22663d3.pkt", {1, 0}},
  };
  const std::vector<Restamp> restamps = FilingTimes(files);
  const std::vector<std::string> listed = Listed(files, restamps);
  std::vector<std::string> alpha;
  for (const std::string& name : listed) {
    if (name.substr(2, 6) == "111111") alpha.push_back(name);
  }
  EXPECT_EQ(alpha, (std::vector<std::string>{"TM111111.999", "TM111111.001",
                                             "tm111111.002"}));
  for (const Restamp& r : restamps) {
    EXPECT_EQ(r.name.substr(2, 6), "111111");
  }
}

TEST(FilingOrderTest, PacketsAlreadyInOrderKeepTheirTimes) {
  EXPECT_TRUE(FilingTimes({{"TM111111.998", {10, 0}},
                           {"TM111111.999", {20, 0}},
                           {"TM111111.001", {30, 5}}})
                  .empty());
}

}  // namespace
}  // namespace kit
