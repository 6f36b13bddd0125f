#pragma once

// The renderer as the render benchmarks run it: a working folder of its own holding data/ with
// the engine's shaders and material scripts (and whatever else a benchmark copies in), a window
// of 1280 x 720 unless given (the offscreen driver when SDL_VIDEODRIVER is unset), vsync off.

#include "file/VirtualFileSystem.h"
#include "system/render/Renderer.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <utility>

namespace torvo::bench {

class BenchRenderer {
public:
  using Copy = std::pair<const char*, const char*>;  // source-tree path -> path under the work folder

  BenchRenderer(const char* name, std::initializer_list<Copy> copies, PixelVector size = PixelVector(1280, 720)) {
    namespace fs = std::filesystem;
    const fs::path source = TORVO_SOURCE_DIR;
    work_ = fs::temp_directory_path() / name;
    fs::remove_all(work_);
    fs::create_directories(work_ / "data/scripts");
    fs::copy(source / "data/shaders", work_ / "data/shaders", fs::copy_options::recursive);
    fs::copy(source / "data/scripts/materials", work_ / "data/scripts/materials", fs::copy_options::recursive);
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

private:
  std::filesystem::path work_;
  std::filesystem::path previous_;
  bool started_ = false;
};

}  // namespace torvo::bench
