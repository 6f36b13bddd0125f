/*
 * Checks how the transport grid picks frames for its cells and how it turns those cells into
 * vertex buffers. The first group of tests lays a few cells, recomputes one and compares its
 * frame, connections or emitted quads, with no graphics back end at all. The second runs on a
 * recording back end: a draw builds chunks into batches, edits and cleanups drop them, and the
 * buffers destroyed in the last frame show what was really released.
 */
#include "TransportFixture.h"

#include "core/image/Atlases.h"
#include "core/resource/Resource.h"
#include "gpu/Gpu.h"
#include "gpu/Recording.h"

namespace torvo::test {
namespace {

using Autotile = TransportTest;

// The frame and connections autotiling gives the cell.
std::pair<int, int> look(TransportSystem& grid, TileVector p) {
  // Recomputing first makes the result reflect the neighbours as they stand now, so callers can
  // edit cells and look again straight away.
  grid.recompute(p);
  return {grid.get(p).frame, grid.get(p).connects};
}

TEST_F(Autotile, AStraightTubeRunFeedsThrough) {
  run({2, 2}, Right, 4, tube);
  // In a straight run the frame is the direction plus 4 times the connections, where 1 is the tube
  // ahead and 2 the one behind. The start has only 1, giving 1 + 4 = 5; the middle has 3, giving 1
  // + 12 = 13; the end has 2, giving 1 + 8 = 9.
  EXPECT_EQ(look(*grid, {2, 2}), std::make_pair(Right + 4, 1));
  EXPECT_EQ(look(*grid, {3, 2}), std::make_pair(Right + 12, 3));
  EXPECT_EQ(look(*grid, {4, 2}), std::make_pair(Right + 12, 3));
  EXPECT_EQ(look(*grid, {5, 2}), std::make_pair(Right + 8, 2));
}

TEST_F(Autotile, ATubeFedFromOneSideTakesACorner) {
  struct Case {
    uint8_t direction;
    TileVector feeder;
    uint8_t feederDirection;
    int frame;
  };
  const Case cases[] = {
      {Up, {6, 5}, Left, 30},    // fed from its right
      {Up, {4, 5}, Right, 28},   // fed from its left
      {Right, {5, 6}, Up, 31},   // fed from below
      {Down, {4, 5}, Right, 29},
      {Up, {6, 5}, Right, Up},   // the side tube points away: no corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.direction) << " " << c.frame);
    grid->set({5, 5}, tube, c.direction);
    grid->set(c.feeder, tube, c.feederDirection);
    EXPECT_EQ(look(*grid, {5, 5}).first, c.frame);
    // The feeder is cleared so that the next case has a single neighbour; a leftover one could
    // feed the tube from a second side.
    grid->set(c.feeder, 0, 0);
  }
}

TEST_F(Autotile, PipeFramesFollowTheirJoins) {
  struct Case {
    const char* what;
    uint8_t side;  // the direction of the pipe on the right, 255 for none
    int frame;
  };
  const Case cases[] = {{"a horizontal pipe on the right (mask 7)", Right, 8},
                        {"a vertical pipe on the right (mask 5)", Up, 0},
                        {"nothing on the right (mask 5)", 255, 0}};
  // The pipes above and below give the middle one bits 1 << Up and 1 << Down, which is mask 5. A
  // joined pipe on the right adds 1 << Right, making 7.
  grid->set({5, 4}, pipe, Up);
  grid->set({5, 5}, pipe, Up);
  grid->set({5, 6}, pipe, Up);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grid->set({6, 5}, c.side == 255 ? 0 : pipe, c.side == 255 ? 0 : c.side);
    EXPECT_EQ(look(*grid, {5, 5}).first, c.frame);
  }
  grid->set({10, 10}, pipe, Right);  // alone: horizontal, mask 0
  EXPECT_EQ(look(*grid, {10, 10}).first, 1);
}

TEST_F(Autotile, BypassesAndSplittersDrawTheirExtras) {
  grid->set({3, 3}, bypass, Right);
  // A reach of 2 adds one quad on each of the two cells ahead, after the two quads on the bypass's
  // own cell. The whole list is compared, so the order counts too.
  grid->setReach({3, 3}, 2);
  grid->recompute({3, 3});
  std::vector<std::string> quads;
  auto record = [&](const TileVector& at, uint32_t frame, float) { quads.push_back(toString(at) + "#" + std::to_string(frame)); };
  grid->forEachQuad({3, 3}, grid->get({3, 3}), record);
  const std::string here = toString(TileVector(3, 3));
  EXPECT_EQ(quads, (std::vector<std::string>{here + "#13", here + "#1", toString(TileVector(4, 3)) + "#16",
                                             toString(TileVector(5, 3)) + "#16"}));
}

// Chunks built into vertex buffers of the recording back end.
class TransportChunks : public TransportTest {
protected:
  void SetUp() override {
    TransportTest::SetUp();
    gpu::Init settings;
    settings.backend = gpu::Backend::Recording;
    settings.width = 320;
    settings.height = 200;
    ASSERT_TRUE(gpu::init(settings));
    // Tubes and pipes in two textures: two render groups.
    auto texture = [] {
      resource::TextureResource art;
      art.handle = gpu::createTexture2D(512, 16, gpu::TextureFormat::RGBA8).idx;
      art.width = 512;
      art.height = 16;
      return resource::registerTexture(art);
    };
    const uint16_t tubes = atlases::registerRegion(HashString("test.tubes"), "", texture(), {0, 0, 16, 16});
    const uint16_t pipes = atlases::registerRegion(HashString("test.pipes"), "", texture(), {0, 0, 16, 16});
    // These replace the base fixture's slots and must come before the cells are laid, since cells
    // store the slot.
    tube = define("tube", "{ type = 1, speed = 100 }", tubes);
    pipe = define("pipe", "{ type = 4, speed = 20 }", pipes);
    run({1, 1}, Right, 3, tube);
    grid->set({2, 5}, pipe, Up);
    grid->set({20, 20}, tube, Up);  // chunk 3
  }
  void TearDown() override {
    // The grid goes while the back end holding its chunks' buffers is still up; the base's own
    // reset then has nothing left to do.
    grid.reset();
    gpu::shutdown();
    TransportTest::TearDown();
  }
  size_t releasedBuffers() {
    // Ending the frame here means each call counts only the buffers destroyed since the previous
    // frame.
    gpu::frame();
    size_t count = 0;
    for (const auto& d : gpu::recording::lastFrame().destroyed) count += d.kind == gpu::recording::Kind::VertexBuffer;
    return count;
  }
  const TransportChunk& chunk(int32_t index) { return grid->chunks.at(index); }
};

TEST_F(TransportChunks, ChunksBuildOneBatchPerGroupAndRebuildOnlyWhatEditsTouch) {
  grid->draw({0, 0, 100, 100});
  // The four chunks are numbered along rows, so cell (20, 20) falls in 3, but they are visited
  // column by column.
  EXPECT_EQ(grid->visibleChunks, (std::vector<int32_t>{0, 2, 1, 3}));
  ASSERT_EQ(chunk(0).batches.size(), 2u);
  uint32_t tubeQuads = 0;
  // Summing by group keeps the check independent of the order of the batches.
  for (const TransportBatch& batch : chunk(0).batches) tubeQuads += batch.group == TransportTileData::get(tube).groupId ? batch.quads : 0;
  EXPECT_EQ(tubeQuads, 6u);  // underlay and tile of three tubes
  EXPECT_EQ(grid->get({2, 1}).frame, Right + 12);

  grid->set({2, 5}, pipe, Right);  // marks pipe cells only: the tubes keep their buffer
  EXPECT_EQ(chunk(0).batches.size(), 1u);
  EXPECT_EQ(chunk(0).batches[0].group, TransportTileData::get(tube).groupId);
  EXPECT_EQ(chunk(3).batches.size(), 1u);
  EXPECT_EQ(releasedBuffers(), 1u);
  grid->draw({0, 0, 100, 100});
  EXPECT_EQ(chunk(0).batches.size(), 2u);
  EXPECT_EQ(grid->get({2, 5}).frame, 1);
}

TEST_F(TransportChunks, ChunksOutOfViewAreFreedAfterAMinuteOfCleanups) {
  grid->draw({0, 0, 100, 100});
  // At 16 ms a step, a minute is 3750 cleanups, so this stops one short and the two after the next
  // draw carry the unseen chunks past it.
  for (int i = 0; i < 3749; ++i) grid->cleanup();
  EXPECT_EQ(grid->chunks.size(), 4u);
  grid->draw({400, 400, 10, 10});  // only chunk 3 in view: it stays young
  EXPECT_EQ(grid->visibleChunks, std::vector<int32_t>{3});
  grid->cleanup();
  grid->cleanup();
  EXPECT_EQ(grid->chunks.size(), 1u);
  EXPECT_EQ(releasedBuffers(), 2u);  // chunk 0's tubes and pipe
  grid->draw({0, 0, 100, 100});
  EXPECT_EQ(grid->chunks.size(), 4u);
  EXPECT_EQ(chunk(0).batches.size(), 2u);
}

}  // namespace
}  // namespace torvo::test
