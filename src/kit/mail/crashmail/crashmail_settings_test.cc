#include "kit/mail/crashmail/crashmail_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace kit {
namespace {

TEST(CrashmailSettingsTest, RoutesAreAddedBeforeNetmailAndRemovedWhole) {
  const std::string prefs =
      "AKA 1:234/5\n"
      "NETMAIL \"NETMAIL\" 1:234/5 MSG \"/bbs/netmail\"\n";
  const std::string added = WithRoute(prefs, "1:234/7", "1:234/5");
  EXPECT_EQ(added,
            "AKA 1:234/5\n"
            "ROUTE \"1:234/7\" \"1:234/7\" 1:234/5\n"
            "NETMAIL \"NETMAIL\" 1:234/5 MSG \"/bbs/netmail\"\n");
  EXPECT_EQ(WithRoute(added, "1:234/7", "1:234/5"), added);
  EXPECT_EQ(WithoutRoute(added, "1:234/7"), prefs);
  // A pattern that covers the address makes a line of its own needless.
  const std::string wide = WithRoute(prefs, "1:*/*", "1:234/5");
  EXPECT_EQ(WithRoute(wide, "1:234/7", "1:234/5"), wide);
}

TEST(CrashmailSettingsTest, PatternsCoverAddressesAsCrashmailReadsThem) {
  const Fido address{1, 234, 7, 0};
  const std::pair<const char*, bool> cases[] = {
      {"1:234/7", true},    {"1:234/8", false},     {"1:*/*", true},
      {"2:*/*", false},     {"ZONE 1", true},       {"NET 1:234", true},
      {"NET 1:235", false}, {"NODE 1:234/7", true}, {"1:234/7.1", false},
      {"garbage", false},
  };
  for (const auto& [pattern, covers] : cases)
    EXPECT_EQ(PatternMatches(pattern, address), covers) << pattern;
}

}  // namespace
}  // namespace kit
