// Sprites drawn through the Lua API as a script draws them: a 1280 x 720 window (the offscreen
// driver when SDL_VIDEODRIVER is unset), vsync off, the renderer with the engine's shaders and
// material scripts, one 256 x 256 PNG atlas of 16 x 16 cells, and N sprites moved and drawn every
// frame from a Lua render layer (bench/sprites/sprites.lua). Counters: frames per second over
// the frames run, and the CPU time of queueing and flushing per frame (the layer's callback,
// which flushes itself every 8192 sprites) in milliseconds.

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
namespace fs = std::filesystem;

// A working folder holding data/ with the engine's shaders and materials and the workload.
fs::path prepareData() {
  const fs::path source = TORVO_SOURCE_DIR;
  const fs::path work = fs::temp_directory_path() / "torvo_bench_sprites";
  fs::remove_all(work);
  fs::create_directories(work / "data/scripts/bench");
  fs::create_directories(work / "data/textures/bench");
  fs::copy(source / "data/shaders", work / "data/shaders", fs::copy_options::recursive);
  fs::copy(source / "data/scripts/materials", work / "data/scripts/materials", fs::copy_options::recursive);
  fs::copy_file(source / "bench/sprites/sprites.lua", work / "data/scripts/bench/sprites.lua");
  fs::copy_file(source / "bench/sprites/atlas.png", work / "data/textures/bench/atlas.png");
  return work;
}

void SpritesFromLua(benchmark::State& state) {
  const fs::path work = prepareData();
  const fs::path previous = fs::current_path();
  fs::current_path(work);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  auto files = std::make_shared<file::VirtualFileSystem>();
  files->mount("", "data/", 0, 0);
  file::virtualFileSystem = files;

  Renderer::create();
  Renderer& renderer = *Renderer::instance();
  if (!renderer.initialize("bench", PixelVector(1280, 720), SDL_WINDOW_HIDDEN, false, false)) {
    state.SkipWithError("the renderer did not start");
    return;
  }
  binding::State& lua = luaState();
  lua_State* L = lua.lua();
  const std::string start = "package.loaded['bench.sprites'] = nil\n"
                            "local bench = require('bench.sprites')\n"
                            "bench.start(" + std::to_string(state.range(0)) + ", 'textures/bench/atlas.png')\n"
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
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) renderer.render();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  state.counters["fps"] = static_cast<double>(state.iterations()) / seconds;
  state.counters["queue_flush_ms"] = queueSeconds * 1000.0 / static_cast<double>(state.iterations());

  draw = binding::ProtectedFunction();
  Renderer::destroy();
  file::virtualFileSystem.reset();
  fs::current_path(previous);
  fs::remove_all(work);
}

BENCHMARK(SpritesFromLua)->Arg(10000)->Arg(50000)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
