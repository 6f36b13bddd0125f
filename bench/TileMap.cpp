// Tile-map drawing on the recording back end (vertex buffers are made and kept, nothing reaches a
// GPU): the full build of every chunk of a 1024 x 512 map, the steady frame of a 1920 x 1080 view
// with no edits (counter `rebuilt` = batches built per frame, 0 when the frame only reuses them),
// and 100 `set` calls per frame inside the view. Then the spatial-hash query of such a view over
// 50,000 entities in 256-pixel cells.

#include "base/math/Random.h"
#include "core/world/SpatialHash.h"
#include "core/world/TileMap.h"
#include "gpu/Gpu.h"

#include <benchmark/benchmark.h>

namespace {

using namespace torvo;

constexpr int32_t MapWidth = 1024, MapHeight = 512;
const Rect View{4096, 3072, 1920, 1080};

// Two ground types and one stone type with 20-pixel art frames, autotiled.
void defineTypes() {
  TileData::reset();
  for (uint32_t prefab = 1; prefab <= 3; ++prefab) {
    TileData& type = TileData::table()[TileData::acquireIndex(1000 + prefab)];
    type.solid = true;
    type.autotiling = AutotilingType::ALWAYS;
    type.priority = static_cast<uint8_t>(prefab);
    type.cutFrames({0, static_cast<int32_t>(prefab) * 240, 320, 240}, {}, {20, 20});
  }
}

// Sky above row 160, hills, then ground with stone veins and caves.
void fill(TileMap& map) {
  Generator random(7);
  for (int32_t x = 0; x < MapWidth; ++x) {
    const int32_t surface = 160 + static_cast<int32_t>(12 * std::sin(x * 0.05f));
    for (int32_t y = surface; y < MapHeight; ++y) {
      const bool cave = random.getInt(100) < 8;
      if (!cave) map.setFast({x, y}, static_cast<uint8_t>(y < surface + 8 ? 1 : random.getInt(100) < 20 ? 3 : 2), 0, 0);
    }
  }
}

struct World {
  World() {
    gpu::Init settings;
    settings.backend = gpu::Backend::Recording;
    settings.width = 1920;
    settings.height = 1080;
    gpu::init(settings);
    defineTypes();
    map.initialize();
    fill(map);
  }
  ~World() {
    map.clearSegments();
    gpu::frame();
    gpu::shutdown();
    TileData::reset();
  }
  TileMap map{{MapWidth, MapHeight}, 10, 20, 30};
};

size_t batchCount(const TileMap& map) {
  size_t batches = 0;
  for (const auto& [chunk, segment] : map.segments) batches += segment.batches.size();
  return batches;
}

void BM_FullBuild(benchmark::State& state) {
  World world;
  const bool recompute = state.range(0) != 0;
  const Rect whole{0, 0, MapWidth * 16.0f, MapHeight * 16.0f};
  for (auto _ : state) {
    state.PauseTiming();
    world.map.clearSegments();
    gpu::frame();
    if (recompute) {
      for (Tile& tile : world.map.tiles) tile.frame = Tile::Recompute;
    }
    state.ResumeTiming();
    world.map.draw(whole);
  }
  state.counters["chunks"] = static_cast<double>(world.map.segments.size());
  state.counters["batches"] = static_cast<double>(batchCount(world.map));
  state.SetLabel(recompute ? "autotile every cell" : "frames kept in the tiles");
}
BENCHMARK(BM_FullBuild)->Arg(1)->Arg(0)->MinTime(2.0)->Unit(benchmark::kMillisecond);

void BM_SteadyFrame(benchmark::State& state) {
  World world;
  world.map.draw(View);
  world.map.cleanup();
  gpu::frame();
  std::vector<uint16_t> before;
  for (int32_t chunk : world.map.visibleChunks) {
    for (const TileChunkBatch& batch : world.map.segments[chunk].batches) before.push_back(batch.vertexBuffer);
  }
  for (auto _ : state) {
    world.map.draw(View);
    world.map.cleanup();
    gpu::frame();
  }
  size_t rebuilt = 0, index = 0;
  for (int32_t chunk : world.map.visibleChunks) {
    for (const TileChunkBatch& batch : world.map.segments[chunk].batches) {
      rebuilt += index >= before.size() || before[index] != batch.vertexBuffer;
      ++index;
    }
  }
  state.counters["rebuilt"] = static_cast<double>(rebuilt);
  state.counters["batches"] = static_cast<double>(index);
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

void BM_SetsPerFrame(benchmark::State& state) {
  World world;
  Generator random(11);
  world.map.draw(View);
  const int32_t x0 = static_cast<int32_t>(View.x) / 16, y0 = static_cast<int32_t>(View.y) / 16;
  const int32_t sets = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    for (int32_t i = 0; i < sets; ++i) {
      const TileVector at{x0 + random.getInt(120), y0 + random.getInt(67)};
      world.map.set(at, static_cast<uint8_t>(random.getInt(4)), 0);
    }
    world.map.draw(View);
    world.map.cleanup();
    gpu::frame();
  }
}
BENCHMARK(BM_SetsPerFrame)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_SpatialQuery(benchmark::State& state) {
  const Vector world{MapWidth * 16.0f, MapHeight * 16.0f};
  SpatialHash hash(world, 256);
  Generator random(3);
  const int32_t entities = static_cast<int32_t>(state.range(0));
  for (int32_t id = 1; id <= entities; ++id) {
    const float x = random.get() * world.x, y = random.get() * world.y;
    hash.add(static_cast<uint32_t>(id), {x, y, 16.0f + random.get() * 48.0f, 16.0f + random.get() * 48.0f});
  }
  size_t found = 0;
  for (auto _ : state) {
    const std::vector<uint32_t> ids = hash.query(View);
    found = ids.size();
    benchmark::DoNotOptimize(ids.data());
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_SpatialQuery)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace
