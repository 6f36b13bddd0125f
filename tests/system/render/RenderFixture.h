#pragma once

#include "base/LuaState.h"
#include "core/image/Atlases.h"
#include "core/resource/Resource.h"
#include "file/FileAsync.h"
#include "file/VirtualFileSystem.h"
#include "support/GpuDriver.h"
#include "support/GpuFixture.h"
#include "support/LuaRun.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "system/render/Renderer.h"
#include "system/world/TileVertexLayout.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace torvo::test {

// A vertex buffer of `count` tile quads, one pixel each, laid row by row `rowWidth` pixels wide
// from (0, 0), every one showing the source texel (1, 1).
inline gpu::VertexBufferHandle pixelQuads(uint32_t count, uint32_t rowWidth) {
  std::vector<TileVertex> vertices;
  vertices.reserve(size_t{count} * 4);
  for (uint32_t k = 0; k < count; ++k) {
    const auto x = static_cast<float>(k % rowWidth);
    const auto y = static_cast<float>(k / rowWidth);
    for (const auto& [dx, dy] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}}) {
      vertices.push_back({x + dx, y + dy, -1.0f / 1024.0f, 1.0f + dx, 1.0f + dy, 0xFFFFFFFF});
    }
  }
  return gpu::createVertexBuffer(gpu::copy(vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(TileVertex))),
                                 tileVertexLayout());
}

// The running renderer on a data folder of its own holding the engine's shaders and material
// scripts (copied from the sample data) and the test images. `Backend::Recording` draws nothing
// and keeps what was submitted; `Backend::OpenGL` opens a hidden window under the offscreen driver.
class RenderFixture : public testing::Test {
protected:
  static constexpr int Width = 64;
  static constexpr int Height = 48;

  void start(gpu::Backend backend, PixelVector size = PixelVector(Width, Height)) {
    namespace fs = std::filesystem;
    const fs::path data = sourceDirectory() / "data";
    fs::create_directories(dir / "data/scripts");
    fs::copy(data / "shaders", dir / "data/shaders", fs::copy_options::recursive);
    fs::copy(data / "scripts/materials", dir / "data/scripts/materials", fs::copy_options::recursive);
    // The compiled scripts require the TypeScript compiler's runtime library.
    fs::copy_file(data / "scripts/lualib_bundle.lua", dir / "data/scripts/lualib_bundle.lua");
    fs::create_directories(dir / "data/textures");
    fs::copy_file(sourceDirectory() / "tests/fixtures/images/two_cells.png", dir / "data/textures/two_cells.png");
    files = std::make_shared<file::VirtualFileSystem>();
    ASSERT_EQ(files->mount("", "data/", 0, 0), 0);
    file::virtualFileSystem = files;
    // Material scripts are required once per state: each renderer runs them afresh.
    runLua(luaState(), "package.loaded['materials.core'] = nil");
    if (backend == gpu::Backend::OpenGL) {
      ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    Renderer::create();
    renderer = Renderer::instance();
    ASSERT_TRUE(renderer->initialize("render test", size, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE,
                                     false, false, backend));
    if (backend == gpu::Backend::OpenGL) keepGpuDriverLoaded();
    opengl = backend == gpu::Backend::OpenGL;
  }

  void TearDown() override {
    file::waitAll();
    Renderer::destroy();
    renderer = nullptr;
    file::virtualFileSystem.reset();
    if (opengl) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The whole PNG fixture as a region, loaded and waited for.
  uint16_t loadCells() {
    resource::loadAndWait(resource::ResourceType::Texture, "textures/two_cells.png");
    return atlases::get(HashString("two_cells"));
  }

  // A layer whose callback runs `body`.
  RenderLayerPtr layer(uint16_t index, RenderPassTypes pass, std::function<void(Renderer&)> body) {
    return renderer->addLayer(index, pass, [body = std::move(body)](Renderer& r, RenderLayer&, const PixelRect&) { body(r); });
  }

  // A BG layer covering the window with the fixture image's blue.
  void blueBackground() {
    loadCells();
    const uint16_t blue = atlases::add(HashString("fixture.blue"), "textures/two_cells.png", {24, 8, 8, 8});
    layer(1, RenderPassTypes::BG, [blue](Renderer& r) {
      Sprite sky(blue, Vector(0, 0));
      sky.scale = Vector(Width / 8.0f + 1, Height / 8.0f + 1);
      r.draw(sky);
    });
  }

  // Renders a frame and returns the back buffer as it was before presenting.
  gpu::test::Image renderAndRead() {
    gpu::test::Image screen;
    gpu::requestScreenShot([&screen](uint32_t width, uint32_t height, const uint8_t* rgba) {
      screen.width = width;
      screen.height = height;
      screen.pixels.assign(rgba, rgba + size_t{width} * height * 4);
    });
    renderer->render();
    return screen;
  }

  TempDir dir;
  ScopedWorkingDirectory workingFolder{dir.path()};
  std::shared_ptr<file::VirtualFileSystem> files;
  Renderer* renderer = nullptr;
  bool opengl = false;
};

}  // namespace torvo::test
