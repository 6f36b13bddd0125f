/*
 * Feeds frame times to a WorldTime clock and compares the events it fires and the values it
 * reports with numbers worked out by hand. A Recorder puts day, hour and minute events into one
 * list, so their order across the three signals is checked too. It sees only what happens after it
 * is attached, so the place where a test creates it matters. Saving, loading and the Lua binding
 * are held to the same rule: 800 ms make a minute at pace 1.
 */
#include "base/LuaState.h"
#include "base/stream/DataStream.h"
#include "core/environment/WorldTime.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvo::test {
namespace {

// Every event the clock fires, as "day 4>5".
struct Recorder {
  std::vector<std::string> fired;
  explicit Recorder(WorldTime& clock) {
    auto record = [this](const char* name) {
      // The listeners keep the Recorder's address, so it must stay in place, neither moved nor
      // destroyed, while the clock can still fire.
      return [this, name](int old, int now) {
        fired.push_back(std::string(name) + " " + std::to_string(old) + ">" + std::to_string(now));
        return true;
      };
    };
    clock.onDayChange.listen(record("day"));
    clock.onHourChange.listen(record("hour"));
    clock.onMinuteChange.listen(record("minute"));
  }
};

using Fired = std::vector<std::string>;

TEST(WorldTime, ANewClockStartsAtSixAndTicksMinutesEvery800Ms) {
  WorldTime clock;
  Recorder events(clock);
  EXPECT_EQ(clock.getDay(), 0);
  EXPECT_EQ(clock.getHour(), 6);
  EXPECT_FALSE(clock.isDaytime());
  EXPECT_TRUE(clock.isNight());
  clock.update(FrameTime::ms(799));
  EXPECT_EQ(events.fired, Fired{});
  EXPECT_EQ(clock.accumulator(), 799);
  clock.update(FrameTime::ms(1));
  EXPECT_EQ(events.fired, Fired{"minute 0>1"});
  EXPECT_EQ(clock.accumulator(), 0);

  // At double pace 400 ms count as 800, one whole minute.
  clock.setPace(2.0f);
  clock.update(FrameTime::ms(400));
  EXPECT_EQ(clock.getMinute(), 2);
}

TEST(WorldTime, MidnightFiresDayHourMinuteInOrderWithTheOldValuesStillVisible) {
  WorldTime clock;
  clock.setDay(4);
  clock.setHour(23);
  clock.setMinute(59);
  Recorder events(clock);
  std::string seenByDay;
  // Reads the clock from inside the day event, which must come before the hour and minute change.
  clock.onDayChange.listen([&](int, int) {
    seenByDay = std::to_string(clock.getHour()) + ":" + std::to_string(clock.getMinute());
    return true;
  });
  clock.update(FrameTime::ms(800));
  EXPECT_EQ(events.fired, (Fired{"day 4>5", "hour 23>0", "minute 59>0"}));
  EXPECT_EQ(seenByDay, "23:59");

  events.fired.clear();
  clock.update(FrameTime::ms(3 * 60 * 800));  // whole hours: no minute event
  EXPECT_EQ(events.fired, Fired{"hour 0>3"});
  // The clock already stands at hour 3, so this is no change and fires nothing.
  clock.setHour(3);
  EXPECT_EQ(events.fired, Fired{"hour 0>3"});
}

TEST(WorldTime, DayAndNightAndTheNextHour) {
  WorldTime clock;
  for (int hour = 0; hour < 24; ++hour) {
    clock.setHour(hour);
    EXPECT_EQ(clock.isDaytime(), hour >= 7 && hour <= 17) << hour;
    EXPECT_EQ(clock.getNextHour(), (hour + 1) % 24);
  }
  // The day length is 24 * 60 * 800 ms at pace 1; being static, it cannot follow one clock's pace.
  clock.setPace(7.0f);
  EXPECT_EQ(WorldTime::dayLength(), 1152000);
}

// Frames of 16.667 ms: an hour of game time is 48000 ms, 2880 frames, and a real hour 4500 minutes.
// Dropping the fraction of each frame would lose 4 % (57 minutes instead of 60).
TEST(WorldTime, SixtyFramesASecondKeepExactMinutes) {
  WorldTime clock;
  // The constructor takes microseconds, unlike FrameTime::ms.
  const FrameTime frame(16667);
  for (int i = 0; i < 2880; ++i) clock.update(frame);
  EXPECT_EQ(clock.getHour(), 7);
  EXPECT_EQ(clock.getMinute(), 0);
  for (int i = 2880; i < 60 * 60 * 60; ++i) clock.update(frame);
  // 75 hours after six o'clock is day 3, hour 9: (3 * 24 + 9 - 6) * 60 = 4500.
  const int minutes = ((clock.getDay() * 24 + clock.getHour() - 6) * 60) + clock.getMinute();
  EXPECT_EQ(minutes, 4500);
}

TEST(WorldTime, SavesFourValuesAndRefusesAShortStream) {
  WorldTime clock;
  clock.setDay(12);
  clock.setHour(21);
  clock.setMinute(33);
  clock.update(FrameTime::ms(123));
  WriteStream out;
  clock.serialize(out);
  ASSERT_EQ(out.size(), 16u);

  WorldTime copy;
  // Attached before loading, to show that taking over saved values fires no event.
  Recorder events(copy);
  ReadStream in(out.data(), out.size());
  copy.deserialize(in);
  EXPECT_EQ(events.fired, Fired{});
  EXPECT_EQ(in.position(), 16u);
  EXPECT_EQ(copy.getDay(), 12);
  EXPECT_EQ(copy.getHour(), 21);
  EXPECT_EQ(copy.getMinute(), 33);
  EXPECT_EQ(copy.accumulator(), 123);

  CaptureLog log;
  WorldTime fresh;
  // One byte short: the clock must keep all its starting values, not take those that would still
  // fit.
  ReadStream shortIn(out.data(), 15);
  fresh.deserialize(shortIn);
  EXPECT_TRUE(shortIn.failed());
  EXPECT_TRUE(log.mentions("World time is damaged: 15 bytes left"));
  EXPECT_EQ(fresh.getDay(), 0);
  EXPECT_EQ(fresh.getHour(), 6);
  EXPECT_EQ(fresh.accumulator(), 0);
}

TEST(WorldTime, ScriptsDriveTheClockAndListen) {
  // The first update turns 6:59 into 7:00; at half pace 1600 ms then add one minute, giving 7:01.
  // Hour 7 is the first of daytime. The boolean needs tostring because table.concat accepts only
  // strings and numbers.
  EXPECT_EQ(runLua(luaState(), R"(
    local clock = WorldTime.new()
    local seen = {}
    clock.onHourChange:listen(function(old, new) seen[#seen + 1] = old .. ">" .. new end)
    clock:setMinute(59)
    clock:update(FrameTime.ms(800))
    clock:setPace(0.5)
    clock:update(FrameTime.ms(1600))
    local out = WriteStream.new()
    clock:serialize(out)
    return table.concat({ seen[1], clock:getHour(), clock:getMinute(), out:size(),
                          tostring(clock:isDaytime()), clock:getNextHour(), clock:dayLength() }, " ")
  )"),
            "6>7 7 1 16 true 8 1152000");
}

}  // namespace
}  // namespace torvo::test
