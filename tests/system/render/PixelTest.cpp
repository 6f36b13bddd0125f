#include "RenderFixture.h"

#include <stb_image_write.h>

#include <tuple>

namespace torvo::test {
namespace {

constexpr uint32_t Red = 0xFF0000FF;
constexpr uint32_t Green = 0x00FF00FF;
constexpr uint32_t Blue = 0x0000FFFF;
constexpr uint32_t Background = 0x2C2A3CFF;  // the back buffer's clear colour (44, 42, 60)

using Screen = gpu::test::Image;
using gpu::test::hex;

// Frames drawn with llvmpipe through every pass and the final composite, read back from the back
// buffer. Everything is point sampled and solid, so pixels are exact.
class Pixels : public RenderFixture {
protected:
  void SetUp() override { start(gpu::Backend::OpenGL, windowSize()); }
  virtual PixelVector windowSize() const { return PixelVector(Width, Height); }

  // The frame as a PNG under the build folder (tests/pictures/<name>.png), for a person to look at.
  static void writePng(const Screen& screen, const std::string& name) {
    const std::filesystem::path folder = gameExecutable().parent_path().parent_path() / "tests/pictures";
    std::filesystem::create_directories(folder);
    stbi_write_png((folder / (name + ".png")).c_str(), static_cast<int>(screen.width), static_cast<int>(screen.height), 4,
                   screen.pixels.data(), static_cast<int>(screen.width * 4));
  }

  // Whether the frame read back is the window's size: pixels are read only after this holds.
  testing::AssertionResult windowSized(const Screen& screen) const {
    const PixelVector size = windowSize();
    if (screen.width == static_cast<uint32_t>(size.x) && screen.height == static_cast<uint32_t>(size.y) &&
        screen.pixels.size() == size_t{screen.width} * screen.height * 4)
      return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the frame is " << screen.width << " x " << screen.height << " ("
                                       << screen.pixels.size() << " bytes), the window " << size.x << " x " << size.y;
  }

  void expectArea(const Screen& screen, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        ASSERT_EQ(hex(screen.at(x, y)), hex(colour)) << "at " << x << ", " << y;
      }
    }
  }

  // A region of 4 x 4 white texels.
  uint16_t white() {
    std::vector<uint32_t> texels(16, 0xFFFFFFFF);
    const gpu::TextureHandle texture =
        gpu::createTexture2D(4, 4, gpu::TextureFormat::RGBA8, 0, gpu::copy(texels.data(), 64));
    return atlases::registerRegion(HashString("px.white"), "", resource::registerTexture({texture.idx, 4, 4}),
                                   PixelRect(0, 0, 4, 4));
  }
};

TEST_F(Pixels, SpritesFromAPngAtlas) {
  const uint16_t cells = loadCells();
  const uint16_t rightCell = atlases::add(HashString("px.right"), "textures/two_cells.png", {16, 0, 16, 16});
  layer(10, RenderPassTypes::Main, [&](Renderer& r) {
    r.draw(Sprite(cells, Vector(8, 8)));
    Sprite doubled(rightCell, Vector(40, 16));
    doubled.scale = Vector(1, 2);
    r.draw(doubled);
  });
  const Screen screen = renderAndRead();
  ASSERT_TRUE(windowSized(screen));
  expectArea(screen, 8, 8, 24, 24, Red);
  expectArea(screen, 24, 8, 28, 12, Green);
  expectArea(screen, 28, 8, 40, 24, Blue);
  expectArea(screen, 40, 16, 44, 24, Green);  // the green corner, twice as tall
  expectArea(screen, 44, 16, 56, 48, Blue);
  expectArea(screen, 0, 0, 64, 8, Background);
  expectArea(screen, 0, 24, 8, 48, Background);
}

TEST_F(Pixels, LayersDrawInIndexOrderAndPassesInPassOrder) {
  const uint16_t cells = loadCells();
  const uint16_t red = atlases::add(HashString("px.red"), "textures/two_cells.png", {0, 0, 16, 16});
  const uint16_t blue = atlases::add(HashString("px.blue"), "textures/two_cells.png", {24, 8, 8, 8});
  (void)cells;
  // Added out of order: the Main layer 5 still covers layer 3, and UI covers Main, whatever the
  // order of addition; BG lies below everything.
  layer(5, RenderPassTypes::Main, [&](Renderer& r) { r.draw(Sprite(blue, Vector(8, 8))); });
  layer(3, RenderPassTypes::Main, [&](Renderer& r) { r.draw(Sprite(red, Vector(0, 0))); });
  layer(1, RenderPassTypes::UI, [&](Renderer& r) { r.draw(Sprite(blue, Vector(12, 12))); });
  layer(9, RenderPassTypes::BG, [&](Renderer& r) {
    Sprite wide(red, Vector(0, 0));
    wide.scale = Vector(4, 3);
    r.draw(wide);
  });
  const Screen screen = renderAndRead();
  ASSERT_TRUE(windowSized(screen));
  expectArea(screen, 0, 0, 8, 8, Red);
  expectArea(screen, 8, 8, 16, 16, Blue);
  expectArea(screen, 12, 12, 20, 20, Blue);
  expectArea(screen, 20, 20, 64, 48, Red);  // the BG layer under everything else
}

// A pass whose layers draw nothing is not composited (its target holds only transparent black):
// the frame is what the other passes made, and what the UI drew a frame before is gone. A UI layer
// that draws again shows again.
TEST_F(Pixels, APassThatDrewNothingLeavesTheOthersAsTheyWere) {
  loadCells();
  const uint16_t red = atlases::add(HashString("px.red"), "textures/two_cells.png", {0, 0, 16, 16});
  const uint16_t blue = atlases::add(HashString("px.blue"), "textures/two_cells.png", {24, 8, 8, 8});
  bool showUi = true;
  layer(3, RenderPassTypes::Main, [&](Renderer& r) { r.draw(Sprite(red, Vector(0, 0))); });
  layer(1, RenderPassTypes::UI, [&](Renderer& r) {
    if (showUi) r.draw(Sprite(blue, Vector(4, 4)));
  });
  layer(2, RenderPassTypes::UI, [](Renderer&) {});
  for (const bool shown : {true, false, true}) {
    showUi = shown;
    const Screen screen = renderAndRead();
    ASSERT_TRUE(windowSized(screen));
    expectArea(screen, 4, 4, 12, 12, shown ? Blue : Red);
    expectArea(screen, 0, 0, 16, 4, Red);
    expectArea(screen, 16, 0, 64, 48, Background);
  }
}

// 2,500 one-pixel tiles, 64 a row: past the index buffer's 1024 quads every tile still shows.
// Sprites equal on depth, texture and material draw in the order they were queued, however many
// there are and whether or not others must be sorted around them: in each 8 x 8 cell a red sprite
// is queued first and a blue one over it, so blue must show everywhere. The second case first
// queues a sprite in front (depth 1), which sends the list through the sort.
TEST_F(Pixels, EqualSpritesKeepTheirQueueOrder) {
  loadCells();
  const uint16_t red = atlases::add(HashString("px.red"), "textures/two_cells.png", {0, 0, 16, 16});
  const uint16_t blue = atlases::add(HashString("px.blue"), "textures/two_cells.png", {24, 8, 8, 8});
  for (const bool withFront : {false, true}) {
    SCOPED_TRACE(withFront ? "after a sprite in front" : "alone");
    layer(1, RenderPassTypes::Main, [&](Renderer& r) {
      if (withFront) {
        Sprite front(red, Vector(56, 40));
        front.scale = Vector(0.25f, 0.25f);
        r.draw(front, 1);
      }
      for (int cell = 0; cell < 48; ++cell) {
        const Vector at(static_cast<float>(cell % 8 * 8), static_cast<float>(cell / 8 * 8));
        Sprite under(red, at);
        under.scale = Vector(0.5f, 0.5f);
        r.draw(under);
        r.draw(Sprite(blue, at));
      }
    });
    const Screen screen = renderAndRead();
    ASSERT_TRUE(windowSized(screen));
    renderer->removeLayer(RenderPassTypes::Main, 1);
    if (withFront) {
      expectArea(screen, 56, 40, 60, 44, Red);
      expectArea(screen, 0, 0, 56, 48, Blue);
    } else {
      expectArea(screen, 0, 0, Width, Height, Blue);
    }
  }
}

TEST_F(Pixels, LongTileBatchDrawsEveryQuad) {
  const uint16_t cells = loadCells();
  const gpu::VertexBufferHandle vertices = pixelQuads(2500, Width);
  TileBatch batch;
  batch.texture = resource::getTexture(atlases::find(cells)->textureHandle).handle;
  batch.material = renderer->getMaterialHandle(HashString("tile"));
  batch.vertices = vertices.idx;
  batch.quadCount = 2500;
  layer(1, RenderPassTypes::Main, [&](Renderer& r) { r.drawTileBatch(batch); });
  const Screen screen = renderAndRead();
  ASSERT_TRUE(windowSized(screen));
  expectArea(screen, 0, 0, Width, 39, Red);
  expectArea(screen, 0, 39, 4, 40, Red);  // tile 2499 lies at (3, 39)
  expectArea(screen, 4, 39, Width, 40, Background);
  gpu::destroy(vertices);
}

TEST_F(Pixels, ShapesAreOutlines) {
  layer(1, RenderPassTypes::Main, [&](Renderer& r) {
    RectangleShape rectangle;
    rectangle.area = Rect(4.5f, 4.5f, 10, 10);
    rectangle.color = Color(255, 0, 0, 255);
    r.draw(rectangle);
    LineShape line;
    line.start = Vector(20, 30.5f);
    line.end = Vector(40, 30.5f);
    line.color = Color(0, 255, 0, 255);
    r.draw(line);
    CircleShape circle;
    circle.center = Vector(50.5f, 12.5f);
    circle.radius = 6;
    circle.color = Color(0, 0, 255, 255);
    r.draw(circle);
  });
  const Screen screen = renderAndRead();
  ASSERT_TRUE(windowSized(screen));
  EXPECT_EQ(hex(screen.at(9, 4)), hex(Red));
  EXPECT_EQ(hex(screen.at(4, 9)), hex(Red));
  EXPECT_EQ(hex(screen.at(9, 9)), hex(Background));  // outline only
  expectArea(screen, 21, 30, 39, 31, Green);
  EXPECT_EQ(hex(screen.at(30, 29)), hex(Background));
  EXPECT_EQ(hex(screen.at(50, 18)), hex(Blue));  // the bottom of the ring
  EXPECT_EQ(hex(screen.at(50, 12)), hex(Background));
}

TEST_F(Pixels, ScriptLayerDraws) {
  loadCells();
  ASSERT_EQ(runLua(luaState(), R"(
    Renderer.addLayer(4, RenderPassTypes.Main, function(renderer, layer, area)
      local sprite = Sprite.new()
      sprite.atlas = atlases.get("two_cells")
      sprite.position = Vector.new(area.x + 2, area.y + 2)
      renderer:draw(sprite, 3)
      local rect = RectangleShape.new()
      rect.area = Rect.new(40.5, 30.5, 8, 8)
      rect.color = Color.new(0, 255, 0, 255)
      renderer:draw(rect)
    end)
    Renderer.addLayer(5, RenderPassTypes.Main, function() error("layer 5 breaks") end)
  )"),
            "");
  const Screen screen = renderAndRead();
  ASSERT_TRUE(windowSized(screen));
  expectArea(screen, 2, 2, 18, 18, Red);
  EXPECT_EQ(hex(screen.at(44, 30)), hex(Green));
  // The broken layer is logged and the frame went on; it is called again next frame.
  const Screen again = renderAndRead();
  ASSERT_TRUE(windowSized(again));
  expectArea(again, 2, 2, 18, 18, Red);
  runLua(luaState(), "Renderer.clearLayers(RenderPassTypes.Main)");
}

// Half-transparent white over blue shows half and half once the passes are composited, whether
// a sprite or a text drew it.
TEST_F(Pixels, HalfTransparentDrawingKeepsHalfItsStrength) {
  namespace fs = std::filesystem;
  fs::create_directories(dir / "data/fonts");
  fs::copy_file(sourceDirectory() / "data/fonts/DejaVuSans.ttf", dir / "data/fonts/DejaVuSans.ttf");
  files->clear();
  ASSERT_EQ(files->mount("", "data/", 0, 0), 0);
  const uint16_t halfWhite = white();
  Text text;
  text.handle = resource::loadAndWait(resource::ResourceType::Font, "fonts/DejaVuSans.ttf");
  text.value = "\u2588";  // a full block: every pixel inside is covered
  text.size = 32;
  text.position = PixelVector(36, 4);
  text.color = Color(255, 255, 255, 128);
  blueBackground();
  layer(1, RenderPassTypes::Main, [&](Renderer& r) {
    Sprite square(halfWhite, Vector(4, 4));
    square.scale = Vector(4, 4);
    square.color = Color(255, 255, 255, 128);
    r.draw(square);
  });
  layer(1, RenderPassTypes::UI, [&](Renderer& r) { r.draw(text); });
  const Screen screen = renderAndRead();
  ASSERT_TRUE(windowSized(screen));
  writePng(screen, "half-transparent");
  constexpr uint32_t Half = 0x8080FFFF;  // (128, 128, 255)
  for (const auto& [x, y, what] : {std::tuple{10, 10, "sprite"}, {45, 20, "text"}}) {
    EXPECT_TRUE(gpu::test::near(screen.at(x, y), Half, 2)) << what << ": " << hex(screen.at(x, y));
  }
  EXPECT_EQ(hex(screen.at(30, 40)), hex(Blue));
}

// A render target of 32 x 48, drawn by a Main layer before anything shows it: black, with red
// rows 10 to 25 and green rows 26 to 41.
class TargetPixels : public Pixels {
protected:
  static constexpr uint32_t Black = 0x000000FF;

  uint16_t target() {
    loadCells();
    const uint16_t red = atlases::add(HashString("tp.red"), "textures/two_cells.png", {0, 0, 16, 16});
    const uint16_t green = atlases::add(HashString("tp.green"), "textures/two_cells.png", {16, 0, 4, 4});
    const uint16_t region = atlases::get(HashString("tp.target"));
    atlases::getRegion(region).textureRect = PixelRect(0, 0, 32, 48);
    renderer->addLayer(
        1, RenderPassTypes::Main,
        [red, green](Renderer& r, RenderLayer&, const PixelRect&) {
          Sprite top(red, Vector(0, 10));
          top.scale = Vector(2, 1);
          r.draw(top);
          Sprite bottom(green, Vector(0, 26));
          bottom.scale = Vector(8, 4);
          r.draw(bottom);
        },
        region);
    return region;
  }

  // The whole target at (0, 0) and its part (10, 10, 16, 32) at (40, 8), drawn with `material`.
  void expectUpright(uint16_t region, uint16_t material) {
    layer(1, RenderPassTypes::UI, [&](Renderer& r) {
      Sprite whole(region, Vector(0, 0));
      whole.material = material;
      r.draw(whole);
      Sprite part(region, Vector(40, 8));
      part.material = material;
      r.draw(part, Rect(10, 10, 16, 32), 0);
    });
    const Screen screen = renderAndRead();
    ASSERT_TRUE(windowSized(screen));
    expectArea(screen, 0, 0, 32, 10, Black);
    expectArea(screen, 0, 10, 32, 26, Red);
    expectArea(screen, 0, 26, 32, 42, Green);
    expectArea(screen, 0, 42, 32, 48, Black);
    expectArea(screen, 40, 8, 56, 24, Red);
    expectArea(screen, 40, 24, 56, 40, Green);
  }
};

TEST_F(TargetPixels, ASpriteOfATargetShowsItUpright) { expectUpright(target(), renderer->spriteMaterial()); }

TEST_F(TargetPixels, AScriptsMaterialSamplesATargetUpright) {
  const uint16_t region = target();
  ASSERT_EQ(runLua(luaState(), R"(
    local m = Renderer.createMaterial("tp.copy")
    m:addState(render.STATE_WRITE_RGB)
    m:addState(render.STATE_WRITE_A)
    m:setVertexShader("sprite.vert")
    m:setFragmentShader("copy.frag")
  )"),
            "");
  expectUpright(region, renderer->getMaterialHandle(HashString("tp.copy")));
}

// The offscreen desktop is 1024 x 768, so a window asked at 1280 x 720 opens at the desktop's size
// and no resize event follows.
class ShrunkWindow : public Pixels {
protected:
  PixelVector windowSize() const override { return PixelVector(1280, 720); }
};

TEST_F(ShrunkWindow, EveryPassStartsWithTheWindowsSize) {
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  if (desktop.w >= 1280 && desktop.h >= 720) GTEST_SKIP() << "the desktop holds the whole window";
  const PixelVector size = renderer->getSize();
  ASSERT_EQ(size, PixelVector(desktop.w, desktop.h));
  for (size_t pass = 0; pass < RenderPassCount; ++pass) {
    EXPECT_EQ(renderer->getPass(static_cast<RenderPassTypes>(pass)).camera,
              Rect(0, 0, static_cast<float>(size.x), static_cast<float>(size.y)))
        << "pass " << pass;
  }
  // A UI sprite in the bottom-right corner, and the back buffer's clear down to the last row.
  loadCells();
  const uint16_t red = atlases::add(HashString("sw.red"), "textures/two_cells.png", {0, 0, 16, 16});
  layer(1, RenderPassTypes::UI, [&](Renderer& r) {
    r.draw(Sprite(red, Vector(static_cast<float>(size.x - 16), static_cast<float>(size.y - 16))));
  });
  const Screen screen = renderAndRead();
  ASSERT_EQ(screen.width, static_cast<uint32_t>(size.x));
  ASSERT_EQ(screen.height, static_cast<uint32_t>(size.y));
  expectArea(screen, size.x - 16, size.y - 16, size.x, size.y, Red);
  expectArea(screen, 0, size.y - 64, size.x - 16, size.y, Background);
}

}  // namespace
}  // namespace torvo::test

namespace torvo::test {
namespace {

// The sample data's render layer draws its sprites and shapes through the material scripts.
class SampleLayer : public Pixels {};

TEST_F(SampleLayer, ShowcaseDrawsSpritesAndShapes) {
  namespace fs = std::filesystem;
  fs::copy(sourceDirectory() / "data/scripts/render", dir / "data/scripts/render", fs::copy_options::recursive);
  fs::copy(sourceDirectory() / "data/textures/sample", dir / "data/textures/sample", fs::copy_options::recursive);
  files->clear();
  ASSERT_EQ(files->mount("", "data/", 0, 0), 0);
  renderer->setCamera(Rect(-32, -24, 64, 48), 0.2f, Rect(-1000, -1000, 2000, 2000));
  ASSERT_EQ(runLua(luaState(), "package.loaded['render.showcase'] = nil\n"
                               "return require('render.showcase').add(10).index"),
            "10");
  file::waitAll();
  const Screen screen = renderAndRead();
  ASSERT_TRUE(windowSized(screen));
  size_t drawn = 0;
  for (uint32_t y = 0; y < screen.height; ++y) {
    for (uint32_t x = 0; x < screen.width; ++x) drawn += screen.at(x, y) != Background;
  }
  EXPECT_GT(drawn, 100u);
}

}  // namespace
}  // namespace torvo::test
