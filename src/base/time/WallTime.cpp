/*
 * Converts between a microsecond count since 1970 and calendar fields, and prints such a count at
 * a chosen precision. Local time is made by adding the zone's offset to the count itself, so the
 * UTC breakdown then yields local fields; a shifted count must not be shifted again.
 */
#include "base/time/WallTime.h"

#include "base/log/Data.h"

#include <ctime>

namespace torvo {

WallTime wallNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<WallTime>(now.tv_sec) * 1000000u + static_cast<WallTime>(now.tv_nsec / 1000);
}

void toLocalTime(WallTime& time) {
  const time_t seconds = static_cast<time_t>(time / 1000000u);
  tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return;
  // The offset is negative west of Greenwich, hence the signed arithmetic: UTC-5 adds -18000 *
  // 1000000.
  time = static_cast<WallTime>(static_cast<int64_t>(time) + static_cast<int64_t>(local.tm_gmtoff) * 1000000);
}

DateTime DateTime::fromWallTime(WallTime time) {
  const time_t seconds = static_cast<time_t>(time / 1000000u);
  tm fields{};
  gmtime_r(&seconds, &fields);
  DateTime result;
  result.year = fields.tm_year + 1900;
  result.month = fields.tm_mon + 1;
  result.dayOfWeek = fields.tm_wday;
  result.day = fields.tm_mday;
  result.hour = fields.tm_hour;
  result.minute = fields.tm_min;
  result.second = fields.tm_sec;
  // Cuts to whole milliseconds: a remainder of 234567 becomes 234000.
  result.microseconds = static_cast<int32_t>((time % 1000000u) / 1000u * 1000u);
  return result;
}

void DateTime::toWallTime(const DateTime& fields, WallTime& time) {
  tm value{};
  value.tm_year = fields.year - 1900;
  value.tm_mon = fields.month - 1;
  value.tm_mday = fields.day;
  value.tm_hour = fields.hour;
  value.tm_min = fields.minute;
  value.tm_sec = fields.second;
  // timegm would carry month 13 into the next year instead of failing, so ranges are tested first.
  // Second 60, a leap second, passes.
  if (fields.month < 1 || fields.month > 12 || fields.day < 1 || fields.day > 31 || fields.hour < 0 ||
      fields.hour > 23 || fields.minute < 0 || fields.minute > 59 || fields.second < 0 || fields.second > 60)
    return;
  const time_t seconds = timegm(&value);
  // Covers timegm's -1 on failure and dates before 1970, which the unsigned count cannot hold.
  if (seconds < 0) return;
  time = static_cast<WallTime>(seconds) * 1000000u + static_cast<WallTime>(fields.microseconds / 1000) * 1000u;
}

DateTime DateTime::nowUtc() { return fromWallTime(wallNow()); }

DateTime DateTime::now() {
  WallTime time = wallNow();
  toLocalTime(time);
  return fromWallTime(time);
}

TextOut& operator<<(TextOut& out, const TimeStamp& stamp) {
  WallTime time = stamp.time;
  if (stamp.format & 16) toLocalTime(time);
  const DateTime fields = DateTime::fromWallTime(time);
  // Each level adds to the ones below it, and 0 prints nothing. Format 23 is 16 + 7.
  const int precision = stamp.format & 7;
  if (precision >= 1) out << fields.year;
  if (precision >= 2) out << '-' << fields.month;
  if (precision >= 3) out << '-' << fields.day;
  if (precision >= 4) out << ' ' << fields.hour;
  if (precision >= 5) out << ':' << fields.minute;
  if (precision >= 6) out << ':' << fields.second;
  if (precision == 7) out << '.' << fields.microseconds / 1000;
  return out;
}

}  // namespace torvo
