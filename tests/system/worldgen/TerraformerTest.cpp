/*
 * Tests the queue of terraform actions through Lua scripts. Actions wait in a stack: a new list
 * goes on top, and so does the list that a callback returns. run takes the top action but respects
 * breakpoints and the speed limit, while next takes it regardless of a breakpoint. An action
 * leaves the stack only once its callback has succeeded.
 */
#include "system/worldgen/Terraformer.h"

#include "base/LuaState.h"
#include "base/time/Time.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace torvo {
namespace {

std::string lua(const std::string& code) { return test::runLua(luaState(), code); }

// `t` is a Terraformer over `world` and `data`; act(name, follow) makes an action that appends its
// name to `ran` and answers `follow`.
class TerraformerLua : public ::testing::Test {
protected:
  void SetUp() override {
    // The speed test counts from this tick, so its due times of 1500 and 2000 depend on it.
    SetGameTicks(1000);
    lua(R"(
      ran = {}
      world = {} data = {}
      function act(name, follow, breakpoint)
        return TerraformAction.new(name, function(w, d)
          assert(w == world and d == data)
          ran[#ran + 1] = name
          return follow or {}
        end, breakpoint or false)
      end
      t = Terraformer.new(false)
      t:setup(world, data)
    )");
  }
  void TearDown() override {
    lua("t = nil ran = nil world = nil data = nil act = nil collectgarbage()");
    SetGameTicks(0);
  }
};

TEST_F(TerraformerLua, RunsDepthFirstAndLaterListsFirst) {
  // An empty terraformer accepts run and next, and is complete with an empty action name. After
  // both addActions calls the stack reads C, A, B. C runs first, then A puts A1 and A2 on top of
  // B, which gives C, A, A1, A2, B.
  EXPECT_EQ(lua(R"(
    local empty = Terraformer.new(true)
    empty:run() empty:next()
    local before = tostring(empty:isComplete()) .. '[' .. empty:getNextActionName() .. ']'
    t:addActions({ act('A', { act('A1'), act('A2') }), act('B') })
    t:addActions({ act('C') })
    local first = t:getNextActionName()
    while not t:isComplete() do t:run() end
    return before .. ' ' .. first .. ' ' .. table.concat(ran, ',') .. ' ' .. t:getProgress()
  )"),
            "true[] C C,A,A1,A2,B 1");
}

TEST_F(TerraformerLua, BreakpointPausesOnceAndResumeRunsIt) {
  // The first run stops in front of A without calling it, which is why paused is 0, and a second
  // run changes nothing until resume.
  EXPECT_EQ(lua(R"(
    t:addActions({ act('A', nil, true), act('B', nil, true) })
    t:run()
    local paused = #ran
    t:run()  -- still paused
    t:resume()
    t:run()  -- A now, its flag cleared
    t:next() -- B through next: no pause
    return paused .. ' ' .. table.concat(ran, ',') .. ' ' .. tostring(t:isComplete())
  )"),
            "0 A,B true");
}

TEST_F(TerraformerLua, SpeedLimitsTimedStepsOnTheGameClock) {
  lua("t:addActions({ act('A'), act('B'), act('C') }) t:setSpeed(500)");
  const auto step = [](uint64_t ticks) {
    SetGameTicks(ticks);
    // Five calls at the same tick show that the clock sets the pace and not the number of calls:
    // at 1500 just one action runs, and the next is due 500 ticks later.
    return lua("for i = 1, 5 do t:run() end return table.concat(ran, ',')");
  };
  EXPECT_EQ(step(1499), "");
  EXPECT_EQ(step(1500), "A");
  EXPECT_EQ(step(1999), "A");
  EXPECT_EQ(step(2000), "A,B");
}

TEST_F(TerraformerLua, SetupDropsTheQueueAndKeepsStatusAndProgress) {
  // Progress is 0.5 after one of two actions. setup throws B away, so the terraformer is complete
  // although progress still reads 0.5.
  EXPECT_EQ(lua(R"(
    t:addActions({ act('A'), act('B') })
    t:run()
    t:setStatus('carving')
    local progress = t:getProgress()
    t:setup({}, {})
    return table.concat({ tostring(t:isComplete()), t:getStatus(), tostring(t:getProgress() == progress), progress }, ' ')
  )"),
            "true carving true 0.5");
}

TEST_F(TerraformerLua, ActionDataReachesTheDataTableAndStays) {
  // The seed is put into the data table before the callback runs, since the callback already reads
  // it. act('later') appends at ran[2] and leaves the 7 in ran[1] alone.
  EXPECT_EQ(lua(R"(
    t:addActions({ TerraformAction.new('seeded', function(w, d) ran[1] = d.seed return {} end, false, { seed = 7 }), act('later') })
    t:next() t:next()
    return ran[1] .. ' ' .. data.seed
  )"),
            "7 7");
}

TEST_F(TerraformerLua, FailingCallbacksStayOnTop) {
  test::CaptureLog log;
  // The callback raises on its first call only. Because the action stays on top, the next run
  // simply tries it again and finishes the queue, with tries at 2.
  const std::string error = lua(R"(
    tries = 0
    t:addActions({ TerraformAction.new('shaky', function() tries = tries + 1 if tries == 1 then error('no rock') end return {} end, false) })
    t:run()
  )");
  EXPECT_NE(error.find("no rock"), std::string::npos) << error;
  EXPECT_EQ(lua("return t:getNextActionName() .. ' ' .. tries"), "shaky 1");
  EXPECT_EQ(lua("t:run() return tostring(t:isComplete()) .. ' ' .. tries"), "true 2");
  // An action without a callback raises and stays too.
  EXPECT_NE(lua("t:addActions({ TerraformAction.new() }) t:next()").find("error"), std::string::npos);
  // The action without a callback is still queued, so the terraformer is not complete.
  EXPECT_EQ(lua("return tostring(t:isComplete())"), "false");
}

// The constructor takes exactly one boolean; the action's takes none, three or four values.
TEST_F(TerraformerLua, ConstructorsTakeOnlyTheirArgumentLists) {
  for (const char* code : {"Terraformer.new()", "Terraformer.new(true, false)"}) {
    EXPECT_THAT(lua(code), testing::HasSubstr("sol: no matching function call")) << code;
  }
  // One argument of the wrong type gets past the argument count and fails with a different message
  // from the cases above.
  EXPECT_THAT(lua("Terraformer.new('x')"),
              testing::StartsWith("error: chunk:1: bad argument #1 to 'new' (boolean expected, got string)"));
  EXPECT_EQ(lua("return TerraformAction.new().name == ''"), "true");
  EXPECT_THAT(lua("return TerraformAction.new('x')"), testing::HasSubstr("sol: no matching function call"));
}

TEST_F(TerraformerLua, EngineRulesGoIntoActionsLikeScriptFunctions) {
  // 13 x 4 regions of 192 x 192 tiles make the 52 expected. startRegionID counts from 0 and Lua
  // lists from 1, hence the + 1.
  EXPECT_EQ(lua(R"(
    data.regionSize = PixelVector.new(13, 4)
    world.size = TileVector.new(13 * 192, 4 * 192)
    data.rng = Generator.new(4)
    t:addActions({ TerraformAction.new('regions', terraform.setupRegions, false),
                   TerraformAction.new('biomes', terraform.assignRegionBiomes, false) })
    t:next() t:next()
    return #data.regions .. ' ' .. data.regions[data.startRegionID + 1].biome
  )"),
            "52 1");
}

}  // namespace
}  // namespace torvo
