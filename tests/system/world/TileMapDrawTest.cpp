/*
 * Follows the vertex buffers of a TileMap's chunks from build to release. draw picks the chunks in
 * view and builds what they lack, set drops the buffer of the edited group, and cleanup ages
 * chunks until they are released. The recording back end lists destroyed buffers per frame, which
 * lets the tests count releases. The back end must be running before the first draw and until the
 * segments are cleared.
 */
#include "core/world/TileFixture.h"

#include "gpu/Gpu.h"
#include "gpu/Recording.h"

namespace torvo::test {
namespace {

// Chunks built into vertex buffers of the recording back end.
class TileMapDrawTest : public TileTest {
protected:
  void SetUp() override {
    TileTest::SetUp();
    gpu::Init settings;
    settings.backend = gpu::Backend::Recording;
    settings.width = 320;
    settings.height = 200;
    ASSERT_TRUE(gpu::init(settings));
    dirt = defineTile("tiles.dirt");
    stone = defineTile("tiles.stone");
    map.initialize();
    // A chunk is 32 x 32 tiles, so this map has two columns and two rows of them. Tile (40, 40) is
    // in column 1, row 1, which makes it chunk 1 + 1 * 2 = 3.
    for (int x = 0; x < 4; ++x) map.setFast({x, 0}, x % 2 == 0 ? dirt : stone, 0, 0);  // chunk 0
    map.setFast({40, 40}, dirt, 0, 0);                             // chunk 3
  }
  void TearDown() override {
    map.clearSegments();
    gpu::shutdown();
    TileTest::TearDown();
  }

  // Buffers released at the end of the frame.
  size_t releasedBuffers() {
    // Ending the frame publishes its destroyed list, so a call counts only what was released since
    // the frame before.
    gpu::frame();
    size_t count = 0;
    for (const auto& d : gpu::recording::lastFrame().destroyed) count += d.kind == gpu::recording::Kind::VertexBuffer;
    return count;
  }
  const TileSegment& segment(int32_t chunk) { return map.segments.at(chunk); }

  uint8_t dirt = 0, stone = 0;
  TileMap map{{64, 64}, 10, 20, 30};
  const Rect everything{0, 0, 1024, 1024};
};

TEST_F(TileMapDrawTest, ChunksInViewAreBuiltOnceAndRebuiltByGroup) {
  map.draw(everything);
  EXPECT_EQ(map.visibleChunks, (std::vector<int32_t>{0, 2, 1, 3})) << "columns outer, rows inner";
  ASSERT_EQ(segment(0).batches.size(), 1u);
  EXPECT_EQ(segment(0).batches[0].quads, 4u + 3u) << "four tiles and the three edges stone draws onto dirt";
  EXPECT_NE(segment(0).batches[0].vertexBuffer, 0xFFFF);
  EXPECT_EQ(segment(0).batches[0].illumVertexBuffer, 0xFFFF);
  EXPECT_EQ(segment(3).batches.size(), 1u);
  // A chunk in view without tiles still gets a segment, just one with no batches.
  EXPECT_TRUE(segment(1).batches.empty());

  // A steady frame builds nothing.
  const uint16_t buffer = segment(0).batches[0].vertexBuffer;
  map.draw(everything);
  EXPECT_EQ(segment(0).batches[0].vertexBuffer, buffer);
  EXPECT_EQ(releasedBuffers(), 0u);

  // An edit releases the group's buffer in its chunk only; the next draw rebuilds that group.
  map.set({5, 0}, dirt, 0);
  EXPECT_TRUE(segment(0).batches.empty());
  EXPECT_EQ(segment(3).batches.size(), 1u);
  EXPECT_EQ(releasedBuffers(), 1u);
  map.draw(everything);
  ASSERT_EQ(segment(0).batches.size(), 1u);
  EXPECT_EQ(segment(0).batches[0].quads, 5u + 3u) << "the new tile is apart from the others: no edge";
}

TEST_F(TileMapDrawTest, IdleChunksAreReleasedAfter313Frames) {
  map.draw(everything);
  // Each cleanup adds 16 to a chunk's age: 312 calls make 4992, still within the limit, and one
  // more makes 5008.
  for (int frame = 0; frame < 312; ++frame) map.cleanup();
  EXPECT_EQ(map.segments.size(), 4u);
  map.cleanup();
  EXPECT_TRUE(map.segments.empty()) << "age 5008 is past 4999";
  // Four segments go but only chunks 0 and 3 held tiles, hence two buffers.
  EXPECT_EQ(releasedBuffers(), 2u);
}

TEST_F(TileMapDrawTest, ViewIsClampedToTheMap) {
  map.draw({-700, -10, 100, 100});
  EXPECT_EQ(map.visibleChunks, (std::vector<int32_t>{0, 2, 1, 3})) << "from column 0, ceil(100 / 512) + 1 chunks";
  // x = 600 falls in column 1, since 600 / 512 is 1, and the width of 2000 is cut off at the last
  // column.
  map.draw({600, 0, 2000, 10});
  EXPECT_EQ(map.visibleChunks, (std::vector<int32_t>{1, 3}));
  map.draw({5000, 5000, 10, 10});
  EXPECT_TRUE(map.visibleChunks.empty());
  TileMap empty({0, 0}, 0, 0, 0);
  empty.initialize();
  empty.draw(everything);
  EXPECT_TRUE(empty.segments.empty());
}

}  // namespace
}  // namespace torvo::test
