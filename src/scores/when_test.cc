/*
 * Runs the conversions under time zones set through TZ, so the expected offsets don't depend on
 * the machine the tests run on. Each test holds a HostZone for its whole body, because the zone
 * must still be in force when a stamp is made.
 */
#include "scores/when.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace scores {
namespace {

// The host's zone for one test, the one before restored after.
class HostZone {
 public:
  explicit HostZone(const char* zone) {
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // The C library takes up a changed TZ at tzset, so setting and restoring both end with it.
    tzset();
  }
  ~HostZone() {
    if (old_.empty()) {
      unsetenv("TZ");
    } else {
      setenv("TZ", old_.c_str(), 1);
    }
    tzset();
  }

 private:
  std::string old_;
};

TEST(WhenTest, StoredDatesInIsoWithTheOffsetOfTheirDay) {
  // Central European time: +01:00 in winter, +02:00 in summer.
  HostZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const struct {
    const char* date;
    const char* time;
    const char* iso;  // "" when it is no date
  } cases[] = {
      {"12-25-2026", "14:05:09", "2026-12-25T14:05:09+01:00"},
      {"07-01-2026", "00:00:00", "2026-07-01T00:00:00+02:00"},
      {"02-30-2026", "10:00:00", ""},
      {"13-01-2026", "10:00:00", ""},
      {"12-25-2026", "24:00:00", ""},
      {"12/25/2026", "10:00:00", ""},
      {"12-25-2026", "1:00:00", ""},
      {"          ", "        ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.time);
    const std::optional<Stamp> stamp = StoredStamp(c.date, c.time);
    // A refused date becomes "", so real and impossible dates share one comparison.
    EXPECT_EQ(stamp ? IsoStamp(*stamp) : "", c.iso);
  }
}

TEST(WhenTest, HostMomentsShownAndInIso) {
  // POSIX zones count hours west of UTC: EST5 is -05:00, and CET-1 above is +01:00.
  HostZone zone("EST5EDT,M3.2.0,M11.1.0");
  const Stamp stamp = HostStamp(1798207509);  // 2026-12-25 14:05:09 UTC
  EXPECT_EQ(ShownStamp(stamp), "2026-12-25 09:05");
  EXPECT_EQ(IsoStamp(stamp), "2026-12-25T09:05:09-05:00");
}

}  // namespace
}  // namespace scores
