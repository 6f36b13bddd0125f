/*
 * Checks the renderer's queues of sprites, shapes and tile batches from both ends. Some tests use
 * inLayer, which makes a layer current without rendering, and read the queued records directly.
 * Others add a layer through the fixture, call render and read the draws that the recording
 * backend kept for view 0. Queued records pile up until a layer is submitted, so a test that
 * counts them twice submits a throwaway layer in between to start from empty lists.
 */
#include "RenderFixture.h"

#include "gpu/Recording.h"
#include "support/CaptureLog.h"

#include <algorithm>
#include <cstring>

namespace torvo::test {
namespace {

class DrawLists : public RenderFixture {
protected:
  void SetUp() override { start(gpu::Backend::Recording); }

  // A region of a texture of that size (a registered texture with a stand-in GPU handle: nothing
  // is flushed in these tests).
  uint16_t region(const char* name, PixelRect rect, uint16_t gpuTexture = 7) {
    const ResourceHandle texture = resource::registerTexture({gpuTexture, 256, 256});
    return atlases::registerRegion(HashString(name), "", texture, rect);
  }

  // Nothing resets the current layer once the body returns. The test of full lists relies on this:
  // it goes on queuing quads, a square and lines after its inLayer block.
  void inLayer(uint16_t index, const std::function<void()>& body) {
    auto current = std::make_shared<RenderLayer>();
    current->index = index;
    renderer->setCurrentLayer(current);
    body();
  }

  // Copies the draws in the order they were recorded, so the result does not depend on the
  // recorded frame staying as it is.
  std::vector<gpu::recording::Draw> drawsOfView(gpu::ViewId view) {
    std::vector<gpu::recording::Draw> draws;
    for (const auto& draw : gpu::recording::lastFrame().draws) {
      if (draw.view == view) draws.push_back(draw);
    }
    return draws;
  }
};

TEST_F(DrawLists, DepthOfQueuedDrawing) {
  const uint16_t atlas = region("dl.depth", {0, 0, 16, 16});
  inLayer(3, [&] { renderer->draw(Sprite(atlas, Vector(0, 0)), 200); });
  ASSERT_EQ(renderer->spriteCount(), 1);
  // 262144 is 1024 * 256, so the step between two layers holds 256 depths. Layer 3 at depth 200
  // gives -(768 + 200) / 262144, which a float holds exactly, hence the comparison without a
  // tolerance.
  EXPECT_EQ(renderer->sprites()[0].z, -3.0f / 1024.0f - 200.0f / 262144.0f);
  EXPECT_EQ(depthOf(3, 200), -3.0f / 1024.0f - 200.0f / 262144.0f);
  // The deepest value of a layer must not reach the next one: -1023 / 262144 against -1024 /
  // 262144.
  EXPECT_GT(depthOf(3, 255), depthOf(4, 0));
}

TEST_F(DrawLists, SpritesSortByDepthThenKeyAndSplitIntoRuns) {
  // The loop below fills the material list up to ten, so that ids 7 and 9 exist; sprites with an
  // unknown id would be dropped. The fillers get the sprite program so that they can draw.
  const Material sprite = *renderer->getMaterial(renderer->getMaterialHandle(HashString("sprite")));
  while (renderer->materialCount() < 10) renderer->createMaterial(HashString("dl.filler")).program = sprite.program;
  const uint16_t atlas = loadCells();
  layer(10, RenderPassTypes::Main, [&](Renderer& r) {
    for (uint16_t material : {9, 7, 9}) {
      Sprite sprite(atlas, Vector(0, 0));
      sprite.material = material;
      r.draw(sprite);
    }
    Sprite front(atlas, Vector(0, 0));
    front.material = 7;
    r.draw(front, 5);  // a greater depth lies in front: drawn last
  });
  renderer->render();
  // BG and Illum have no layers; Main's layer takes views 0 and 1.
  const auto draws = drawsOfView(0);
  auto materialsOf = [](const gpu::recording::Draw& draw) {
    std::vector<uint32_t> materials;
    for (uint32_t i = 0; i < draw.instanceCount; ++i) {
      uint32_t key = 0;
      // The sort key sits 76 bytes into each instance and carries the material id in its low 16
      // bits. This offset has to change with the layout of SpriteInstance.
      std::memcpy(&key, draw.instances.data() + i * sizeof(SpriteInstance) + 76, 4);
      materials.push_back(key & 0xFFFF);
    }
    return materials;
  };
  // At depth 0 the queue order 9, 7, 9 sorts to 7, 9, 9, and the two 9s share one instanced draw.
  // The 7 at depth 5 cannot join the first 7, because depth is compared before the material, so
  // there are three runs and not two.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(materialsOf(draws[0]), (std::vector<uint32_t>{7}));
  EXPECT_EQ(materialsOf(draws[1]), (std::vector<uint32_t>{9, 9}));
  EXPECT_EQ(materialsOf(draws[2]), (std::vector<uint32_t>{7}));
  for (const auto& draw : draws) {
    ASSERT_EQ(draw.textures.size(), 1u);
    EXPECT_EQ(draw.textures[0].flags, gpu::sampler::Point);
  }
  EXPECT_EQ(renderer->spriteCount(), 0);
}

TEST_F(DrawLists, FullListsDropTheNewRecordAndSayItOncePerFrame) {
  const uint16_t atlas = region("dl.full", {0, 0, 8, 8});
  CaptureLog log;
  inLayer(1, [&] {
    for (int i = 0; i < Renderer::SpriteCapacity + 5; ++i) renderer->draw(Sprite(atlas, Vector(0, 0)));
    for (int i = 0; i < Renderer::RectangleCapacity + 5; ++i) renderer->draw(RectangleShape{});
    for (int i = 0; i < Renderer::CircleCapacity + 5; ++i) renderer->draw(CircleShape{});
    for (int i = 0; i < Renderer::TileBatchCapacity + 5; ++i) renderer->drawTileBatch(TileBatch{});
    // Leaves four places free in the line list, for the square and the single lines further down.
    for (int i = 0; i < Renderer::LineCapacity - 4; ++i) renderer->draw(LineShape{});
  });
  EXPECT_EQ(renderer->spriteCount(), Renderer::SpriteCapacity);
  EXPECT_EQ(renderer->rectangleCount(), Renderer::RectangleCapacity);
  EXPECT_EQ(renderer->circleCount(), Renderer::CircleCapacity);
  EXPECT_EQ(renderer->tileBatchCount(), Renderer::TileBatchCapacity);
  QuadList quads;
  quads.atlas = atlas;
  // drawQuads feeds the sprite list too, so it has to respect the same limit as draw.
  quads.quads.resize(3, UIQuad{{0, 0}, {8, 8}, {0, 0, 8, 8}, {}});
  renderer->drawQuads(quads, Vector(0, 0), 0);
  EXPECT_EQ(renderer->spriteCount(), Renderer::SpriteCapacity);

  // 16380 lines queued: a square would end at 16384, which no longer fits; three more lines do.
  ConvexShape square;
  square.vertices = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  renderer->draw(square);
  EXPECT_EQ(renderer->lineCount(), Renderer::LineCapacity - 4);
  // A shape is queued whole or not at all: the square left the count alone, while single lines
  // still fill the last four places and the fifth is dropped.
  for (int i = 0; i < 5; ++i) renderer->draw(LineShape{});
  EXPECT_EQ(renderer->lineCount(), Renderer::LineCapacity);
  // Sprites were refused by draw and by drawQuads, lines by the square and by the fifth line, yet
  // each list reports once because no new frame has begun.
  for (const char* list : {"sprite", "rectangle", "circle", "tile batch", "line"}) {
    EXPECT_EQ(log.count(std::string("The ") + list + " list of the layer is full: further drawing is dropped this frame"), 1u)
        << list;
  }
}

// A material script that failed to load leaves its ids unknown: what is drawn with them is
// dropped, and each id is named once for the renderer's life, not once a frame.
TEST_F(DrawLists, UnknownMaterialsAreSkippedWithALogLinePerId) {
  const uint16_t atlas = loadCells();
  CaptureLog log;
  layer(1, RenderPassTypes::Main, [&](Renderer& r) {
    // The id 0xFFFF comes twice within a frame, so the count of one below covers repeats inside a
    // frame as well as across the three frames.
    for (uint16_t material : {0xFFFF, 0xFFFF, 0xFFFE}) {
      Sprite sprite(atlas, Vector(0, 0));
      sprite.material = material;
      r.draw(sprite);
    }
  });
  for (int frame = 0; frame < 3; ++frame) {
    renderer->render();
    EXPECT_TRUE(drawsOfView(0).empty()) << "frame " << frame;
  }
  const std::string loaded = " does not exist (" + std::to_string(renderer->materialCount()) + " are loaded): drawing with it is dropped";
  EXPECT_EQ(log.count("Material 65535" + loaded), 1u);
  EXPECT_EQ(log.count("Material 65534" + loaded), 1u);
  for (const CaptureLog::Line& line : log.lines) {
    if (line.text.find("does not exist") != std::string::npos) {
      EXPECT_EQ(line.level, log::Warn) << line.text;
    }
  }
}

TEST_F(DrawLists, TilesPickTheirImageByNeighbours) {
  std::vector<uint16_t> masks;
  for (int mask = 0; mask < 16; ++mask) {
    // Sixteen cells of 16 pixels fill the 256 pixel width exactly, mask 15 starting at x 240.
    // Dividing a record's source x by 16 therefore gives its mask back, and y 100 marks the
    // decoration.
    masks.push_back(region(("dl.tile." + std::to_string(mask)).c_str(), {mask * 16, 0, 16, 16}));
  }
  const uint16_t decoration = region("dl.tile.decoration", {0, 100, 16, 16});
  auto masksDrawn = [&] {
    std::vector<int> drawn;
    for (uint16_t i = 0; i < renderer->spriteCount(); ++i) {
      const SpriteInstance& record = renderer->sprites()[i];
      drawn.push_back(record.source[1] == 100 ? -1 : static_cast<int>(record.source[0]) / 16);
    }
    return drawn;
  };
  inLayer(1, [&] {
    Sprite sprite;
    renderer->drawTiled(sprite, {{0, 0}, {1, 0}, {2, 0}}, masks, atlases::None);
    // The mask adds up bits for the neighbours: 2 for one on the right, 8 for one on the left. The
    // ends of the row have one each, and the middle tile has both, 2 + 8 = 10.
    EXPECT_EQ(masksDrawn(), (std::vector<int>{2, 10, 8}));
    EXPECT_EQ(renderer->sprites()[2].position[0], 32.0f);
  });
  renderer->submitLayer(*std::make_shared<RenderLayer>());

  inLayer(1, [&] {
    Sprite sprite;
    std::vector<TileVector> tiles;
    // A row of five at y 0 rests on a row of seven at y 1 that reaches one tile further on both
    // sides. The twelve tiles yield a single decoration, queued after them and at depth 1 of the
    // layer.
    for (int x = 0; x < 5; ++x) tiles.emplace_back(x, 0);
    for (int x = -1; x < 6; ++x) tiles.emplace_back(x, 1);
    renderer->drawTiled(sprite, tiles, masks, decoration);
    const std::vector<int> drawn = masksDrawn();
    ASSERT_EQ(std::count(drawn.begin(), drawn.end(), -1), 1);
    const SpriteInstance& top = renderer->sprites()[renderer->spriteCount() - 1];
    EXPECT_EQ(top.source[1], 100.0f);
    EXPECT_EQ(top.position[0], 32.0f);  // the third tile of the row of five
    EXPECT_EQ(top.position[1], 0.0f);
    EXPECT_EQ(top.z, depthOf(1, 1));
  });
  renderer->submitLayer(*std::make_shared<RenderLayer>());

  // Larger tile images are centred on their tile.
  std::vector<uint16_t> tall(16, region("dl.tile.tall", {0, 0, 24, 32}));
  inLayer(1, [&] {
    Sprite sprite;
    renderer->drawTiled(sprite, {{1, 1}}, tall, atlases::None);
    // The excess is split evenly between both sides: (24 - 16) / 2 = 4 across and (32 - 16) / 2 =
    // 8 down, taken from the tile's corner at (16, 16).
    EXPECT_EQ(renderer->sprites()[0].position[0], 16.0f - 4.0f);
    EXPECT_EQ(renderer->sprites()[0].position[1], 16.0f - 8.0f);
  });
}

// Both a name that was not registered here and the explicit None are refused by draw itself: the
// count is read without rendering.
TEST_F(DrawLists, SpritesWithoutALoadedTextureAreNotQueued) {
  inLayer(1, [&] {
    renderer->draw(Sprite(HashString("dl.not.loaded.yet"), Vector(0, 0)));
    renderer->draw(Sprite(atlases::None, Vector(0, 0)));
  });
  EXPECT_EQ(renderer->spriteCount(), 0);
}

// The shared index buffer spans 1024 quads; a longer batch goes out in runs over its vertex
// buffer, each with the whole draw state.
TEST_F(DrawLists, TileBatchesLongerThanTheIndexBufferAreDrawnWhole) {
  const uint16_t cells = loadCells();
  const uint16_t texture = resource::getTexture(atlases::find(cells)->textureHandle).handle;
  const gpu::VertexBufferHandle vertices = pixelQuads(2500, 64);
  TileBatch batch;
  batch.texture = texture;
  batch.material = renderer->getMaterialHandle(HashString("tile"));
  batch.vertices = vertices.idx;
  batch.quadCount = 2500;
  layer(1, RenderPassTypes::Main, [&](Renderer& r) { r.drawTileBatch(batch); });
  renderer->render();
  const auto draws = drawsOfView(0);
  ASSERT_EQ(draws.size(), 3u);
  // 2500 quads split into 1024 + 1024 + 452. Each run starts again at index 0 and moves its first
  // vertex instead, so the last one begins at vertex 8192 with 1808 vertices and 2712 indices.
  const uint32_t runs[3][2] = {{0, 1024}, {1024, 1024}, {2048, 452}};
  for (size_t i = 0; i < draws.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(draws[i].vertexBuffer.idx, vertices.idx);
    EXPECT_EQ(draws[i].firstVertex, runs[i][0] * 4);
    EXPECT_EQ(draws[i].vertexCount, runs[i][1] * 4);
    EXPECT_EQ(draws[i].firstIndex, 0u);
    EXPECT_EQ(draws[i].indexCount, runs[i][1] * 6);
    ASSERT_EQ(draws[i].textures.size(), 1u);
    EXPECT_EQ(draws[i].textures[0].texture.idx, texture);
    EXPECT_EQ(draws[i].program.idx, draws[0].program.idx);
    EXPECT_EQ(draws[i].state, draws[0].state);
  }
  // The batch carries just the buffer's index, so the buffer still belongs to the test and must
  // outlive the render call.
  gpu::destroy(vertices);
}

}  // namespace
}  // namespace torvo::test
