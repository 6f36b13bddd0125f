#pragma once

#include "base/Event.h"
#include "base/time/Time.h"

#include <cstdint>

namespace torvo {

class ReadStream;
class WriteStream;

// The in-game time of day: a day counter, an hour and a minute, advanced from the frame time the
// scripts hand to `update` at an adjustable pace. One game minute takes 800 ms of paced frame time;
// a new clock starts on day 0 at 06:00. Main thread only; listeners run inside update and the
// setters. No ranges are checked: values set or loaded are kept as they are.
class WorldTime {
public:
  static constexpr int32_t MinuteLength = 800;
  static constexpr int32_t DayLength = 24 * 60 * MinuteLength;

  // Fire with (old, new) in the order day, hour, minute, each only when its value changed and
  // right after it changed: a day listener still sees the old hour and minute.
  Event<int, int> onDayChange;
  Event<int, int> onHourChange;
  Event<int, int> onMinuteChange;

  void update(const FrameTime& frame);

  void setPace(float value) { pace_ = value; }
  float pace() const { return pace_; }

  void setDay(int32_t value);
  void setHour(int32_t value);
  void setMinute(int32_t value);

  int32_t getDay() const { return day_; }
  int32_t getHour() const { return hour_; }
  int32_t getMinute() const { return minute_; }
  int32_t getNextHour() const { return (hour_ + 1) % 24; }
  // Milliseconds of paced time gathered towards the next minute.
  int32_t accumulator() const { return accumulator_; }
  bool isDaytime() const { return hour_ >= 7 && hour_ <= 17; }
  bool isNight() const { return !isDaytime(); }
  static int32_t dayLength() { return DayLength; }

  // Four little-endian int32 values without a section: day, hour, minute, accumulator. The pace
  // and the listeners are not saved.
  void serialize(WriteStream& out) const;
  // Reads the same 16 bytes and fires nothing. A stream with fewer left is logged, failed and
  // leaves the clock as it was.
  void deserialize(ReadStream& in);

private:
  int32_t day_ = 0;
  int32_t hour_ = 6;
  int32_t minute_ = 0;
  int32_t accumulator_ = 0;
  float pace_ = 1.0f;
  // The part of a millisecond that paced frames leave over: at 60 fps every frame brings 16.67 ms,
  // and dropping the fraction would run the clock 4 % slow.
  double carry_ = 0;
};

}  // namespace torvo
