// Sprites drawn through the Lua API as a script draws them: a 1024 x 768 window (the offscreen
// driver when SDL_VIDEODRIVER is unset, whose desktop is that size), vsync off, the renderer with the engine's shaders and
// material scripts, one 256 x 256 PNG atlas of 16 x 16 cells, and N sprites moved and drawn every
// frame from a Lua render layer (bench/sprites/sprites.lua). Counters: frames per second over
// the frames run, and the CPU time of queueing and flushing per frame (the layer's callback,
// which flushes itself every 8192 sprites) in milliseconds.

#include "BenchRenderer.h"

#include "base/LuaState.h"
#include "file/FileAsync.h"
#include "file/VirtualFileSystem.h"
#include "scripting/Sol.h"
#include "system/render/Renderer.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace torvo;

// The size of the offscreen driver's desktop: a larger window would be shrunk to it. The reference
// workload on another engine runs at the same size (W=1024 H=768).
constexpr int Width = 1024;
constexpr int Height = 768;

void SpritesFromLua(benchmark::State& state) {
  bench::BenchRenderer setup("torvo_bench_sprites", {{"bench/sprites/sprites.lua", "data/scripts/bench/sprites.lua"},
                                                     {"bench/sprites/atlas.png", "data/textures/bench/atlas.png"}},
                               PixelVector(Width, Height));
  if (!setup.started()) {
    state.SkipWithError("the renderer did not start");
    return;
  }
  Renderer& renderer = setup.renderer();
  binding::State& lua = luaState();
  lua_State* L = lua.lua();
  const std::string start = "package.loaded['bench.sprites'] = nil\n"
                            "local bench = require('bench.sprites')\n"
                            "bench.start(" + std::to_string(state.range(0)) + ", 'textures/bench/atlas.png', " +
                            std::to_string(Width) + ", " + std::to_string(Height) + ")\n"
                            "return bench.draw";
  if (luaL_loadstring(L, start.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  binding::ProtectedFunction draw(binding::Object(L, -1));
  lua_pop(L, 1);
  file::waitAll();

  double queueSeconds = 0;
  renderer.addLayer(10, RenderPassTypes::Main, [&](Renderer& r, RenderLayer& layer, const PixelRect&) {
    const auto begin = std::chrono::steady_clock::now();
    callLua("Failed to render layer", draw, &r, &layer);
    r.submitLayer(layer);
    queueSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  });

  renderer.render();  // first frame: shaders and textures settle
  queueSeconds = 0;
  setup.startCounting();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) renderer.render();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const gpu::Stats counted = setup.counted();
  state.counters["fps"] = static_cast<double>(state.iterations()) / seconds;
  state.counters["queue_flush_ms"] = queueSeconds * 1000.0 / static_cast<double>(state.iterations());

  // Every frame: one instance per sprite, and the Main pass's target composited onto the window.
  const auto count = static_cast<uint64_t>(state.range(0));
  const auto frames = static_cast<uint64_t>(state.iterations());
  if (bench::expectCount(state, "frames", counted.frames, frames) &&
      bench::expectCount(state, "instances", counted.instances, frames * (count + 1))) {
    // The workload's random numbers repeat after 10,466 draws: about 4,100 places, each drawn over
    // and over, cover seven eighths of the window at either count.
    bench::expectDrawn(state, setup.drawnPixels("sprites_" + std::to_string(count)), Width * Height / 2);
  }
  draw = binding::ProtectedFunction();
}

BENCHMARK(SpritesFromLua)->Arg(10000)->Arg(50000)->Iterations(bench::timedFrames(300))->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
