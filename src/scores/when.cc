#include "scores/when.h"

#include <cstdio>
#include <cstdlib>

namespace scores {

namespace {

Stamp FromTm(const std::tm& tm) {
  return Stamp{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,  tm.tm_hour,
               tm.tm_min,         tm.tm_sec,     tm.tm_gmtoff};
}

// The digits of `text` from `at`, `count` of them, as a number; -1 when
// one is not a digit.
int Digits(std::string_view text, size_t at, size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

Stamp HostStamp(std::time_t moment) {
  std::tm tm{};
  localtime_r(&moment, &tm);
  return FromTm(tm);
}

std::optional<Stamp> StoredStamp(std::string_view date, std::string_view time) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-' ||
      time.size() != 8 || time[2] != ':' || time[5] != ':')
    return std::nullopt;
  const int month = Digits(date, 0, 2);
  const int day = Digits(date, 3, 2);
  const int year = Digits(date, 6, 4);
  const int hour = Digits(time, 0, 2);
  const int minute = Digits(time, 3, 2);
  const int second = Digits(time, 6, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1970 ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;  // the host's rule for that day
  const std::time_t moment = std::mktime(&tm);
  // A day the month does not have (02-30) moves to another day.
  if (moment == static_cast<std::time_t>(-1) || tm.tm_mday != day ||
      tm.tm_mon != month - 1)
    return std::nullopt;
  Stamp stamp = FromTm(tm);
  // An hour skipped when the clocks went forward is moved by mktime; the
  // stored time is kept as written, with the offset mktime chose.
  stamp.hour = hour;
  stamp.minute = minute;
  stamp.second = second;
  return stamp;
}

std::string ShownStamp(const Stamp& stamp) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", stamp.year,
                stamp.month, stamp.day, stamp.hour, stamp.minute);
  return text;
}

std::string IsoStamp(const Stamp& stamp) {
  const long offset = std::labs(stamp.offset_seconds) / 60;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute,
                stamp.second, stamp.offset_seconds < 0 ? '-' : '+', offset / 60,
                offset % 60);
  return text;
}

}  // namespace scores
