#include "platform/system_clock.h"

#include <time.h>

namespace platform {

DateTime SystemClock::Now() {
  // One reading gives both the second and its fraction, so they agree.
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t seconds = ts.tv_sec;
  if (seconds != converted_second_) {
    tm local{};
    localtime_r(&seconds, &local);
    converted_.year = local.tm_year + 1900;
    converted_.month = local.tm_mon + 1;
    converted_.day = local.tm_mday;
    converted_.hour = local.tm_hour;
    converted_.minute = local.tm_min;
    // A leap second shows as the last second of its minute.
    converted_.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    converted_second_ = seconds;
  }
  DateTime now = converted_;
  now.fraction = static_cast<double>(ts.tv_nsec) / 1e9;
  return now;
}

}  // namespace platform
