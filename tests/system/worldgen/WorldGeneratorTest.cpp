/*
 * Tests world generation that is spread over main-loop frames. updateAll gets a deadline and runs
 * each generator's actions one after another until the time is up, the generator pauses or it
 * ends. An action may offload work to another thread; the next action then waits until that work
 * and its finishing function are done. An error in an action or in offloaded work ends the
 * generation, and scripts see it through getDetails. Dropping the Lua reference is not enough to
 * destroy a generator: it goes at the next updateAll.
 */
#include "system/worldgen/WorldGenerator.h"

#include "base/LuaState.h"
#include "base/time/Time.h"
#include "core/world/TileMap.h"
#include "support/CaptureLog.h"
#include "support/LuaRun.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <cstdio>
#include <thread>

namespace torvo {
namespace {

using namespace std::chrono_literals;

std::string lua(const std::string& code) { return test::runLua(luaState(), code); }

// Steps every generator as the main loop does, one frame of `budget` at a time, until `g` (a Lua
// global) has ended or `frames` frames have passed; answers the frames it took.
int runFrames(int frames = 2000, std::chrono::microseconds budget = 1ms) {
  for (int frame = 1; frame <= frames; ++frame) {
    WorldGenerator::updateAll(WorldGenerator::Clock::now() + budget);
    // A failure counts as an end too, otherwise a broken generation would use up all the frames.
    if (lua("local d = g:getDetails() return tostring(d.isCompleted or d.failed)") == "true") return frame;
  }
  // Also the answer when the generator never ended, so a result equal to `frames` does not prove
  // completion on its own; callers check the details as well.
  return frames;
}

class Generation : public ::testing::Test {
protected:
  void SetUp() override {
    lua(R"(
      ran = {}
      world = {} data = {}
      function act(name, breakpoint, body)
        return TerraformAction.new(name, function(w, d)
          ran[#ran + 1] = name
          if body then body(w, d) end
          return {}
        end, breakpoint or false)
      end
      -- About 3 ms of work: more than a frame's slice in these tests.
      function busy() local s = os.clock() while os.clock() - s < 0.003 do end end
    )");
  }
  void TearDown() override {
    lua("g = nil ran = nil world = nil data = nil act = nil busy = nil stall = nil native = nil collectgarbage()");
    // Generators that Lua has just released are let go here, and any worker is joined. The
    // deadline is already reached, so this is not meant to leave time for more actions.
    WorldGenerator::updateAll(WorldGenerator::Clock::now());
  }
};

TEST_F(Generation, RunsAcrossFramesAndCompletesOnlyAfterTheLastAction) {
  lua("g = WorldGenerator.new(world, data, { act('one', false, busy), act('two', false, busy), act('three', false, busy) })");
  // The constructor only queues: the status names the first action while progress is still 0.
  EXPECT_EQ(lua("local d = g:getDetails() return d.status .. ' ' .. d.progress .. ' ' .. tostring(d.isCompleted)"), "one 0 false");
  // The deadline is checked between actions, so the 3 ms action overruns the 1 ms slice but is not
  // interrupted. The status then already names the action to run next.
  WorldGenerator::updateAll(WorldGenerator::Clock::now() + 1ms);  // one busy action fills the slice
  EXPECT_EQ(lua("local d = g:getDetails() return table.concat(ran, ',') .. ' ' .. d.status .. ' ' .. tostring(d.isCompleted)"),
            "one two false");
  // One action of three is done, about 0.333.
  EXPECT_GT(std::stof(lua("return g:getDetails().progress")), 0.3f);
  // Actions two and three each overrun a slice, so they take one frame each, and the generation
  // completes in the frame of the last one.
  EXPECT_EQ(runFrames(), 2);
  EXPECT_EQ(lua("local d = g:getDetails() return table.concat(ran, ',') .. ' ' .. d.progress .. ' ' .. tostring(d.isCompleted)"),
            "one,two,three 1 true");
  // Nothing queued: complete from the start.
  EXPECT_EQ(lua("g = WorldGenerator.new(world, data) return tostring(g:getDetails().isCompleted)"), "true");
  // Finalizing a generation that is already complete leaves it complete.
  EXPECT_EQ(lua("g:finalize() return tostring(g:getDetails().isCompleted)"), "true");
}

TEST_F(Generation, AFailingActionEndsTheGenerationAndIsReported) {
  test::CaptureLog log;
  lua("g = WorldGenerator.new(world, data, { act('fine'), act('broken', false, function() error('no bedrock') end), act('never') })");
  runFrames();
  EXPECT_EQ(lua("local d = g:getDetails() return tostring(d.failed) .. ' ' .. tostring(d.isCompleted) .. ' ' .. table.concat(ran, ',')"),
            "true false fine,broken");
  const std::string error = lua("return g:getDetails().error");
  // rfind from position 0 tests for a prefix: the error begins with the quoted name of the action.
  EXPECT_EQ(error.rfind("\"broken\": ", 0), 0u) << error;
  EXPECT_NE(error.find("no bedrock"), std::string::npos) << error;
  EXPECT_TRUE(log.mentions("World generation stopped in action \"broken\""));
  // Further frames neither retry the failed action nor go on to the next, unlike a bare
  // Terraformer, which would try it again.
  runFrames(3);
  EXPECT_EQ(lua("return table.concat(ran, ',')"), "fine,broken");
}

TEST_F(Generation, BreakpointPausesUntilResumed) {
  lua("g = WorldGenerator.new(world, data, { act('before'), act('held', true), act('after') })");
  // A slice far longer than any machine needs for two actions: a paused generator gives the frame
  // back at once, one that held it would return only at the deadline.
  const auto deadline = WorldGenerator::Clock::now() + 30s;
  WorldGenerator::updateAll(deadline);
  EXPECT_LT(WorldGenerator::Clock::now(), deadline);
  // The generator is still paused, so all five frames pass without an end.
  EXPECT_EQ(runFrames(5), 5);
  EXPECT_EQ(lua("return table.concat(ran, ',') .. ' ' .. g:getDetails().status"), "before held");
  lua("g:resume()");
  runFrames();
  EXPECT_EQ(lua("return table.concat(ran, ',') .. ' ' .. tostring(g:getDetails().isCompleted)"), "before,held,after true");
}

TEST_F(Generation, OffloadedWorkRunsOnTheWorkerAndFinishesBeforeTheNextAction) {
  std::thread::id workThread;
  // Compared at the end to show that simulated time is counted apart from the game clock.
  const uint64_t gameTicks = GetGameTicks();
  // An action built in C++ is handed to Lua as a global, so it can stand in the same list as
  // scripted ones.
  luaState().set("native", TerraformAction("native", [&](const binding::Table&, const binding::Table& data) {
    terraform::simulatedTicks() += 60000;  // a minute of simulated growth
    // The callback returns before the work is done, so the finishing function needs its own copy
    // of the `data` handle and cannot refer to the parameter. The copy still means the same Lua
    // table, which is how the action 'after' finds `offloaded` in it. workThread can be captured
    // by reference because the test body waits for the generation to end.
    terraform::offload([&](std::stop_token) { workThread = std::this_thread::get_id(); },
                       [data]() { binding::Table(data).set("offloaded", true); });
    return TerraformActions{};
  }));
  lua("g = WorldGenerator.new(world, data, { native, act('after', false, function(w, d) seen = tostring(d.offloaded) end) })");
  runFrames();
  EXPECT_EQ(lua("return seen .. ' ' .. tostring(g:getDetails().isCompleted)"), "true true");
  // A default thread id would mean the work never ran; the next check shows that it did not run on
  // the main thread.
  EXPECT_NE(workThread, std::thread::id());
  EXPECT_NE(workThread, std::this_thread::get_id());
  EXPECT_EQ(GetGameTicks(), gameTicks);  // the game clock never moved
}

TEST_F(Generation, WorkErrorsFailTheGeneration) {
  test::CaptureLog log;
  luaState().set("native", TerraformAction("caves", [](const binding::Table&, const binding::Table&) {
    // The exception is thrown on the worker and has to be carried over to the generator, which
    // reports it under the action's name, caves, and not under the Lua global native. The empty
    // second argument means there is nothing to do after the work.
    terraform::offload([](std::stop_token) { throw std::runtime_error("worm lost"); }, {});
    return TerraformActions{};
  }));
  lua("g = WorldGenerator.new(world, data, { native, act('never') })");
  runFrames();
  // No action wrote to `ran`, so the expected text ends right after the space.
  EXPECT_EQ(lua("local d = g:getDetails() return d.error .. ' ' .. table.concat(ran, ',')"), "\"caves\": worm lost ");
}

TEST_F(Generation, DestroyingAGeneratorMidRunStopsAndJoinsItsWorker) {
  // Shared with the work, which may outlive a failed test body until TearDown joins it.
  const auto started = std::make_shared<std::promise<void>>();
  // Written on the worker and read by the test, hence atomic.
  const auto stopped = std::make_shared<std::atomic<bool>>(false);
  luaState().set("stall", TerraformAction("stall", [=](const binding::Table&, const binding::Table&) {
    terraform::offload(
        [=](std::stop_token stop) {
          // Tells the test that the work is under way. Without it the generator could be destroyed
          // before the worker got this far, and a stop in mid-run would not be tested.
          started->set_value();
          // Held until the stop request; bounded, so a generator that never asks fails the test.
          std::mutex mutex;
          std::condition_variable_any wake;
          std::unique_lock lock(mutex);
          // The predicate never holds, so only the stop request or the 60 seconds end the wait.
          // Passing the stop token is what lets a request wake it at once.
          wake.wait_for(lock, stop, 60s, [] { return false; });
          *stopped = stop.stop_requested();
        },
        {});
    return TerraformActions{};
  }));
  lua("g = WorldGenerator.new(world, data, { stall, act('after') })");
  WorldGenerator::updateAll(WorldGenerator::Clock::now() + 1ms);
  // The single frame above only has to start the action; this wait covers the time the worker
  // needs to begin.
  ASSERT_EQ(started->get_future().wait_for(60s), std::future_status::ready);
  EXPECT_EQ(lua("return tostring(g:getDetails().isCompleted)"), "false");
  // Lua frees an object with a finalizer only in the cycle after the finalizer has run, so a
  // second collection picks up what the first left.
  lua("g = nil stall = nil collectgarbage() collectgarbage()");
  WorldGenerator::updateAll(WorldGenerator::Clock::now());  // the last owner lets go here
  // Can be checked without waiting because destroying the generator joins the worker. A stop
  // request alone would leave the flag open to a race.
  EXPECT_TRUE(*stopped);
  EXPECT_EQ(lua("return #ran"), "0");
}

// A world made by the engine rules and script passes that draw from the data table's generator;
// prints a hash of its tile map and biomes.
uint64_t generateWorld(uint32_t seed) {
  // The seed is pasted into the script as the argument of Generator.new. scatter places 40 tiles
  // in each of the 52 regions, with ids 1 to 7 taken from the biome. Position and quantity are
  // drawn in turn from the same generator as `data.rng`, so one extra or missing draw shifts
  // everything after it.
  lua(R"(
    local w, h = 13, 4
    world = { size = TileVector.new(w * 192, h * 192), map = { ground = TileMap.new(TileVector.new(w * 192, h * 192), 1, 2, 3) } }
    world.map.ground:initialize()
    data = { regionSize = PixelVector.new(w, h), rng = Generator.new()" + std::to_string(seed) + R"() }
    local function scatter(w, d)
      for i = 1, #d.regions do
        local r = d.regions[i]
        for k = 1, 40 do
          local p = r:findAvailablePosition(TileVector.new(1, 1), d.rng)
          w.map.ground:setFast(p, 1 + r.biome % 7, 0, d.rng:getInt(1000))
        end
      end
      return {}
    end
    g = WorldGenerator.new(world, data, {
      TerraformAction.new('regions', terraform.setupRegions, false),
      TerraformAction.new('biomes', terraform.assignRegionBiomes, false),
      TerraformAction.new('scatter', scatter, false),
    })
  )");
  runFrames();
  // The map belongs to Lua; the pointer holds as long as the global `world` keeps it alive, which
  // it does until the next call or TearDown.
  TileMap* map = luaState().get<binding::Table>("world").get<binding::Table>("map").get<TileMap*>("ground");
  uint64_t hash = 1469598103934665603ull;
  // Xor, then multiply, in the manner of FNV-1a but on whole 64-bit values. The product wraps
  // around, and the result depends on the order of the values, so tiles go in by index.
  const auto mix = [&](uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
  for (uint32_t i = 0; i < map->size(); ++i) {
    const Tile& tile = map->getAtIndex(i);
    mix(tile.id);
    mix(tile.quantity);
  }
  // Biomes of the 13 * 4 = 52 regions. If the script failed, its error text would make stoull
  // throw instead of slipping into the hash.
  for (int i = 1; i <= 52; ++i) mix(std::stoull(lua("return data.regions[" + std::to_string(i) + "].biome")));
  return hash;
}

// Disabled so that a normal run skips it; the test below starts it in child processes and looks
// for this exact wording in their output.
TEST_F(Generation, DISABLED_PrintWorldHash) {
  std::printf("world hash %llu\n", static_cast<unsigned long long>(generateWorld(77)));
}

TEST_F(Generation, TheSameSeedGivesTheSameWorldInTwoProcesses) {
  const uint64_t here = generateWorld(77);
  // Guards against a hash that ignores the world: equal results for one seed mean little unless
  // another seed gives a different one.
  EXPECT_NE(generateWorld(78), here);
  const std::string expected = "world hash " + std::to_string(here);
  for (int run = 0; run < 2; ++run) {
    // Starts this same test binary again through Linux's /proc. A new process can have other
    // memory addresses, so a world that depended on pointer values or on the iteration order of a
    // hash table could differ here, though it might repeat within one process.
    const test::ProcessResult child = test::runProcess(
        "/proc/self/exe", {"--gtest_also_run_disabled_tests", "--gtest_filter=Generation.DISABLED_PrintWorldHash"},
        std::filesystem::current_path());
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_NE(child.output.find(expected), std::string::npos) << child.output;
  }
}

}  // namespace
}  // namespace torvo
