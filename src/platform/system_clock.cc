#include "platform/system_clock.h"

#include <time.h>

namespace platform {

DateTime SystemClock::Now() {
  // One reading gives both the second and its fraction, so they agree.
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t seconds = ts.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  DateTime now;
  now.year = local.tm_year + 1900;
  now.month = local.tm_mon + 1;
  now.day = local.tm_mday;
  now.hour = local.tm_hour;
  now.minute = local.tm_min;
  // A leap second shows as the last second of its minute.
  now.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  now.fraction = static_cast<double>(ts.tv_nsec) / 1e9;
  return now;
}

}  // namespace platform
