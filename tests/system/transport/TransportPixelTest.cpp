#include "../render/RenderFixture.h"

#include "core/Prefab.h"
#include "core/item/ItemComponents.h"
#include "core/render/RenderComponent.h"
#include "core/world/TileFixture.h"
#include "system/transport/ItemTransportLogic.h"

#include <cstdio>

namespace torvo::test {
namespace {

constexpr uint32_t Red = 0xFF0000FF;
constexpr uint32_t Green = 0x00FF00FF;
constexpr uint32_t Background = 0x2C2A3CFF;

// A solid texture as a region of its own.
uint16_t solidRegion(const char* key, uint16_t width, uint16_t height, uint32_t rgba) {
  std::vector<uint8_t> texels;
  for (int i = 0; i < width * height; ++i) {
    for (int shift = 24; shift >= 0; shift -= 8) texels.push_back(static_cast<uint8_t>(rgba >> shift));
  }
  resource::TextureResource art;
  art.handle = gpu::createTexture2D(width, height, gpu::TextureFormat::RGBA8, gpu::sampler::Point,
                                    gpu::copy(texels.data(), static_cast<uint32_t>(texels.size())))
                   .idx;
  art.width = width;
  art.height = height;
  return atlases::registerRegion(HashString(key), "", resource::registerTexture(art), {0, 0, 16, 16});
}

class TransportPixels : public RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::OpenGL);
    // The tube and ore prefabs become entities only in a store that holds nothing but prototypes:
    // prefabs another suite left behind would make them unknown placeholders, never drawn.
    EntityManager::instance().reset();
    Prefab::clear();
    TransportTileData::reset();
  }
  void TearDown() override {
    TransportTileData::reset();
    EntityManager::instance().reset();
    Prefab::clear();
    RenderFixture::TearDown();
  }

  uint32_t pixel(int x, int y) {
    uint32_t found = 0;
    gpu::requestScreenShot([&](uint32_t width, uint32_t, const uint8_t* rgba) {
      const uint8_t* p = rgba + (size_t(y) * width + x) * 4;
      found = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    });
    renderer->render();
    return found;
  }
};

TEST_F(TransportPixels, ATubeLoopCarriesItsItems) {
  Entity& tubePrefab = *Prefab::get(HashString("tube"));
  auto render = std::make_unique<RenderComponent>();
  render->atlas = solidRegion("test.tube", 512, 16, Red);
  tubePrefab.set(std::move(render));
  const uint8_t tube = TransportTileData::add(tubePrefab, tubePrefab.get<RenderComponent>(), luaValue("{ type = 1, speed = 100 }").as<binding::Table>());
  Entity& ore = *Prefab::get(HashString("ore"));
  auto icon = std::make_unique<ItemComponent>();
  icon->icon = solidRegion("test.ore", 16, 16, Green);
  ore.set(std::move(icon));

  auto grid = std::make_shared<TransportSystem>(TileVector{16, 16}, 1, 2, 10, 3);
  grid->initialize();
  ItemTransportLogic items(grid);
  items.initialize(11);
  // A loop of four tubes in the top-left corner: right, down, left, up.
  grid->set({0, 0}, tube, 1);
  grid->set({1, 0}, tube, 2);
  grid->set({1, 1}, tube, 3);
  grid->set({0, 1}, tube, 0);
  items.placeItem({0, 0}, ore.id);
  EXPECT_EQ(pixel(8, 8), Green);   // the item, 8 x 8 around the cell's centre
  EXPECT_EQ(pixel(24, 24), Red);   // a tube without an item
  EXPECT_EQ(pixel(40, 8), Background);
  // The item moves on round the loop: 100 ms a cell, glided in 16 ms steps.
  for (int step = 0; step < 8; ++step) items.updateFixed(FrameTime(16000));
  EXPECT_EQ(pixel(24, 8), Green);
  EXPECT_EQ(pixel(8, 8), Red);
}

class TransportLayers : public RenderFixture {
protected:
  void SetUp() override { start(gpu::Backend::Recording); }
};

TEST_F(TransportLayers, LayersGoWithTheirOwners) {
  const auto& main = renderer->getPass(RenderPassTypes::Main).layers;
  const size_t before = main.size();
  const RenderLayerPtr other = layer(12, RenderPassTypes::Main, [](Renderer&) {});  // shares the grid's index
  {
    auto grid = std::make_shared<TransportSystem>(TileVector{16, 16}, 1, 2, 12, 3);
    grid->initialize();
    {
      ItemTransportLogic items(grid);
      items.initialize(13);
      EXPECT_EQ(main.size(), before + 4);
    }
    EXPECT_EQ(main.size(), before + 2);
  }
  ASSERT_EQ(main.size(), before + 1);
  EXPECT_EQ(main.back(), other);
}

}  // namespace
}  // namespace torvo::test
