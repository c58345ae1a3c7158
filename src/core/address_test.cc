/*
 * Checks the address functions against fixed texts: the node IDs derived from them, the parser's
 * split into zone, net and node, and the stricter form asked of typed addresses. IDs are compared
 * as whole strings, and one is also cut to its 6-byte field. The parser accepts more than the
 * typed form does, so a text can parse in one test and still be refused in a later one.
 */
#include "core/address.h"

#include <gtest/gtest.h>

#include "core/failure.h"
#include "core/text.h"

namespace core {
namespace {

// The expected IDs equal 999999 minus the length times the last character's code times the sum of
// the codes: 1:234/56 gives 999999 - 8 * 54 * 414 = 821151. Swapping inner digits changes none of
// the factors, so 1:234/5 and 1:243/5 share an ID.
TEST(DeriveNodeIdTest, Derivations) {
  struct Row {
    std::string address;
    std::string node_id;
  } rows[] = {
      {"0:0/0", "940239"},     {"1:234/56", "821151"},
      {"", "999999"},          {"1:234/56   ", "821151"},
      {" 1:234/56", "783243"}, {"65535:65535/65535.65535", "-471334"},
      {"1:234/5", "866439"},   {"1:243/5", "866439"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(DeriveNodeId(row.address), row.node_id);
  }
  // Stored into its 6-byte field the long one keeps six characters.
  EXPECT_EQ(Fixed(DeriveNodeId("65535:65535/65535.65535"), 6), "-47133");
  EXPECT_EQ(DeriveNodeId("a:b/c"), DeriveNodeId("A:B/C"));
}

TEST(DeriveNodeIdTest, ShortIdsWhenProductIsNearAMillion) {
  // 32 bytes of code 176 (0xB0): L = 32, sum = 5632, P = 32 * 176 * 5632.
  std::string s(32, '\xB0');
  // P is 31719424, so the unsigned subtraction below wraps and the cast turns the result into
  // -30719425.
  uint32_t p = 32u * 176u * 5632u;
  EXPECT_EQ(DeriveNodeId(s), std::to_string(static_cast<int32_t>(999999u - p)));
}

// Splitting 1:2:3/4/5 at its last separators leaves 1:2, 3/4 and 5, which read as 1, 3 and 5.
TEST(ParseAddressTest, Accepted) {
  struct Row {
    std::string text;
    double zone, net, node;
  } rows[] = {
      {"1:234/56", 1, 234, 56},   {" 1 : 234 / 56 ", 1, 234, 56},
      {"2:250/1.5", 2, 250, 1.5}, {"1:234/56   ", 1, 234, 56},
      {"1:2:3/4/5", 1, 3, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Address a = ParseAddress(row.text);
    EXPECT_DOUBLE_EQ(a.zone, row.zone);
    EXPECT_DOUBLE_EQ(a.net, row.net);
    EXPECT_DOUBLE_EQ(a.node, row.node);
  }
  // Halves round to the even neighbour, so 1.5 and 2.5 both give 2.
  EXPECT_EQ(ToInt16(ParseAddress("2:250/1.5").node), 2);
  EXPECT_EQ(ToInt16(ParseAddress("2:250/2.5").node), 2);
}

TEST(ParseAddressTest, Malformed) {
  for (const char* text : {"1:234", "234/56", "", "1/2:3", "/"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseAddress(text), Failure);
  }
}

TEST(WellFormedAddressTest, TheTypedForm) {
  for (const char* text : {"1:234/56", "0:0/0", "2:250/1.5", " 1:234/56 ",
                           "32767:32767/32767", "1:234/56.7"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(WellFormedAddress(text));
  }
  // Blanks between the parts pass the parser above but not this form, and 32767.5 would round to
  // 32768, beyond a signed 16-bit field.
  for (const char* text :
       {"", "1234/56", "1:234", "1/2:3", "1:2/3/4", "1:2:3/4", "a:b/c",
        "1 : 234 / 56", "1:234/56.", "1:234/.5", "1:234/56.7.8", "-1:2/3",
        "32768:1/1", "1:2/32767.5", "1:234/56@net"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(WellFormedAddress(text));
  }
  EXPECT_FALSE(TryParseAddress("1/2:3"));
  EXPECT_TRUE(FitsAddressFields(*TryParseAddress("1:2/3")));
  EXPECT_FALSE(FitsAddressFields(*TryParseAddress("1:70000/3")));
}

}  // namespace
}  // namespace core
