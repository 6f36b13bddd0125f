#pragma once

#include <cstdint>

namespace torvo {

class TextOut;

// Microseconds since 1970-01-01 00:00:00 UTC.
using WallTime = uint64_t;

WallTime wallNow();
// Shifts a UTC time to the same instant expressed in local time (by the current time zone's rules).
void toLocalTime(WallTime& time);

struct DateTime {
  int32_t year = 1970;
  int32_t month = 1;      // 1-12
  int32_t dayOfWeek = 4;  // 0 = Sunday
  int32_t day = 1;        // 1-31
  int32_t hour = 0;       // 0-23
  int32_t minute = 0;
  int32_t second = 0;
  int32_t microseconds = 0;  // whole milliseconds times 1000

  static DateTime fromWallTime(WallTime time);
  // Leaves `time` unchanged when the fields do not make a date.
  static void toWallTime(const DateTime& fields, WallTime& time);
  static DateTime nowUtc();
  static DateTime now();
};

// A time as a log line writes it. Format bits 0-2 give the precision (1 year ... 7 milliseconds);
// bit 4 converts to local time first. Format 23 is local time, year to milliseconds.
struct TimeStamp {
  WallTime time = 0;
  uint8_t format = 23;
};

TextOut& operator<<(TextOut& out, const TimeStamp& stamp);

}  // namespace torvo
