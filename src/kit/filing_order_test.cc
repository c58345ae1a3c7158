#include "kit/filing_order.h"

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
