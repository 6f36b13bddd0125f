/*
 * Turns frame time into game minutes and carries them into hours and days. The update method keeps
 * what is left over in carry_ and accumulator_ and passes new values to the setters, which share
 * one helper that stores and announces a change. Loading writes the fields directly, so no
 * listener runs.
 */
#include "core/environment/WorldTime.h"

#include "base/log/Log.h"
#include "base/stream/DataStream.h"

#include <cmath>

namespace torvo {

void WorldTime::update(const FrameTime& frame) {
  // At pace 1.5 a 17 ms frame gives 25.5: 25 count now and 0.5 waits, so the next such frame
  // counts 26.
  const double paced = static_cast<double>(pace_) * static_cast<double>(frame.milliseconds) + carry_;
  const double whole = std::trunc(paced);
  carry_ = paced - whole;
  const int64_t total = static_cast<int64_t>(whole) + accumulator_;
  accumulator_ = static_cast<int32_t>(total % MinuteLength);
  const int64_t minutes = total / MinuteLength;
  if (minutes == 0) return;

  // One minute after 23:59, (59 + 1) / 60 carries an hour and (23 + 1) / 24 a day, leaving 00:00.
  const int64_t hours = (minute_ + minutes) / 60;
  const int64_t days = (hour_ + hours) / 24;
  if (days != 0) setDay(static_cast<int32_t>(day_ + days));
  setHour(static_cast<int32_t>((hour_ + hours) % 24));
  setMinute(static_cast<int32_t>((minute_ + minutes) % 60));
}

namespace {
void change(int32_t& field, int32_t value, Event<int, int>& event) {
  if (field == value) return;
  const int32_t old = field;
  field = value;
  event.invoke(old, value);
}
}  // namespace

void WorldTime::setDay(int32_t value) { change(day_, value, onDayChange); }
void WorldTime::setHour(int32_t value) { change(hour_, value, onHourChange); }
void WorldTime::setMinute(int32_t value) { change(minute_, value, onMinuteChange); }

void WorldTime::serialize(WriteStream& out) const {
  out.append(day_);
  out.append(hour_);
  out.append(minute_);
  out.append(accumulator_);
}

void WorldTime::deserialize(ReadStream& in) {
  constexpr uint64_t Size = 4 * sizeof(int32_t);
  if (in.remaining() < Size) {
    LOG_FAIL << "World time is damaged: " << in.remaining() << " bytes left where 16 are saved; the clock stays at day "
             << day_ << ", " << hour_ << ":" << minute_;
    in.fail("world time");
    return;
  }
  day_ = in.read<int32_t>();
  hour_ = in.read<int32_t>();
  minute_ = in.read<int32_t>();
  accumulator_ = in.read<int32_t>();
}

}  // namespace torvo
