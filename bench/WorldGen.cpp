#include "base/LuaState.h"
#include "base/log/Log.h"
#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/level/Pois.h"
#include "file/File.h"
#include "file/VirtualFileSystem.h"
#include "system/worldgen/Terraformer.h"
#include "system/worldgen/WorldGenerator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using namespace torvo;

// The sample rules (data/scripts/worldgen/sample.lua) over a 13 × 6-region world, 2,496 × 1,152
// tiles, from a fixed seed, with the data folder's prefabs and its camp level.
void loadSample() {
  static const bool loaded = [] {
    log::Main.setLevel(log::Warn);
    if (!file::virtualFileSystem) file::virtualFileSystem = std::make_shared<file::VirtualFileSystem>();
    file::virtualFileSystem->mount("", TORVO_SOURCE_DIR "/data/", 7, 0);
    EntityManager::instance().registerComponents();
    Prefab::load(luaState(), "scripts/components", "scripts/prefabs");
    ReadStream level = file::load("pois/sample.ldtk");
    pois::loadWorld("pois/sample.ldtk", level);
    luaState().run("package.path = '" TORVO_SOURCE_DIR "/data/scripts/?.lua;' .. package.path "
                   "sample = require('worldgen.sample') architect = require('worldgen.architect')");
    return true;
  }();
  (void)loaded;
  // A fresh architect: it refuses cells it placed on before.
  luaState().run("architect.install()");
  EntityManager::instance().resetWithPrefabs();
}

// The whole generation through a WorldGenerator stepped as the main loop steps it (8 ms a frame).
void FullGeneration(benchmark::State& state) {
  int frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    loadSample();
    state.ResumeTiming();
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

// A Terraformer over fresh tables with the sample's actions queued.
Terraformer& sampleTerraformer() {
  loadSample();
  luaState().run("world, data = sample.tables(13, 6, 1234) t = Terraformer.new(false) t:setup(world, data) t:addActions(sample.actions())");
  return *luaState().get<binding::Object>("t").as<Terraformer*>();
}
void dropTerraformer() { luaState().run("t = nil world = nil data = nil collectgarbage()"); }

// One pass of the sample rules at a time: `Pass/<index>` times the index-th action run alone (the label names it).
void Pass(benchmark::State& state) {
  const int64_t index = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    Terraformer& terraformer = sampleTerraformer();
    for (int64_t i = 0; i < index; ++i) terraformer.next();
    state.SetLabel(terraformer.getNextActionName());
    state.ResumeTiming();
    terraformer.next();
    state.PauseTiming();
    dropTerraformer();
    state.ResumeTiming();
  }
}
// Fixed iterations: making the world around each timed pass costs far more than the pass.
BENCHMARK(Pass)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->Iterations(3);

// The passes that populate the world, each timed alone after every action before it ran.
const char* const PopulatePasses[] = {"Stamp camp", "Resources", "Ancient tech", "Spawners", "Cavern life", "Foliage"};

void Populate(benchmark::State& state) {
  const std::string name = PopulatePasses[state.range(0)];
  state.SetLabel(name);
  for (auto _ : state) {
    state.PauseTiming();
    Terraformer& terraformer = sampleTerraformer();
    while (!terraformer.isComplete() && terraformer.getNextActionName() != name) terraformer.next();
    if (terraformer.isComplete()) state.SkipWithError(("no action " + name).c_str());
    state.ResumeTiming();
    terraformer.next();
    state.PauseTiming();
    dropTerraformer();
    state.ResumeTiming();
  }
}
BENCHMARK(Populate)->DenseRange(0, std::size(PopulatePasses) - 1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
