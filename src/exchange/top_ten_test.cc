/*
 * Fixes the bytes of an all-time high record and what a missing one reads as.
 */
#include "exchange/top_ten.h"

#include <gtest/gtest.h>

namespace exchange {
namespace {

TEST(AllTimeHighTest, LayoutAndMissingFile) {
  // As a signed little-endian number, -2 is FE FF FF FF.
  AllTimeHigh high{"Hub", "Bo", -2};
  const std::string expected = "Hub" + std::string(22, ' ') + "Bo" +
                               std::string(33, ' ') + "\xFE\xFF\xFF\xFF";
  EXPECT_EQ(high.ToBytes(), expected);
  // Empty input is padded with NULs, not blanks.
  AllTimeHigh missing = AllTimeHigh::FromBytes("");
  EXPECT_EQ(missing.score, 0);
  EXPECT_EQ(missing.bbs_name, std::string(25, '\0'));
}

}  // namespace
}  // namespace exchange
