#ifndef SCORES_WHEN_H_
#define SCORES_WHEN_H_

// Dates and times of the standings: when they were made, and when each
// game last sent a packet (stored as "mm-dd-yyyy" and "hh:mm:ss" in the
// host's local time). Callers read them as "2026-12-25 14:05"; scripts
// get ISO 8601 with the host's offset from UTC at that moment.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace scores {

struct Stamp {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  long offset_seconds = 0;  // east of UTC
};

// The moment in the host's local time.
Stamp HostStamp(std::time_t moment);

// A stored date and time read as the host's local time; nothing when
// either is not a real date or time.
std::optional<Stamp> StoredStamp(std::string_view date, std::string_view time);

// "2026-12-25 14:05".
std::string ShownStamp(const Stamp& stamp);
// "2026-12-25T14:05:09+01:00".
std::string IsoStamp(const Stamp& stamp);

}  // namespace scores

#endif  // SCORES_WHEN_H_
