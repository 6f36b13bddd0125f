#include "base/LuaState.h"
#include "system/worldgen/Terraformer.h"
#include "system/worldgen/WorldGenerator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using namespace torvo;

// The sample rules (data/scripts/worldgen/sample.lua) over a 13 × 6-region world, 2,496 × 1,152
// tiles, from a fixed seed.
void loadSample() {
  luaState().run("package.path = '" TORVO_SOURCE_DIR "/data/scripts/?.lua;' .. package.path sample = require('worldgen.sample')");
}

// The whole generation through a WorldGenerator stepped as the main loop steps it (8 ms a frame).
void FullGeneration(benchmark::State& state) {
  loadSample();
  int frames = 0;
  for (auto _ : state) {
    luaState().run("local world, data = sample.tables(13, 6, 1234) g = WorldGenerator.new(world, data, sample.actions())");
    auto generator = luaState().get<binding::Object>("g").as<std::shared_ptr<WorldGenerator>>();
    while (!generator->getDetails().isCompleted && !generator->getDetails().failed) {
      WorldGenerator::updateAll(WorldGenerator::Clock::now() + std::chrono::milliseconds(8));
      ++frames;
    }
    if (generator->getDetails().failed) state.SkipWithError(generator->getDetails().error.c_str());
    generator.reset();
    luaState().run("g = nil collectgarbage()");
  }
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(FullGeneration)->Unit(benchmark::kMillisecond)->Iterations(3);

// One pass of the sample rules at a time: `Pass/<index>` times the index-th action run alone (the label names it).
void Pass(benchmark::State& state) {
  loadSample();
  const int64_t index = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    luaState().run("world, data = sample.tables(13, 6, 1234) t = Terraformer.new(false) t:setup(world, data) t:addActions(sample.actions())");
    Terraformer& terraformer = *luaState().get<binding::Object>("t").as<Terraformer*>();
    for (int64_t i = 0; i < index; ++i) terraformer.next();
    state.SetLabel(terraformer.getNextActionName());
    state.ResumeTiming();
    terraformer.next();
    state.PauseTiming();
    luaState().run("t = nil world = nil data = nil collectgarbage()");
    state.ResumeTiming();
  }
}
// Fixed iterations: making the world around each timed pass costs far more than the pass.
BENCHMARK(Pass)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
