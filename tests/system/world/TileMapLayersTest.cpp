#include "../render/RenderFixture.h"

#include "core/world/TileArt.h"
#include "core/world/TileMap.h"
#include "gpu/Recording.h"
#include "system/world/TileMapManager.h"

namespace torvo::test {
namespace {

// A listed map draws through layers of its own on the running renderer, and takes them away
// when it goes.
class TileMapLayers : public RenderFixture {
protected:
  void SetUp() override {
    start(gpu::Backend::Recording);
    TileData::reset();
    const uint16_t cells = loadCells();
    // Type 1 plain, type 2 with illumination frames; different materials keep them in two batches.
    for (uint32_t i = 0; i < 2; ++i) {
      TileData& type = TileData::table()[TileData::acquireIndex(600 + i)];
      type.autotiling = AutotilingType::NEVER;
      type.isSlopeable = false;
      const TileArt art = tileArt(cells);
      type.adaptations.fill({art.texture, tileDrawKey(art.textureHandle, i == 0 ? tileMaterial() : renderer->spriteMaterial())});
      type.cutFrames({0, 0, 16, 16}, i == 1 ? PixelRect(16, 0, 16, 16) : PixelRect(), {16, 16});
    }
    map = std::make_unique<TileMap>(TileVector(64, 32), 6, 7, 8);
    map->initialize();
    map->setFast({1, 1}, 1, 0, 0);
    map->setFast({40, 2}, 2, 0, 0);
  }
  void TearDown() override {
    map.reset();
    TileMapManager::clear();
    TileData::reset();
    RenderFixture::TearDown();
  }

  // The draws of the last frame that used one of the map's vertex buffers.
  std::vector<const gpu::recording::Draw*> tileDraws() {
    std::vector<uint16_t> buffers;
    for (const auto& [chunk, segment] : map->segments) {
      for (const TileChunkBatch& batch : segment.batches) buffers.push_back(batch.vertexBuffer), buffers.push_back(batch.illumVertexBuffer);
    }
    std::vector<const gpu::recording::Draw*> draws;
    for (const gpu::recording::Draw& draw : gpu::recording::lastFrame().draws) {
      if (draw.vertexBuffer.isValid() && std::find(buffers.begin(), buffers.end(), draw.vertexBuffer.idx) != buffers.end()) {
        draws.push_back(&draw);
      }
    }
    return draws;
  }

  std::unique_ptr<TileMap> map;
};

TEST_F(TileMapLayers, IllumAndMainLayersDrawTheMapsBatches) {
  TileMapManager::add(*map);
  EXPECT_TRUE(renderer->hasLayer(6, RenderPassTypes::Illum));
  EXPECT_TRUE(renderer->hasLayer(6, RenderPassTypes::Main));
  EXPECT_FALSE(renderer->hasLayer(7, RenderPassTypes::Main)) << "no backwall layer without a material";
  renderer->setCamera(Rect(0, 0, 1024, 512), 1.0f, Rect(0, 0, 1024, 512));
  renderer->render();
  ASSERT_EQ(map->visibleChunks.size(), 2u);
  // Main draws both batches, Illum only the illuminated one.
  const auto draws = tileDraws();
  ASSERT_EQ(draws.size(), 3u);
  const uint16_t illum = renderer->getMaterialHandle(HashString("tile_illum"));
  const auto withIllum = std::count_if(draws.begin(), draws.end(), [&](const gpu::recording::Draw* d) {
    return d->program.idx == renderer->getMaterial(illum)->program;
  });
  EXPECT_EQ(withIllum, 1);
  // A steady frame builds nothing new and draws the same.
  const auto buffers = map->segments.at(0).batches.front().vertexBuffer;
  renderer->render();
  EXPECT_EQ(map->segments.at(0).batches.front().vertexBuffer, buffers);
  EXPECT_EQ(tileDraws().size(), 3u);
}

TEST_F(TileMapLayers, ABackwallMaterialAddsTheCompositeLayer) {
  TileMapManager::setMaterial(*map, HashString("fullscreen"));
  EXPECT_NE(renderer->findRenderTarget(map->renderTarget), 0xFFFF) << "backwall_tiles got a target";
  TileMapManager::add(*map);
  EXPECT_TRUE(renderer->hasLayer(7, RenderPassTypes::Main));
  renderer->render();
  EXPECT_EQ(tileDraws().size(), 3u);
}

TEST_F(TileMapLayers, AMapThatGoesTakesItsLayersWithIt) {
  TileMapManager::add(*map);
  TileMapManager::clear();  // the list only: the layers stay with the map
  EXPECT_TRUE(renderer->hasLayer(6, RenderPassTypes::Main));
  map.reset();
  EXPECT_FALSE(renderer->hasLayer(6, RenderPassTypes::Illum));
  EXPECT_FALSE(renderer->hasLayer(6, RenderPassTypes::Main));
  renderer->render();  // nothing points at the map any more
  EXPECT_TRUE(TileMapManager::getMaps().empty());
}

TEST_F(TileMapLayers, AMapCollectedWhileAFrameRunsIsNotDrawn) {
  // A layer that runs before the map's layers (a script layer letting go of the map) drops it.
  renderer->addLayer(1, RenderPassTypes::Illum, [this](Renderer&, RenderLayer&, const PixelRect&) { map.reset(); });
  TileMapManager::add(*map);
  renderer->render();
  EXPECT_EQ(map, nullptr);
  EXPECT_FALSE(renderer->hasLayer(6, RenderPassTypes::Main));
}

}  // namespace
}  // namespace torvo::test
