#include "game/FrameTiming.h"

#include <gtest/gtest.h>

#include <vector>

namespace torvo {
namespace {

struct TimingCase {
  const char* name;
  std::vector<uint32_t> frames;       // elapsed microseconds per frame
  std::vector<bool> paused;           // per frame; missing entries are unpaused
  std::vector<uint32_t> steps;        // expected fixed steps per frame
  std::vector<uint64_t> clock;        // expected game-clock advance per frame (ms)
};

// Five seconds of 20 ms frames paused, then one unpaused: the clock stands, the fixed steps keep
// their rhythm, and the first unpaused frame adds the capped 320 ms.
TimingCase pauseCase() {
  TimingCase c{"FiveSecondPause", std::vector<uint32_t>(251, 20'000), std::vector<bool>(251, true), {},
               std::vector<uint64_t>(251, 0)};
  c.paused.back() = false;
  c.clock.back() = 320;
  uint32_t left = 0;
  for (size_t i = 0; i < c.frames.size(); ++i) {
    left += c.frames[i];
    c.steps.push_back(left / 16'000);
    left %= 16'000;
  }
  return c;
}

class Timing : public testing::TestWithParam<TimingCase> {};

TEST_P(Timing, StepsAndGameClock) {
  const TimingCase& c = GetParam();
  FrameTiming timing;
  std::vector<uint32_t> steps;
  std::vector<uint64_t> clock;
  for (size_t i = 0; i < c.frames.size(); ++i) {
    const bool paused = i < c.paused.size() && c.paused[i];
    const FrameTiming::Frame frame = timing.advance(c.frames[i], paused);
    EXPECT_FLOAT_EQ(frame.time.microseconds, static_cast<float>(c.frames[i]));
    steps.push_back(frame.fixedSteps);
    clock.push_back(frame.gameClockMilliseconds);
  }
  EXPECT_EQ(steps, c.steps);
  EXPECT_EQ(clock, c.clock);
}

INSTANTIATE_TEST_SUITE_P(
    FrameTiming, Timing,
    testing::Values(
        TimingCase{"StallOfOneSecond", {1'000'000, 16'000}, {}, {20, 1}, {320, 16}},
        TimingCase{"ExactSteps", {16'000, 16'000, 16'000}, {}, {1, 1, 1}, {16, 16, 16}},
        TimingCase{"TenMillisecondFrames",
                   {10'000, 10'000, 10'000, 10'000, 10'000, 10'000, 10'000, 10'000},
                   {},
                   {0, 1, 0, 1, 1, 0, 1, 1},
                   {10, 10, 10, 10, 10, 10, 10, 10}},
        TimingCase{"SubMillisecondRemaindersAddUp", {1'500, 1'500, 1'500}, {}, {0, 0, 0}, {1, 2, 1}},
        pauseCase()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameTiming, LongPauseCannotOverflow) {
  FrameTiming timing;
  for (int i = 0; i < 100'000; ++i) timing.advance(4'000'000'000u, true);
  EXPECT_EQ(timing.advance(0, false).gameClockMilliseconds, 320u);
  EXPECT_EQ(timing.advance(16'000, false).gameClockMilliseconds, 16u);
}

}  // namespace
}  // namespace torvo
