#include "RenderFixture.h"

#include <cstdio>

namespace torvo::test {
namespace {

constexpr uint32_t Red = 0xFF0000FF;
constexpr uint32_t Green = 0x00FF00FF;
constexpr uint32_t Blue = 0x0000FFFF;
constexpr uint32_t Background = 0x2C2A3CFF;  // the back buffer's clear colour (44, 42, 60)

struct Screen {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;

  uint32_t at(uint32_t x, uint32_t y) const {
    const uint8_t* p = &pixels[(size_t{y} * width + x) * 4];
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  }
};

std::string hex(uint32_t rgba) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", rgba);
  return text;
}

// Frames drawn with llvmpipe through every pass and the final composite, read back from the back
// buffer. Everything is point sampled and solid, so pixels are exact.
class Pixels : public RenderFixture {
protected:
  void SetUp() override { start(gpu::Backend::OpenGL); }

  Screen renderAndRead() {
    Screen screen;
    gpu::requestScreenShot([&screen](uint32_t width, uint32_t height, const uint8_t* rgba) {
      screen.width = width;
      screen.height = height;
      screen.pixels.assign(rgba, rgba + size_t{width} * height * 4);
    });
    renderer->render();
    return screen;
  }

  void expectArea(const Screen& screen, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        ASSERT_EQ(hex(screen.at(x, y)), hex(colour)) << "at " << x << ", " << y;
      }
    }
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
  ASSERT_EQ(screen.width, uint32_t(Width));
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
  expectArea(screen, 0, 0, 8, 8, Red);
  expectArea(screen, 8, 8, 16, 16, Blue);
  expectArea(screen, 12, 12, 20, 20, Blue);
  expectArea(screen, 20, 20, 64, 48, Red);  // the BG layer under everything else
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
  expectArea(screen, 2, 2, 18, 18, Red);
  EXPECT_EQ(hex(screen.at(44, 30)), hex(Green));
  // The broken layer is logged and the frame went on; it is called again next frame.
  const Screen again = renderAndRead();
  expectArea(again, 2, 2, 18, 18, Red);
  runLua(luaState(), "Renderer.clearLayers(RenderPassTypes.Main)");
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
  size_t drawn = 0;
  for (uint32_t y = 0; y < screen.height; ++y) {
    for (uint32_t x = 0; x < screen.width; ++x) drawn += screen.at(x, y) != Background;
  }
  EXPECT_GT(drawn, 100u);
}

}  // namespace
}  // namespace torvo::test
