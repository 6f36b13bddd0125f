/*
 * Pins down the arithmetic of the time types: conversions between units, a countdown fed with
 * elapsed time, a countdown read from the game clock, and a list of callbacks run after a delay.
 * Timer keeps its own remaining time and changes when it is given a step, while GameTimer is given
 * no steps and works out its answers from the current game ticks. The clock and the call list are
 * shared by the whole process, so the tests that touch them use the Clock fixture, which resets
 * both before and after each test. Tables drive the conversion and Timer step cases.
 */
#include "base/time/DelayedCalls.h"
#include "base/time/Time.h"
#include "base/time/Timer.h"

#include "PrintedValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace torvo {
namespace {

// The three fields are compared exactly, so the order and precision of the divisions matter. In
// the overflow case 5000000000 - 4294967296 leaves 705032704 microseconds.
TEST(FrameTime, DerivesAllFieldsFromWholeMicroseconds) {
  const FrameTime step(16000);
  EXPECT_EQ(step.microseconds, 16000.0f);
  EXPECT_EQ(step.milliseconds, 16.0f);
  EXPECT_EQ(step.seconds, 0.016f);
  const FrameTime fromMs = FrameTime::ms(16);
  EXPECT_EQ(fromMs.microseconds, step.microseconds);
  EXPECT_EQ(fromMs.milliseconds, step.milliseconds);
  EXPECT_EQ(fromMs.seconds, step.seconds);
  EXPECT_EQ(FrameTime::s(2).microseconds, 2000000.0f);
  EXPECT_EQ(FrameTime::s(2).seconds, 2.0f);
  // Two single-precision divisions in order, not one by a million.
  EXPECT_EQ(FrameTime(1).seconds, 1.0f / 1000.0f / 1000.0f);
  // The product keeps its low 32 bits: 5000 s is 5e9 microseconds.
  EXPECT_EQ(FrameTime::s(5000).microseconds, static_cast<float>(5000000000ull & 0xFFFFFFFFu));
}

struct DurationCase {
  const char* name;
  uint32_t (*convert)(float);
  float value;
  uint32_t milliseconds;
};

class Duration : public testing::TestWithParam<DurationCase> {};

// The float is scaled to milliseconds first and the fraction dropped after that: 0.0019 s becomes
// 1.9 and then 1. Negative and oversized results wrap modulo 2^32 instead of saturating.
TEST_P(Duration, TruncatesAndKeepsLow32Bits) {
  EXPECT_EQ(GetParam().convert(GetParam().value), GetParam().milliseconds);
}

// Minus one hour is -3600000 ms, which wraps to 4294967296 - 3600000 = 4291367296. 2000 hours are
// 7200000000 ms, and taking off 4294967296 once leaves 2905032704.
INSTANTIATE_TEST_SUITE_P(Time, Duration,
                         testing::Values(DurationCase{"Seconds", seconds, 1.5f, 1500},
                                         DurationCase{"SecondsTruncate", seconds, 0.0019f, 1},
                                         DurationCase{"Minutes", minutes, 0.5f, 30000},
                                         DurationCase{"Hours", hours, 2, 7200000},
                                         DurationCase{"NegativeHoursWrap", hours, -1, 4291367296u},
                                         DurationCase{"LargeWraps", hours, 2000, 2905032704u},
                                         DurationCase{"NaNIsDefined", seconds, std::numeric_limits<float>::quiet_NaN(), 0}),
                         [](const testing::TestParamInfo<DurationCase>& info) { return info.param.name; });

// Tests that touch the process-wide clock or call list start from a known state.
class Clock : public testing::Test {
protected:
  // Clearing on both sides means a test neither sees leftovers from an earlier one nor passes its
  // own on, even when an assertion ends it early.
  void SetUp() override {
    SetGameTicks(0);
    DelayedCalls::clear();
  }
  void TearDown() override {
    SetGameTicks(0);
    DelayedCalls::clear();
  }
};

TEST_F(Clock, IsA64BitMillisecondCount) {
  EXPECT_EQ(GetGameTicks(), 0u);
  advanceGameTicks(320);
  advanceGameTicks(16);
  EXPECT_EQ(GetGameTicks(), 336u);
  // Starts at the largest 32-bit value, so a count cut to 32 bits would come out as 1 here instead
  // of 0x100000001.
  SetGameTicks(0xFFFFFFFFull);
  advanceGameTicks(2);
  EXPECT_EQ(GetGameTicks(), 0x100000001ull);
}

// The platform clock is not the game clock: moving the game clock a thousand hours ahead leaves
// it where it was, and it never runs back.
TEST_F(Clock, PlatformTicksIgnoreTheGameClock) {
  constexpr uint64_t ThousandHours = 3'600'000'000ull;
  const uint64_t platform = GetTicks();
  SetGameTicks(platform + ThousandHours);
  advanceGameTicks(ThousandHours);
  const uint64_t later = GetTicks();
  // Two reads can fall in the same tick, so equality has to pass.
  EXPECT_GE(later, platform);
  // The bound is a thousand hours of real time away, so a slow machine cannot trip it, while a
  // leak from the game clock would.
  EXPECT_LT(later, platform + ThousandHours);
}

// A step table: each timer is fed a list of elapsed times and reports each update's result.
struct TimerCase {
  const char* name;
  float total;
  bool restart;  // updateRestart instead of update
  std::vector<float> steps;
  std::string results;  // one character per step: 1 for true
  // Expected value after the last step; it may be negative, because update() keeps the overshoot.
  float remaining;
};

class Countdown : public testing::TestWithParam<TimerCase> {};

TEST_P(Countdown, ReportsExpiryOnce) {
  const TimerCase& c = GetParam();
  Timer timer(c.total);
  std::string results;
  // One timer takes all the steps in turn, so each result depends on the steps before it.
  for (float step : c.steps) results += (c.restart ? timer.updateRestart(step) : timer.update(step)) ? '1' : '0';
  EXPECT_EQ(results, c.results);
  EXPECT_EQ(timer.remaining(), c.remaining);
}

// ThreeSteps runs 100, 60, 20, -20: the third step fires, and the fourth neither fires nor moves
// the remaining time. Reaching exactly 0 counts as expiry. In NegativeStepAddsTime 10 grows to 15,
// then drops to 1 and to 0, firing on the third step. With updateRestart an expiry reloads the
// full total, so a step of 150 on 100 leaves 100 and not 50.
INSTANTIATE_TEST_SUITE_P(
    Timer, Countdown,
    testing::Values(TimerCase{"ThreeSteps", 100, false, {40, 40, 40, 40}, "0010", -20},
                    TimerCase{"ExactZero", 100, false, {50, 50, 1}, "010", 0},
                    TimerCase{"DefaultNeverFires", 0, false, {10, 10}, "00", 0},
                    TimerCase{"NegativeStepAddsTime", 10, false, {-5, 14, 1, 1}, "0010", 0},
                    TimerCase{"RestartDropsOvershoot", 100, true, {150}, "1", 100},
                    TimerCase{"RestartRepeats", 100, true, {60, 60, 60, 60}, "0101", 100}),
    [](const testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

// The percentage is the elapsed share of the total: 50 of 200 gives 0.25. It is capped at 1, since
// the 500 step overshoots to -350 and would otherwise give 2.75. A total of 0 yields 0 rather than
// a division by zero.
TEST(Timer, StateAndPercentage) {
  Timer timer;
  EXPECT_TRUE(timer.expired());
  EXPECT_EQ(timer.percentage(), 0);
  timer.reset(200);
  EXPECT_FALSE(timer.expired());
  EXPECT_TRUE(timer.update(FrameTime::ms(50)) == false);
  EXPECT_FLOAT_EQ(timer.percentage(), 0.25f);
  timer.update(500);
  EXPECT_TRUE(timer.expired());
  EXPECT_EQ(timer.percentage(), 1);
  timer.restart();
  EXPECT_EQ(timer.remaining(), 200);
  EXPECT_EQ(timer.total(), 200);
}

// stop() zeroes the total but leaves the 70 already running. The next steps take it to 20 and then
// to -30, which fires and reloads from the total, now 0. A timer with nothing remaining does not
// fire again, so later updates return false.
TEST(Timer, StopLetsTheCurrentPeriodRunOutOnce) {
  Timer timer(100);
  timer.updateRestart(30);
  timer.stop();
  EXPECT_EQ(timer.total(), 0);
  EXPECT_EQ(timer.remaining(), 70);
  EXPECT_EQ(timer.percentage(), 0);
  EXPECT_FALSE(timer.updateRestart(50));
  EXPECT_TRUE(timer.updateRestart(50));
  EXPECT_EQ(timer.remaining(), 0);
  EXPECT_FALSE(timer.updateRestart(50));
  EXPECT_FALSE(timer.update(50));
}

// The timer starts at tick 1000 and ends at 1400, and nothing but the clock moves it. The restart
// at 1400 sets a new end of 1800, so setting the clock to 1200 gives 1800 - 1200 = 600 remaining
// and (1200 - 1400) / 400 = -0.5.
TEST_F(Clock, GameTimerFollowsTheClock) {
  SetGameTicks(1000);
  GameTimer timer(400);
  EXPECT_FALSE(timer.expired());
  EXPECT_EQ(timer.remaining(), 400u);
  EXPECT_EQ(timer.percentage(), 0);
  advanceGameTicks(100);
  EXPECT_EQ(timer.remaining(), 300u);
  EXPECT_FLOAT_EQ(timer.percentage(), 0.25f);
  advanceGameTicks(300);
  EXPECT_TRUE(timer.expired());
  EXPECT_EQ(timer.remaining(), 0u);
  EXPECT_EQ(timer.percentage(), 1);
  timer.restart();
  EXPECT_EQ(timer.remaining(), 400u);
  // A clock set back past the start gives a remaining above the total and a negative percentage.
  SetGameTicks(1200);
  EXPECT_EQ(timer.remaining(), 600u);
  EXPECT_FLOAT_EQ(timer.percentage(), -0.5f);
  // reset() takes a new total and starts from the current tick, so the odd state left by the clock
  // change is gone.
  timer.reset(50);
  EXPECT_EQ(timer.total(), 50u);
  EXPECT_EQ(timer.remaining(), 50u);
}

TEST_F(Clock, GameTimerEdges) {
  SetGameTicks(500);
  GameTimer zero(0);
  EXPECT_TRUE(zero.expired());
  EXPECT_EQ(zero.percentage(), 0);
  GameTimer stopped(1000);
  // Unlike Timer::stop(), this ends the countdown at once: the remaining time drops to 0 together
  // with the total.
  stopped.stop();
  EXPECT_TRUE(stopped.expired());
  EXPECT_EQ(stopped.remaining(), 0u);
  EXPECT_EQ(stopped.total(), 0u);
  EXPECT_TRUE(GameTimer().expired());
  // End ticks are 32-bit: past 4294967295 ms of clock they wrap, and the 64-bit clock is then
  // already beyond them.
  SetGameTicks(0xFFFFFF00ull);
  // 0xFFFFFF00 + 0x200 is 0x100000100, which is stored as 0x100. The timer is therefore expired
  // from the moment it is created.
  GameTimer wrapped(0x200);
  EXPECT_TRUE(wrapped.expired());
  EXPECT_EQ(wrapped.remaining(), 0u);
}

TEST_F(Clock, PrintedForms) {
  Timer timer(100);
  timer.update(60);
  EXPECT_EQ(toString(timer), "Timer<\n    remaining= 40\n     total= 100\n     percentage=0.6\n>");
  SetGameTicks(10);
  GameTimer gameTimer(1000);
  SetGameTicks(260);
  EXPECT_EQ(toString(gameTimer), "GameTimer<\n    remaining= 750\n     total= 1000\n     percentage=0.25\n>");
}

// Order comes from the list and not from the delay: "ten" runs before "five" although it was due
// later. The call at 20 has 4 left after the first tick and 1 after the second, and it runs when
// it reaches exactly 0. A call that has run is gone from the list.
TEST_F(Clock, DelayedCallsRunInListOrderWhenDue) {
  std::vector<std::string> calls;
  scheduleDelayedCall(10, [&] { calls.push_back("ten"); });
  scheduleDelayedCall(5, [&] { calls.push_back("five"); });
  scheduleDelayedCall(20, [&] { calls.push_back("twenty"); });
  DelayedCalls::tick(FrameTime::ms(16));
  EXPECT_EQ(calls, (std::vector<std::string>{"ten", "five"}));
  DelayedCalls::tick(FrameTime::ms(3));
  EXPECT_EQ(calls.size(), 2u);
  DelayedCalls::tick(FrameTime::ms(1));
  EXPECT_EQ(calls, (std::vector<std::string>{"ten", "five", "twenty"}));
  DelayedCalls::tick(FrameTime::ms(100));
  EXPECT_EQ(calls.size(), 3u);
}

// Calls appended during a tick are still reached by that tick and have the same 16 ms taken off,
// so delays of 0 and 16 run at once and 17 waits with 1 ms left. They come after "second", which
// was already in the list. The fillers at 1000 ms stay pending until TearDown clears them.
TEST_F(Clock, CallsScheduledByAnActionRunInTheSameTickWhenDue) {
  std::vector<std::string> calls;
  scheduleDelayedCall(0, [&] {
    calls.push_back("first");
    // Enough appends to move the list's storage while this action runs.
    for (int i = 0; i < 64; ++i) scheduleDelayedCall(1000, [] {});
    scheduleDelayedCall(0, [&] { calls.push_back("scheduled"); });
    scheduleDelayedCall(16, [&] { calls.push_back("scheduled at the step"); });
    scheduleDelayedCall(17, [&] { calls.push_back("next tick"); });
  });
  scheduleDelayedCall(16, [&] { calls.push_back("second"); });
  DelayedCalls::tick(FrameTime::ms(16));
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "scheduled", "scheduled at the step"}));
  DelayedCalls::tick(FrameTime::ms(16));
  EXPECT_EQ(calls.back(), "next tick");
}

TEST_F(Clock, ClearDropsPendingCalls) {
  int runs = 0;
  scheduleDelayedCall(0, [&] { ++runs; });
  DelayedCalls::clear();
  DelayedCalls::tick(FrameTime::ms(16));
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace torvo
