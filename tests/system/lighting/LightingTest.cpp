#include "../render/RenderFixture.h"

#include "base/stream/DataStream.h"
#include "core/EntityManager.h"
#include "core/render/LightComponents.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/TileMap.h"
#include "support/CaptureLog.h"
#include "system/lighting/LightingLayer.h"

namespace torvo::test {
namespace {

constexpr uint8_t Wall = 1;   // a plain back wall: light passes, no sky
constexpr uint8_t Lamp = 2;   // a back wall that glows red
constexpr uint8_t Rock = 3;   // solid, opacity 20

// A world of back walls, every tile explored unless a test says otherwise.
class LightGrid : public testing::Test {
protected:
  void SetUp() override { build({64, 64}); }
  void TearDown() override { TileData::reset(); }

  void build(TileVector size) {
    TileData::reset();
    TileData::Table& types = TileData::table();
    types[Lamp].intensity = 100;
    types[Lamp].lightColor = Color(255, 0, 0, 255);
    types[Rock].solid = true;
    types[Rock].opacity = 20;
    foreground = std::make_unique<TileMap>(size, 1, 2, 3);
    background = std::make_unique<TileMap>(size, 1, 2, 3);
    foreground->initialize();
    background->initialize();
    for (int32_t y = 0; y < size.y; ++y) {
      for (int32_t x = 0; x < size.x; ++x) background->setFast({x, y}, Wall, 0, 0);
    }
    light = std::make_unique<LightingLayer>(500, *foreground, *background);
    light->initialize();
    std::fill(light->explored.begin(), light->explored.end(), ExploredState::Explored);
  }

  void computeAll() { light->compute(PixelRect(0, 0, foreground->width * 16, foreground->height * 16)); }

  std::unique_ptr<TileMap> foreground;
  std::unique_ptr<TileMap> background;
  std::unique_ptr<LightingLayer> light;
};

TEST_F(LightGrid, LightFallsByTheOpacityPerSideStepAndHalfAgainPerDiagonal) {
  background->setFast({20, 20}, Lamp, 0, 0);
  computeAll();
  EXPECT_EQ(light->levelAt(20, 20), 100);
  EXPECT_EQ(light->levelAt(21, 20), 92);
  EXPECT_EQ(light->levelAt(20, 19), 92);
  EXPECT_EQ(light->levelAt(21, 21), 88);
  EXPECT_EQ(light->levelAt(32, 20), 4);  // the last lit cell of the row
  EXPECT_EQ(light->levelAt(33, 20), 0);
  // Added onto nothing, a light keeps its colour and carries its level as the alpha.
  EXPECT_EQ(light->colorAt(20, 20), 0x640000FFu);
  EXPECT_EQ(light->colorAt(21, 20), 0x5C0000FFu);
  EXPECT_EQ(light->colorAt(40, 20), 0u);
}

TEST_F(LightGrid, SolidTilesDimLightLeavingThemAndUnexploredTilesStopIt) {
  background->setFast({20, 20}, Lamp, 0, 0);
  foreground->setFast({21, 20}, Rock, 0, 0);
  light->explored[foreground->indexOf(20, 22)] = ExploredState::Unexplored;
  computeAll();
  EXPECT_EQ(light->levelAt(21, 20), 92);  // light enters the rock...
  EXPECT_EQ(light->levelAt(22, 20), 76);  // round it (88 - 12) beats through it (92 - 20)
  EXPECT_EQ(light->levelAt(20, 22), 84);  // an unexplored tile is reached...
  EXPECT_EQ(light->levelAt(20, 23), 68);  // ...but passes nothing on: 68 came round it, not 76
}

TEST_F(LightGrid, SkyLightStopsBelowTheCutoff) {
  build({32, 32});
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) background->setFast({x, y}, Tile::Empty, 0, 0);
  }
  light->ambient = 50;
  light->ambientCuttoff = 10;
  light->ambientColor = Color(0, 0, 255, 255);
  computeAll();
  EXPECT_EQ(light->levelAt(5, 10), 50);
  EXPECT_EQ(light->levelAt(5, 11), 42);  // open sky below the cut-off: only what spreads down
  EXPECT_EQ(light->levelAt(5, 12), 34);
  EXPECT_EQ(light->colorAt(5, 3), 0x32FF0000u);
}

TEST_F(LightGrid, TheWindowIsCutAtTheWorldAndAtTheTexture) {
  build({2000, 100});
  light->compute(PixelRect(0, 0, 40000, 64));  // a wide, low view
  EXPECT_EQ(light->window().width, LightingLayer::TextureSize);
  EXPECT_EQ(light->window().height, 80);
  build({100, 100});
  light->compute(PixelRect(90 * 16, 0, 64, 64));  // near the right edge
  EXPECT_EQ(light->window().x, 48);
  EXPECT_EQ(light->window().width, 52);
}

TEST_F(LightGrid, ExplorationFloodsOpenSpaceAndSeesButDoesNotPassWalls) {
  build({10, 10});
  std::fill(light->explored.begin(), light->explored.end(), ExploredState::Unexplored);
  for (int32_t y = 0; y < 10; ++y) foreground->setFast({5, y}, Rock, 0, 0);
  light->initializeExplored();
  light->origin = TileVector(1, 1);
  light->update(FrameTime());
  EXPECT_EQ(light->getExplorationState({0, 9}), ExploredState::Explored);
  EXPECT_EQ(light->getExplorationState({5, 3}), ExploredState::Explored | ExploredState::Obstructed);
  EXPECT_EQ(light->getExplorationState({6, 3}), ExploredState::Unexplored);
  EXPECT_EQ(light->getExplorationState({-1, 3}), ExploredState::Unexplored);

  // Mining a wall tile opens the way on the next update.
  foreground->set({5, 3}, Tile::Empty, 0);
  foreground->cleanup();
  light->update(FrameTime());
  EXPECT_EQ(light->getExplorationState({5, 3}), ExploredState::Explored);
  EXPECT_EQ(light->getExplorationState({9, 9}), ExploredState::Explored);
}

TEST_F(LightGrid, AnOriginInsideRockExploresItsNeighboursOnly) {
  build({10, 10});
  std::fill(light->explored.begin(), light->explored.end(), ExploredState::Unexplored);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) foreground->setFast({x, y}, Rock, 0, 0);
  }
  light->initializeExplored();
  light->origin = TileVector(4, 4);
  light->update(FrameTime());
  EXPECT_EQ(light->getExplorationState({4, 4}), ExploredState::Explored);
  EXPECT_EQ(light->getExplorationState({4, 5}), ExploredState::Explored | ExploredState::Obstructed);
  EXPECT_EQ(light->getExplorationState({5, 5}), ExploredState::Obstructed);
  const auto before = light->explored;
  light->origin = TileVector(40, 4);  // outside the world: nothing to flood from
  light->update(FrameTime());
  EXPECT_TRUE(light->explored == before);
}

TEST_F(LightGrid, TheExplorationSectionLoadsOnlyIntoAWorldOfItsSize) {
  build({8, 4});
  light->explored[5] = ExploredState::Explored;
  light->ambientCuttoff = 77;
  WriteStream out;
  light->serialize(out);
  build({8, 4});
  ReadStream in(out.data(), out.size());
  ASSERT_TRUE(light->deserialize(in));
  EXPECT_EQ(light->explored[5], ExploredState::Explored);
  EXPECT_EQ(light->ambientCuttoff, 77);

  build({16, 4});
  const std::vector<uint8_t> before = light->explored;
  CaptureLog log;
  ReadStream small(out.data(), out.size());
  EXPECT_FALSE(light->deserialize(small));
  EXPECT_EQ(light->explored, before);
  EXPECT_TRUE(log.mentions("Lighting section holds"));
  EXPECT_EQ(small.remaining(), 0u);  // the section is passed over
}

// The whole chain on llvmpipe over a 16 x 16 world of back walls whose tile (1, 1) is a white lamp;
// only the two left columns are explored, so light stays there and the rest is dark.
class LightingPixels : public RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::OpenGL);
    TileData::reset();
    TileData::table()[Wall] = TileData();
    TileData::table()[Lamp].intensity = 255;
    TileData::table()[Lamp].lightColor = Color(255, 255, 255, 255);
    foreground.initialize();
    background.initialize();
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 16; ++x) background.setFast({x, y}, x == 1 && y == 1 ? Lamp : Wall, 0, 0);
    }
    light = std::make_unique<LightingLayer>(100, foreground, background);
    light->ambientColor = Color(0, 0, 0, 255);
    light->initialize();
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 2; ++x) light->explored[foreground.indexOf(x, y)] = ExploredState::Explored;
    }
    loadCells();
    red = atlases::add(HashString("lit.red"), "textures/two_cells.png", {0, 0, 16, 16});
  }
  void TearDown() override {
    light.reset();
    TileData::reset();
    RenderFixture::TearDown();
  }

  TileMap foreground{{16, 16}, 1, 2, 3};
  TileMap background{{16, 16}, 1, 2, 3};
  std::unique_ptr<LightingLayer> light;
  uint16_t red = 0;
};

TEST_F(LightingPixels, TheChainDarkensUnlitTilesAndLightsAroundALamp) {
  layer(10, RenderPassTypes::Main, [&](Renderer& r) {
    Sprite scene(red, Vector(0, 0));
    scene.scale = Vector(4, 3);
    r.draw(scene);
  });
  const gpu::test::Image screen = renderAndRead();
  ASSERT_EQ(screen.width, uint32_t(Width));
  const uint32_t lamp = screen.at(24, 24);
  EXPECT_GT(lamp >> 24, 200u) << gpu::test::hex(lamp);
  EXPECT_LT((lamp >> 16) & 0xFF, 10u) << gpu::test::hex(lamp);  // the scene's colour, lit
  const uint32_t dark = screen.at(60, 24);
  EXPECT_LT(dark >> 24, 10u) << gpu::test::hex(dark);
  EXPECT_EQ(dark & 0xFF, 0xFFu) << gpu::test::hex(dark);  // drawn, but black
}

// What the Illum pass draws glows past its edges (the bloom); once it draws nothing, no glow is
// left from the frame before, and when it draws again the glow comes back. The red square lies in
// the unexplored dark at (44, 16) to (52, 24); (53, 20) is just right of it.
TEST_F(LightingPixels, TheGlowFollowsWhatTheIllumPassDraws) {
  bool glowing = true;
  layer(10, RenderPassTypes::Main, [&](Renderer& r) {
    Sprite scene(red, Vector(0, 0));
    scene.scale = Vector(4, 3);
    r.draw(scene);
  });
  layer(10, RenderPassTypes::Illum, [&](Renderer& r) {
    if (!glowing) return;
    Sprite glow(red, Vector(44, 16));
    glow.scale = Vector(0.5f, 0.5f);
    r.draw(glow);
  });
  for (const bool glows : {true, false, true}) {
    glowing = glows;
    const gpu::test::Image screen = renderAndRead();
    ASSERT_EQ(screen.width, uint32_t(Width));
    const uint32_t beside = screen.at(53, 20);
    if (glows) {
      EXPECT_GT(beside >> 24, 40u) << gpu::test::hex(beside);
    } else {
      EXPECT_EQ(gpu::test::hex(beside), gpu::test::hex(screen.at(60, 40)));
      EXPECT_LT(beside >> 24, 10u) << gpu::test::hex(beside);
    }
  }
}

// A half-transparent scene over a blue background: where the lamp lights it, it shows at half its
// strength; in the dark it shows as half black over the blue.
TEST_F(LightingPixels, AHalfTransparentSceneKeepsItsStrengthThroughTheChain) {
  blueBackground();
  layer(10, RenderPassTypes::Main, [&](Renderer& r) {
    Sprite scene(red, Vector(0, 0));
    scene.scale = Vector(4, 3);
    scene.color = Color(255, 255, 255, 128);
    r.draw(scene);
  });
  const gpu::test::Image screen = renderAndRead();
  const uint32_t lit = screen.at(24, 24);
  EXPECT_TRUE(gpu::test::near(lit, 0x800080FF, 24)) << gpu::test::hex(lit);
  const uint32_t dark = screen.at(60, 24);
  EXPECT_TRUE(gpu::test::near(dark, 0x00007FFF, 2)) << gpu::test::hex(dark);
}

}  // namespace
}  // namespace torvo::test
