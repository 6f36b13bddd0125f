/*
 * Checks the timing and error handling of MainLoop::frame() with a clock under the test's control.
 * The fixture's frame() advances that clock and runs the loop once, Lua listeners count the hook
 * calls, and the tests compare the counts and GetGameTicks() with whole fixed steps of 16 ms. The
 * Lua globals and the tick count live outside the loop, so SetUp gives each fixture test fresh
 * ones.
 */
#include "game/MainLoop.h"

#include "base/time/DelayedCalls.h"
#include "base/LuaState.h"
#include "support/CaptureLog.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace torvo {
namespace {

void lua(const std::string& code) {
  const binding::CallResult result = luaState().run(code);
  ASSERT_TRUE(result.valid()) << result.error();
}

int luaInt(const char* expression) { return luaState().run(std::string("return ") + expression).get<int>(); }

// GameEvents with counting hooks, a clock the test moves, and the globals start-up sets.
class MainLoopFixture : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SetGameTicks(0);
    lua(R"(
      counts = {start = 0, update = 0, fixed = 0}
      GameEvents = {updateStart = EventUpdate.new(), update = EventUpdate.new(), updateFixed = EventUpdate.new(),
                    resolutionResize = function() end}
      GameEvents.updateStart:listen(function() counts.start = counts.start + 1 end)
      GameEvents.update:listen(function(t) counts.update = counts.update + 1; lastUpdateUs = t.microseconds end)
      GameEvents.updateFixed:listen(function(t) counts.fixed = counts.fixed + 1; lastFixedMs = t.milliseconds end)
      isRunning = true
      isPaused = false
    )");
    loop.emplace([this] { return now; });
  }
  void TearDown() override {
    loop.reset();
    lua("GameEvents = nil; counts = nil; isRunning = nil; isPaused = nil");
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  bool frame(uint32_t microseconds) {
    // Widened before multiplying: in 32 bits the nanoseconds would wrap for frames longer than
    // about 4.29 seconds.
    now += uint64_t{microseconds} * 1000;
    return loop->frame();
  }

  uint64_t now = 5'000'000'000;
  std::optional<MainLoop> loop;
};

TEST_F(MainLoopFixture, HooksRunEveryFrameAndEveryFixedStep) {
  // 80 ms of frames hold exactly five steps of 16 ms, so the clock ends on 80 with nothing left
  // over.
  for (int i = 0; i < 8; ++i) frame(10'000);
  EXPECT_EQ(luaInt("counts.start"), 8);
  EXPECT_EQ(luaInt("counts.update"), 8);
  EXPECT_EQ(luaInt("counts.fixed"), 5);
  EXPECT_EQ(luaInt("lastFixedMs"), 16);
  EXPECT_EQ(luaInt("lastUpdateUs"), 10'000);
  EXPECT_EQ(GetGameTicks(), 80u);
}

TEST_F(MainLoopFixture, PauseStopsTheClockButNotTheHooks) {
  lua("isPaused = true");
  for (int i = 0; i < 250; ++i) frame(20'000);  // five seconds
  EXPECT_EQ(GetGameTicks(), 0u);
  // 5000 ms / 16 ms = 312.5, so 312 whole steps have run.
  EXPECT_EQ(luaInt("counts.fixed"), 312);
  lua("isPaused = false");
  frame(20'000);
  // This frame lasts only 20 ms, yet the clock gains 20 steps of 16 ms, as much as after the
  // one-second stall in the next test.
  EXPECT_EQ(GetGameTicks(), 320u);
}

TEST_F(MainLoopFixture, StallRunsAtMostTwentySteps) {
  // One second would hold 62 whole steps; the loop stops at 20, and the clock moves by 20 * 16 =
  // 320 ms.
  frame(1'000'000);
  EXPECT_EQ(luaInt("counts.fixed"), 20);
  EXPECT_EQ(GetGameTicks(), 320u);
}

TEST_F(MainLoopFixture, FailingHookIsLoggedAndTheLoopGoesOn) {
  // Any table with an `invoke` serves as a hook.
  lua("GameEvents.update = {invoke = function(self, t) error('update broke') end}");
  // The loop looks its hooks up when it is built, so the replaced update hook needs a new loop to
  // take effect.
  loop.emplace([this] { return now; });
  test::CaptureLog log;
  EXPECT_TRUE(frame(16'000));
  EXPECT_TRUE(frame(16'000));
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_TRUE(log.lines[0].text.starts_with("updateEvent Error: ")) << log.lines[0].text;
  EXPECT_EQ(luaInt("counts.fixed"), 2);
}

TEST_F(MainLoopFixture, AnExceptionEscapingTheFrameIsLoggedAndTheLoopGoesOn) {
  // The call throws before the update and fixed-step hooks of its frame run, so that frame adds to
  // neither count.
  scheduleDelayedCall(0, [] { throw std::runtime_error("a broken delayed call"); });
  test::CaptureLog log;
  EXPECT_TRUE(frame(16'000));
  EXPECT_TRUE(log.contains("Frame error: a broken delayed call"));
  EXPECT_TRUE(frame(16'000));
  // The rest of the broken frame was dropped; the next frame ran whole.
  EXPECT_EQ(luaInt("counts.fixed"), 1);
  EXPECT_EQ(luaInt("counts.update"), 1);
}

TEST_F(MainLoopFixture, ClearingIsRunningEndsTheLoopAfterTheFrame) {
  lua("GameEvents.update:listen(function() isRunning = false end)");
  EXPECT_FALSE(frame(16'000));
  EXPECT_EQ(luaInt("counts.update"), 1);
}

TEST_F(MainLoopFixture, QuitEventStopsTheGame) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // Capturing has to start before the frame, because the message is printed while the loop handles
  // the event.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(frame(16'000));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Quitting...\n");
  EXPECT_EQ(luaInt("counts.update"), 1);  // the frame still completes
}

TEST(MainLoop, HooksAreLookedUpOnceAndMustBeObjects) {
  lua(R"(
    calls = 0
    GameEvents = {update = function() calls = calls + 1 end}
    isRunning = true
  )");
  uint64_t now = 0;
  MainLoop loop([&] { return now += 16'000'000; });
  lua("GameEvents = {update = EventUpdate.new()}; GameEvents.update:listen(function() calls = calls + 1 end)");
  loop.frame();
  // Zero covers both cases: the plain function present at construction is not called, and the
  // listener installed afterwards is not seen.
  EXPECT_EQ(luaInt("calls"), 0);
  lua("GameEvents = nil; calls = nil; isRunning = nil");
}

}  // namespace
}  // namespace torvo
