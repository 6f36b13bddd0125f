#pragma once

// The renderer as the render benchmarks run it: a working folder of its own holding data/ with
// the engine's shaders and material scripts (and whatever else a benchmark copies in), a window
// of 1280 x 720 unless given (the offscreen driver when SDL_VIDEODRIVER is unset), vsync off.
//
// A benchmark that draws nothing is fast, so each one proves its frames did the work: it counts
// what the GPU layer was handed over the timed frames (`startCounting`, `counted`) and checks it
// against what its workload queued (`expectCount`), and it draws one frame more, reads it back
// and checks that it shows more than the window's clear colour (`expectDrawn`; the frame is
// written to bench/pictures/<name>.png under the build folder for a person to look at). A check
// that fails makes the benchmark an error (SkipWithError): it reports no time.
//
//   setup.startCounting();
//   for (auto _ : state) renderer.render();
//   const gpu::Stats counted = setup.counted();
//   if (!bench::expectCount(state, "sprite instances", counted.instances, state.iterations() * (count + 1))) return;
//   bench::expectDrawn(state, setup.drawnPixels("sprites_10000"), minimum);

#include "base/LuaState.h"
#include "file/VirtualFileSystem.h"
#include "gpu/Gpu.h"
#include "system/render/Renderer.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace torvo::bench {

class BenchRenderer {
public:
  using Copy = std::pair<const char*, const char*>;  // source-tree path -> path under the work folder

  BenchRenderer(const char* name, std::initializer_list<Copy> copies, PixelVector size = PixelVector(1280, 720)) {
    namespace fs = std::filesystem;
    const fs::path source = TORVO_SOURCE_DIR;
    // Of this process: the tests may run a benchmark while someone times it.
    work_ = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_ / "data/scripts");
    fs::copy(source / "data/shaders", work_ / "data/shaders", fs::copy_options::recursive);
    fs::copy(source / "data/scripts/materials", work_ / "data/scripts/materials", fs::copy_options::recursive);
    // The material scripts are compiled TypeScript: they require its runtime library.
    fs::copy_file(source / "data/scripts/lualib_bundle.lua", work_ / "data/scripts/lualib_bundle.lua");
    for (const auto& [from, to] : copies) {
      fs::create_directories((work_ / to).parent_path());
      fs::copy(source / from, work_ / to, fs::copy_options::recursive);
    }
    previous_ = fs::current_path();
    fs::current_path(work_);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    auto files = std::make_shared<file::VirtualFileSystem>();
    files->mount("", "data/", 0, 0);
    file::virtualFileSystem = files;
    // A module is required once per Lua state: every renderer of the process (one per benchmark
    // run) must run the material scripts afresh to have materials.
    luaState().run("for name in pairs(package.loaded) do if name:find('^materials%.') then package.loaded[name] = nil end end");
    Renderer::create();
    started_ = Renderer::instance()->initialize("bench", size, SDL_WINDOW_HIDDEN, false, false);
  }

  ~BenchRenderer() {
    Renderer::destroy();
    file::virtualFileSystem.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(work_);
  }

  bool started() const { return started_; }
  Renderer& renderer() { return *Renderer::instance(); }

  // Counting starts here (right before the timed frames); `counted` is what the GPU layer was
  // handed since.
  void startCounting() { before_ = gpu::getStats(); }
  gpu::Stats counted() const {
    const gpu::Stats now = gpu::getStats();
    return {now.frames - before_.frames, now.draws - before_.draws, now.instances - before_.instances,
            now.uploadedBytes - before_.uploadedBytes};
  }

  // Renders one frame more, reads back what the window shows, writes it to
  // bench/pictures/<picture>.png under the build folder and returns the number of its pixels
  // that are not the window's clear colour (0 when nothing could be read).
  uint64_t drawnPixels(const std::string& picture) {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    gpu::requestScreenShot([&](uint32_t w, uint32_t h, const uint8_t* rgba) {
      width = w;
      height = h;
      if (rgba != nullptr) pixels.assign(rgba, rgba + size_t{w} * h * 4);
    });
    renderer().render();
    if (pixels.empty()) return 0;
    const std::filesystem::path folder = TORVO_BENCH_PICTURES;
    std::filesystem::create_directories(folder);
    stbi_write_png((folder / (picture + ".png")).c_str(), static_cast<int>(width), static_cast<int>(height), 4,
                   pixels.data(), static_cast<int>(width * 4));
    const Color clear = renderer().getRenderTarget(Renderer::BackBufferSlot).clear;
    uint64_t drawn = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
      drawn += pixels[i] != clear.r || pixels[i + 1] != clear.g || pixels[i + 2] != clear.b;
    }
    return drawn;
  }

private:
  std::filesystem::path work_;
  std::filesystem::path previous_;
  bool started_ = false;
  gpu::Stats before_;
};

// The frames a benchmark of a fixed frame count times: `frames`, or TORVO_BENCH_FRAMES when set
// (the tests run every render benchmark for a few frames, to prove that each still draws).
inline benchmark::IterationCount timedFrames(benchmark::IterationCount frames) {
  const char* given = std::getenv("TORVO_BENCH_FRAMES");
  const long long value = given != nullptr ? std::atoll(given) : 0;
  return value > 0 ? value : frames;
}

// False, and the benchmark an error, unless `got` is `expected`.
inline bool expectCount(benchmark::State& state, const std::string& what, uint64_t got, uint64_t expected) {
  if (got == expected) return true;
  state.SkipWithError(("the timed frames submitted " + std::to_string(got) + " " + what + " where the workload queued " +
                       std::to_string(expected))
                          .c_str());
  return false;
}

// False, and the benchmark an error, when the frame read back shows fewer than `minimum` pixels
// other than the clear colour.
inline bool expectDrawn(benchmark::State& state, uint64_t drawn, uint64_t minimum) {
  if (drawn >= minimum) return true;
  state.SkipWithError(("the last frame shows " + std::to_string(drawn) + " pixels other than the clear colour, at least " +
                       std::to_string(minimum) + " expected")
                          .c_str());
  return false;
}

}  // namespace torvo::bench
